#pragma once

#include <cstdint>

#include "commands/ChipAccess.h"
#include "i2c/Bus24.h"

namespace zanto {

class Host;
class Link;
class SettingsStore;
struct DeviceState;

// Control byte of a 24Cxx transfer at `address`: 0xA0, the device-select bits (address bits
// 10..8 for one-byte addressing, address bit 16 otherwise) and the R/W bit.
std::uint8_t ControlByte24(std::int32_t addrMode24, std::int32_t address, bool read);

// Progress in whole percent of `a` out of `last`, rounded to nearest with halves to even.
int ProgressPercent(std::int32_t a, std::int32_t last);

// The 24Cxx transfers: single byte at the grid's current cell, block read and block write of
// 2^min(MemSize, AccessSize) bytes from address 0. Each runs the connection check first and
// reports through ErrFlag and the Host panels.
class Access24 : public ChipAccess {
public:
    Access24(Link& link, DeviceState& state, Host& host, SettingsStore& settings);

    void Read_24Cxx_single();
    void Write_24Cxx_single();
    void Read_24Cxx_all();
    void Write_24Cxx_all();

    void readSingle() override { Read_24Cxx_single(); }
    void writeSingle() override { Write_24Cxx_single(); }
    void readAll() override { Read_24Cxx_all(); }
    void writeAll() override { Write_24Cxx_all(); }

    // Seconds of the last block transfer once it ended (its start time while it runs).
    double OpStart = 0;

    Bus24& bus() { return m_bus; }

private:
    // The grid's current cell as a buffer address; a cell in the text column counts as column
    // 16. False (with a message and ErrFlag 1) when it lies outside DataBuf.
    bool currentAddress(std::int32_t& address);
    // The block range exponent; selects the size list's last line when the chip is not larger
    // than the access size, as that makes the whole chip the access size.
    int blockExponent();
    void showProgress(std::int32_t a, std::int32_t last, int& shown);
    // Write control byte and word address of `address`, all bit by bit, each with its acknowledge.
    void addressBits(std::int32_t address);
    void sendBitsAck(std::uint8_t byte);
    void sendByteAck(std::uint8_t byte);
    void ackOrShow();
    int elapsedSeconds();

    Link& m_link;
    DeviceState& m_state;
    Host& m_host;
    SettingsStore& m_settings;
    Bus24 m_bus;
};

}  // namespace zanto
