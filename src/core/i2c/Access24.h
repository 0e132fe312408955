#pragma once

#include <cstdint>
#include <memory>

#include "i2c/Bus24.h"
#include "transfer/ChipFamily.h"
#include "transfer/TransferRules.h"

namespace zanto {

class Host;
class Link;
class SettingsStore;
struct DeviceState;

// Control byte of a 24Cxx transfer at `address`: 0xA0, the device-select bits (address bits
// 10..8 for one-byte addressing, address bit 16 otherwise) and the R/W bit.
std::uint8_t ControlByte24(std::int32_t addrMode24, std::int32_t address, bool read);

// The 24Cxx transfers: single byte at the grid's current cell; block read, write, verify, erase
// and blank check of 2^min(MemSize, AccessSize) bytes from address 0 through the shared block
// transfers, for which this class reads ranges and writes pages. Each runs the connection check
// first and reports through ErrFlag and the Host panels.
class Access24 : public ChipFamily {
public:
    Access24(Link& link, DeviceState& state, Host& host, SettingsStore& settings);

    void Read_24Cxx_single();
    void Write_24Cxx_single();
    void Read_24Cxx_all() { readAll(); }
    void Write_24Cxx_all() { writeAll(); }

    void readSingle() override { Read_24Cxx_single(); }
    void writeSingle() override { Write_24Cxx_single(); }

    Bus24& bus() { return m_bus; }

    // A chip in its write cycle does not acknowledge its control byte; it is asked again for up
    // to this long (line time) and this many times before the write gives up.
    static constexpr double kAckPollSeconds = 0.1;
    static constexpr int kAckPollTries = 40;

private:
    // BlockAccess
    std::int32_t writeUnit() const override;
    SelectStep selectStep(bool) const override { return SelectStep::AfterCheck; }
    void powerOn() override { m_bus.PowerOn_24Cxx(); }
    // After a page's STOP the supply stays on until the chip acknowledges again (bounded):
    // a write cycle cut by the power-off would lose the page.
    void powerOff() override;
    void readRange(std::int32_t first, std::int32_t last, TransferSession& s) override;
    // Bus commands: "7" and its byte, then the acknowledge bit "2". Port level: eight bits and
    // the acknowledge, each clocked by four-byte port commands.
    double readLineBytesPerByte() const override { return m_link.busCommands() ? 3.0 : 204.0; }
    void writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) override;
    ChipPresence presence() override;
    bool awaitWritten() override;
    const char* familyName() const override { return "24Cxx"; }

    // Write control byte and word address of `address`, all bit by bit, each with its acknowledge.
    void addressBits(std::int32_t address);
    // Dummy write of `first`, repeated start and the read control byte of a range.
    void selectForRead(std::int32_t first, std::int32_t last);
    // A page's control byte; while the chip still programs the previous page, asked again.
    void selectForWrite(std::int32_t address);
    void sendBitsAck(std::uint8_t byte);
    // One "9" command with bus-command firmware, else bit by bit.
    void sendByte(std::uint8_t byte);
    void sendByteAck(std::uint8_t byte);
    // A data byte of a page whose addressing the chip took: a missing acknowledge is the chip
    // refusing the data (write protection), noted in the session.
    void sendDataAck(std::uint8_t byte, bool addressed, TransferSession& s);
    // START, the write control byte for `address`, its acknowledge level; no error shown.
    bool selectAnswers(std::int32_t address);
    // Fast link: the byte, its acknowledge checked when the reply is back (ignored once the
    // page's control byte was refused).
    void sendByteAckAhead(std::uint8_t byte, const std::shared_ptr<bool>& refused,
                          TransferSession* data = nullptr);
    // Fast link: the whole page without waiting; false when the chip refused its control byte.
    bool writeUnitAhead(std::int32_t first, std::int32_t count, TransferSession& s);
    void ackOrShow();
    void missingAck();
    // Acknowledge polling after `control` was sent and answered `acked`: START and the control
    // byte again, bounded in tries and time, until the chip answers; whether it did.
    bool pollAck(std::uint8_t control, bool acked);

    Bus24 m_bus;
    bool m_cycleRunning = false;  // a page's STOP started a write cycle not yet seen to end
};

}  // namespace zanto
