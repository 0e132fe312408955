#pragma once

#include "sim/Chip.h"

namespace zanto::sim {

struct Geometry93 {
    const char* name;
    std::size_t bytes;
    int addressBits;  // bits clocked after the opcode (x8 organisation)
};

// A 93Cxx Microwire EEPROM in x8 organisation: start bit, opcodes, dummy 0 before read data,
// sequential read, EWEN/EWDS with writes disabled at power-up, self-timed programming started by
// CS falling, ready/busy status on DO.
class Chip93 final : public Chip {
public:
    static constexpr double kWriteCycle = 0.005;  // tWC for WRITE and ERASE
    static constexpr double kEraseAllCycle = 0.015;
    static constexpr double kWriteAllCycle = 0.030;

    explicit Chip93(const Geometry93& g);

    void powerUp(const Lines& lines, double now) override;
    void powerDown() override;
    void update(const Lines& lines, double now) override;
    void tick(double now) override;
    int drivesDo() const override;
    bool busy() const override { return m_busy; }

    const Geometry93& geometry() const { return m_geo; }
    bool writesEnabled() const { return m_ewen; }

private:
    enum class State { Deselected, WaitStart, Opcode, Address, Data, ReadOut, Complete, Ignore };
    enum class Op { None, Read, Write, Erase, Ewen, Ewds, Eral, Wral };

    void onRise(bool di, double now);
    void addressComplete();
    void execute(double now);

    Geometry93 m_geo;
    std::uint32_t m_mask;
    Lines m_prev;
    State m_state = State::Deselected;
    Op m_op = Op::None;
    bool m_status = false;  // ready/busy shown on DO
    int m_do = -1;          // data output while reading
    bool m_ewen = false;
    bool m_busy = false;
    double m_busyUntil = 0;
    int m_count = 0;
    std::uint32_t m_opcode = 0;
    std::uint32_t m_addr = 0;
    std::uint8_t m_data = 0;
    int m_readBit = 0;
};

}  // namespace zanto::sim
