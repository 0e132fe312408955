#pragma once

#include <cstdint>
#include <optional>

#include "app/Host.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "commands/ChipAccess.h"
#include "link/Link.h"
#include "microwire/Bus93.h"

namespace zanto {

// The 93Cxx transfers (8-bit organisation): byte read and write at the grid's current cell and
// block read and write from address 0. Every byte is a READ or WRITE instruction of its own,
// framed by chip select. With bus-command firmware (5.0 and above) the block transfers send the
// instruction fields as "0" commands and read data with "8"; everything else is port level.
class Access93 final : public ChipAccess {
public:
    Access93(Link& link, DeviceState& state, Host& host, SettingsStore& settings);

    void readSingle() override { Read_93Cxx_single(); }
    void writeSingle() override { Write_93Cxx_single(); }
    void readAll() override { Read_93Cxx_all(); }
    void writeAll() override { Write_93Cxx_all(); }

    void Read_93Cxx_single();
    void Write_93Cxx_single();
    void Read_93Cxx_all();
    void Write_93Cxx_all();

    Bus93& bus() { return m_bus; }

    // Start time of the last block transfer, replaced by its elapsed seconds at the end.
    double OpStart = 0;

    // Shown when the current cell does not name a byte of DataBuf; nothing is sent then.
    static constexpr const char* kAddressOutside = "選択したセルのアドレスがバッファの範囲外です。";
    // The window recreated the buffer under a block transfer (a file loaded, another device).
    static constexpr const char* kBufferChanged = "転送中にバッファが変更されました。";
    // A device definition whose size exponent no buffer can have.
    static constexpr const char* kBadMemSize = "デバイス定義のメモリサイズが不正です。";

private:
    // Address of the grid's current cell, the text column counting as column 16; empty when it
    // falls outside DataBuf.
    std::optional<std::int32_t> currentAddress() const;
    // Refuses an operation whose cell lies outside the buffer: panel 1 text and ErrFlag.
    void refuseAddress();
    // The range rule: the exponent of the block, moving the size selector when the device is
    // not larger than the access size. Returns the last address, or -1 (reported, ErrFlag set)
    // for a size no buffer can have.
    std::int32_t chooseRange();
    // False (reported, ErrFlag set) once address `a` is no longer inside DataBuf.
    bool bufferHolds(std::int32_t a);
    void progress(std::int32_t a, std::int32_t last);
    // EWEN: 1 00 11 and AddrBits93 - 2 zero bits, always bit by bit.
    void sendEwen();
    void sendAddress(std::int32_t a);
    void finish(const char* text);

    Link& m_link;
    DeviceState& m_state;
    Host& m_host;
    SettingsStore& m_settings;
    Bus93 m_bus;
    int m_shownPercent = 0;
};

}  // namespace zanto
