#pragma once

#include <cstdint>
#include <memory>

#include "app/Host.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "link/Link.h"
#include "microwire/Bus93.h"
#include "transfer/ChipFamily.h"
#include "transfer/TransferRules.h"

namespace zanto {

// The 93Cxx transfers (8-bit organisation): byte read and write at the grid's current cell;
// block read, write, verify, erase and blank check from address 0 through the shared block
// transfers, for which this class reads ranges and writes bytes. Every byte is a READ or WRITE
// instruction of its own, framed by chip select. With bus-command firmware (5.0 and above) the
// block transfers send the instruction fields as "0" commands and read data with "8";
// everything else is port level. After every programmed byte the chip's ready status is
// awaited.
class Access93 final : public ChipFamily {
public:
    Access93(Link& link, DeviceState& state, Host& host, SettingsStore& settings);

    void readSingle() override { Read_93Cxx_single(); }
    void writeSingle() override { Write_93Cxx_single(); }

    void Read_93Cxx_single();
    void Write_93Cxx_single();
    void Read_93Cxx_all() { readAll(); }
    void Write_93Cxx_all() { writeAll(); }

    Bus93& bus() { return m_bus; }

private:
    // BlockAccess
    std::int32_t writeUnit() const override { return 1; }
    SelectStep selectStep(bool write) const override {
        return write ? SelectStep::AfterWriteEnable : SelectStep::BeforeCheck;
    }
    void powerOn() override {
        m_look = {};
        m_slowCycle = false;
        m_bus.PowerOn_93Cxx();
    }
    void powerOff() override {
        settleLook();
        m_bus.PowerOff_93Cxx();
    }
    void enableWrites() override { sendEwen(); }
    void readRange(std::int32_t first, std::int32_t last, TransferSession& s) override;
    // Every byte is a READ of its own: chip select on and off, the instruction and the address,
    // the eight bits back. Bus commands: two fields and "8"; port level: three four-byte port
    // commands a bit out and about as many a bit in.
    double readLineBytesPerByte() const override {
        return m_link.busCommands() ? 20.0 : 140.0 + 12.0 * m_state.AddrBits93;
    }
    void writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) override;
    void eraseAll(TransferSession& s) override;
    bool erasesAll() const override { return true; }
    ChipPresence presence() override;
    bool checksBeforeRead() const override { return true; }
    bool awaitWritten() override;
    const char* familyName() const override { return "93Cxx"; }

    // EWEN: 1 00 11 and AddrBits93 - 2 zero bits, always bit by bit.
    void sendEwen();
    // EWEN and ERAL: start bit and opcode 1 00, the two-bit `mark`, the zero bits; CS around.
    void sendModeInstruction(std::uint8_t mark);
    void sendAddress(std::int32_t a);
    // One "0" command of `bits` bits.
    void sendField(std::int32_t bits, std::int32_t value);
    // Start bit, opcode and address of an instruction in the firmware's block form.
    void sendInstruction(std::uint8_t op, std::int32_t a);
    // CS high, then the WRITE instruction for address `a` and its data byte; CS stays high.
    void sendWrite(std::int32_t a, int value);

    // Fast link: after each programmed byte one look at the ready status goes ahead; the next
    // byte's turn reads it, and rewrites itself with the ready poll when the chip was busy.
    struct Look {
        std::uint64_t ticket = 0;
        std::shared_ptr<bool> ready;
        std::int32_t address = -1;
    };
    void lookAhead(std::int32_t a, TransferSession& s);
    // The last byte's look: waits the write out when it saw the chip busy.
    void settleLook();

    Bus93 m_bus;
    Look m_look;
    // A look found the chip still programming the byte before: its write cycle outlasts a
    // byte's line time, so each later byte waits for ready before the next goes out rather
    // than being sent ahead into a busy chip and written again.
    bool m_slowCycle = false;
};

}  // namespace zanto
