/*
 * Simulates a Microwire EEPROM from its pin levels. update() compares the new lines with the
 * previous ones, and rising SK edges step a state machine through start bit, opcode, address and
 * data. Reads shift out as they are clocked, while programming waits for execute(), run when CS
 * falls on a complete instruction. Time comes from the caller, so a cycle ends at the first tick()
 * or update() at or past its deadline.
 */
#include "sim/Chip93.h"

#include <algorithm>

namespace zanto::sim {

// The mask wraps addresses correctly only for a power-of-two size: 128 bytes give 0x7F.
Chip93::Chip93(const Geometry93& g)
    : Chip(g.name, g.bytes), m_geo(g), m_mask(static_cast<std::uint32_t>(g.bytes - 1)) {}

void Chip93::powerUp(Lines lines, double now) {
    (void)now;
    m_prev = lines;
    m_ewen = false;  // writes are disabled at power-up
    m_busy = false;
    m_status = false;
    m_do = -1;
    // With CS already high, no rising edge is coming, so clocks are ignored until CS has dropped
    // and risen again.
    m_state = lines.cs() ? State::Ignore : State::Deselected;
}

void Chip93::powerDown() {
    // A cycle still running when the supply goes loses what it was programming.
    if (m_busy) cycleCut();
    m_busy = false;
    m_ewen = false;
    m_status = false;
    m_do = -1;
    m_state = State::Deselected;
}

void Chip93::tick(double now) {
    if (m_busy && now >= m_busyUntil) {
        m_busy = false;
        cycleEnded();
    }
}

// -1 means DO is not driven. While m_status is set the pin shows 0 during programming and 1 when
// ready; a start bit clears it and m_do takes over.
int Chip93::drivesDo() const {
    if (!m_prev.cs()) return -1;
    if (m_status) return m_busy ? 0 : 1;
    return m_do;
}

void Chip93::update(Lines l, double now) {
    // A cycle that is due must end first, or a clock in this change would still count as falling
    // within it.
    tick(now);
    const Lines prev = m_prev;
    m_prev = l;
    // CS edges return before the SK test, so a clock rising in the same change is not counted. An
    // instruction cut short, such as a WRITE with seven data bits, never reaches Complete and is
    // dropped here.
    if (prev.cs() && !l.cs()) {
        if (m_state == State::Complete) execute(now);
        m_state = State::Deselected;
        m_status = false;
        m_do = -1;
        return;
    }
    if (!prev.cs() && l.cs()) {
        m_state = State::WaitStart;
        m_status = true;
        m_do = -1;
        return;
    }
    if (l.cs() && !prev.sk() && l.sk()) onRise(l.di(), now);
}

void Chip93::onRise(bool di, double now) {
    (void)now;
    if (m_state == State::Deselected || m_state == State::Ignore) return;
    if (m_busy) {
        // Nothing clocked in during a programming cycle counts, up to the next deselect.
        if (m_state != State::WaitStart || di) m_state = State::Ignore;
        return;
    }
    const int bit = di ? 1 : 0;
    switch (m_state) {
        case State::WaitStart:
            if (di) {
                m_status = false;
                m_state = State::Opcode;
                m_count = 0;
                m_opcode = 0;
            }
            return;
        case State::Opcode:
            m_opcode = (m_opcode << 1) | bit;
            if (++m_count == 2) {
                m_state = State::Address;
                m_count = 0;
                m_addr = 0;
            }
            return;
        case State::Address:
            m_addr = (m_addr << 1) | bit;
            if (++m_count == m_geo.addressBits) addressComplete();
            return;
        case State::Data:
            m_data = static_cast<std::uint8_t>((m_data << 1) | bit);
            if (++m_count == 8) m_state = State::Complete;
            return;
        case State::ReadOut:
            if (++m_readBit == 8) {
                m_readBit = 0;
                m_addr = (m_addr + 1) & m_mask;
            }
            m_do = (m_mem[m_addr] >> (7 - m_readBit)) & 1;
            return;
        default:
            return;  // clocks after a complete instruction do not matter
    }
}

void Chip93::addressComplete() {
    m_count = 0;
    m_data = 0;
    switch (m_opcode) {
        case 2:  // 10 READ
            m_op = Op::Read;
            m_state = State::ReadOut;
            m_do = 0;  // the dummy bit
            // Positioned one bit before D7, so the next rising edge starts this address.
            m_readBit = 7;
            // For address 0 of a 128-byte chip this gives 0x7F; the next rising edge takes
            // m_readBit to 8, wraps the address back to 0 and puts out D7.
            m_addr = (m_addr - 1) & m_mask;
            return;
        case 1:  // 01 WRITE
            m_op = Op::Write;
            m_state = State::Data;
            return;
        case 3:  // 11 ERASE
            m_op = Op::Erase;
            m_state = State::Complete;
            return;
        default: {
            // Opcode 00 is told apart by the top two address bits: with 7 address bits, 1100000
            // shifted right by 5 gives 3, EWEN.
            const std::uint32_t top = (m_addr >> (m_geo.addressBits - 2)) & 3;
            static constexpr Op kOps[4] = {Op::Ewds, Op::Wral, Op::Eral, Op::Ewen};
            m_op = kOps[top];
            m_state = m_op == Op::Wral ? State::Data : State::Complete;
            return;
        }
    }
}

void Chip93::execute(double now) {
    switch (m_op) {
        case Op::Ewen:
            m_ewen = true;
            return;
        case Op::Ewds:
            m_ewen = false;
            return;
        default:
            break;
    }
    // A refused instruction starts no cycle, so the next select shows ready at once.
    if (!m_ewen || writeProtect()) return;
    double cycle = kWriteCycle;
    cycleEnded();
    if (m_op == Op::Write || m_op == Op::Erase) noteOld(m_addr & m_mask);
    if (m_op == Op::Eral || m_op == Op::Wral) {
        for (std::uint32_t a = 0; a < m_mem.size(); ++a)
            noteOld(a);
    }
    switch (m_op) {
        case Op::Write:
            // A dropped write leaves the cell alone but still runs the full busy cycle.
            if (!dropsWrite(m_addr & m_mask, m_addr & m_mask)) m_mem[m_addr & m_mask] = m_data;
            break;
        case Op::Erase:
            m_mem[m_addr & m_mask] = 0xFF;
            break;
        case Op::Eral:
            std::fill(m_mem.begin(), m_mem.end(), std::uint8_t{0xFF});
            cycle = kEraseAllCycle;
            break;
        case Op::Wral:
            std::fill(m_mem.begin(), m_mem.end(), m_data);
            cycle = kWriteAllCycle;
            break;
        default:
            return;
    }
    m_busy = true;
    m_busyUntil = now + cycle * m_timeScale;
}

}  // namespace zanto::sim
