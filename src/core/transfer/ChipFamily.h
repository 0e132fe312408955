#pragma once

#include <cstdint>

#include "transfer/BlockTransfer.h"
#include "transfer/ChipAccess.h"

namespace zanto {

class Host;
class Link;
class SettingsStore;
struct DeviceState;

// What both chip families' access objects share: the objects they work on, the cell rule of
// the byte commands and the shared block transfers, for which a family provides the bus steps
// (BlockAccess).
class ChipFamily : public ChipAccess, protected BlockAccess {
public:
    void readAll() override { m_transfer.read(); }
    void writeAll() override { m_transfer.write(); }
    BlockTransfer* transfer() override { return &m_transfer; }
    PresenceResult checkPresence() override { return m_transfer.checkPresence(); }
    void setCheckChip(bool on) override { m_transfer.setCheckChip(on); }

    // Start time of the last block transfer, replaced by its elapsed seconds at the end.
    double OpStart = 0;

protected:
    ChipFamily(Link& link, DeviceState& state, Host& host, SettingsStore& settings)
        : m_link(link),
          m_state(state),
          m_host(host),
          m_settings(settings),
          m_transfer(link, state, host, settings, *this, OpStart) {}

    // The board's connection check, told the chip's size (its access-size notice shows only
    // for a chip larger than the size the notice names).
    void checkConnection(Link& link, SettingsStore& settings) override;

    // The grid's current cell as a buffer address. False (panel 1 text, ErrFlag 1) when it
    // names no byte of DataBuf; nothing is sent then.
    bool currentAddress(std::int32_t& address);
    // The connection check of a byte command; false when it failed.
    bool connect();
    // currentAddress, then connect.
    bool beginByte(std::int32_t& address) { return currentAddress(address) && connect(); }
    // A Byte Write's presence look with the chip powered (when "CheckChip" is on): false, with
    // the chip powered off and the reason in panel 1, when no chip or a smaller one answers.
    bool presentForByteWrite();
    // A Byte Read's result into DataBuf at the current cell (asked again: the window may have
    // moved it while the board was answering), its cell text, the data-modify panel, "Finsh".
    void storeReadByte(std::uint8_t byte);

    Link& m_link;
    DeviceState& m_state;
    Host& m_host;
    SettingsStore& m_settings;
    BlockTransfer m_transfer;
};

}  // namespace zanto
