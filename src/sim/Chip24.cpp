/*
 * Models a 24Cxx EEPROM as a state machine fed by SCL and SDA levels. update() turns level changes
 * into STARTs, STOPs and completed clocks; onClock() gathers bits into bytes for byteReceived(),
 * or shifts memory out during a read. A write collects in the page buffer and reaches memory only
 * at a STOP, which also starts the busy time. Each byte is followed by a ninth clock, marked by
 * m_ackPhase, in which the receiving side acknowledges.
 */
#include "sim/Chip24.h"

#include <algorithm>

namespace zanto::sim {

// Size minus one serves as an address mask, so chip and page sizes must be powers of two: 256
// bytes give 0xFF.
Chip24::Chip24(const Geometry24& g)
    : Chip(g.name, g.bytes),
      m_geo(g),
      m_mask(static_cast<std::uint32_t>(g.bytes - 1)),
      m_page(g.page, 0xFF),
      m_pageWritten(g.page, false) {}

void Chip24::powerUp(Lines lines, double now) {
    (void)now;
    m_prev = lines;
    m_state = State::Idle;
    m_sdaLow = false;
    m_busy = false;
    m_samplePending = false;
    m_ackPhase = false;
    m_bits = 0;
    m_pointer = 0;
    discardPage();
}

void Chip24::powerDown() {
    // A cycle still running when the supply goes loses what it was programming.
    if (m_busy) cycleCut();
    m_busy = false;
    m_sdaLow = false;
    m_state = State::Idle;
    discardPage();
}

void Chip24::update(Lines l, double now) {
    const Lines prev = m_prev;
    // Recorded even while busy, so that changes ignored during a write cycle do not show up as a
    // false edge afterwards.
    m_prev = l;
    if (m_busy) {
        tick(now);
        if (m_busy) return;  // the write cycle ignores the bus entirely
    }
    if (prev.scl() && l.scl()) {
        if (prev.sda() && !l.sda()) {
            onStart();
        } else if (!prev.sda() && l.sda()) {
            onStop(now);
        }
    } else if (!prev.scl() && l.scl()) {
        // Sampled on the rising edge; the bit counts once SCL falls without a START/STOP between.
        m_sample = l.sda();
        m_samplePending = true;
    } else if (prev.scl() && !l.scl()) {
        // A START or STOP clears the pending sample, so the SCL fall after a START is not counted
        // as a data bit.
        if (m_samplePending) {
            m_samplePending = false;
            onClock(m_sample);
        }
    }
}

void Chip24::discardPage() {
    m_pageCount = 0;
    std::fill(m_pageWritten.begin(), m_pageWritten.end(), false);
}

void Chip24::onStart() {
    // Data not yet closed by a STOP is lost, but m_pointer survives. A random read relies on this:
    // it writes an address, sends a new START and reads from there.
    discardPage();
    m_state = State::Select;
    m_sdaLow = false;
    m_samplePending = false;
    m_ackPhase = false;
    m_readAfterAck = false;
    m_bits = 0;
    m_shift = 0;
}

void Chip24::onStop(double now) {
    // The SCL rise leading into a STOP is still only a pending sample, so it does not disturb this
    // test.
    const bool atByteBoundary = m_bits == 0 && !m_ackPhase;
    if (m_state == State::WriteData && atByteBoundary && m_pageCount > 0) {
        // Asked once per cycle because a hit spends one use. The range is the whole page, even if
        // few of its bytes were sent; a dropped cycle still moves the pointer and runs its busy
        // time.
        const bool dropped =
            dropsWrite(m_pageBase, static_cast<std::uint32_t>(m_pageBase + m_geo.page - 1));
        // Forgets the previous cycle's old values, so a power cut restores this page only.
        cycleEnded();
        for (std::size_t i = 0; i < m_geo.page && !dropped; ++i) {
            if (!m_pageWritten[i]) continue;
            noteOld(static_cast<std::uint32_t>(m_pageBase + i));
            m_mem[m_pageBase + i] = m_page[i];
        }
        m_pointer = (m_pageBase + m_pageOff) & m_mask;
        m_busy = true;
        m_busyUntil = now + kWriteCycle * m_timeScale;
    }
    // A STOP in the middle of a byte drops the page buffer unwritten.
    discardPage();
    m_state = State::Idle;
    m_sdaLow = false;
    m_samplePending = false;
    m_ackPhase = false;
    m_bits = 0;
}

void Chip24::loadNextByte() {
    m_tx = m_mem[m_pointer];
    // Moves on at load time and wraps at the end of the chip: after 0xFF in 256 bytes comes 0x00.
    m_pointer = (m_pointer + 1) & m_mask;
    m_bits = 0;
    m_sdaLow = (m_tx & 0x80) == 0;
}

void Chip24::onClock(bool bit) {
    if (m_ackPhase) {
        // The ninth clock has ended.
        m_ackPhase = false;
        m_bits = 0;
        if (m_state == State::Transmit) {
            if (!bit) {
                loadNextByte();
            } else {
                m_sdaLow = false;
                m_state = State::WaitStop;
            }
            return;
        }
        m_sdaLow = false;
        // The read starts only now because the chip had to hold SDA low for its own acknowledge
        // until this clock ended.
        if (m_readAfterAck) {
            m_readAfterAck = false;
            m_state = State::Transmit;
            loadNextByte();
        }
        return;
    }
    switch (m_state) {
        case State::Idle:
        case State::WaitStop:
            return;
        case State::Transmit:
            ++m_bits;
            if (m_bits < 8) {
                // The top bit went out at load, so the first clock brings up bit 6 and the seventh
                // bit 0.
                m_sdaLow = ((m_tx >> (7 - m_bits)) & 1) == 0;
            } else {
                m_sdaLow = false;  // the master acknowledges
                m_ackPhase = true;
            }
            return;
        default:
            m_shift = static_cast<std::uint8_t>((m_shift << 1) | (bit ? 1 : 0));
            if (++m_bits == 8) {
                m_bits = 0;
                byteReceived(m_shift);
            }
            return;
    }
}

void Chip24::byteReceived(std::uint8_t b) {
    switch (m_state) {
        case State::Select: {
            const std::uint8_t bBits = (b >> 1) & 0x07;
            // Bits that do not select a block must be zero. With a block mask of 1, 0xA2 selects
            // block 1, while 0xA4 is not answered.
            const std::uint8_t pinBits = bBits & static_cast<std::uint8_t>(~m_geo.blockBitsMask);
            if ((b & 0xF0) != 0xA0 || pinBits != 0) {
                m_state = State::Idle;  // not addressed: stay off the bus until the next START
                m_sdaLow = false;
                return;
            }
            m_sdaLow = true;
            m_ackPhase = true;
            if (b & 1) {
                // Current-address read: the select byte's address bits are not used.
                m_readAfterAck = true;
            } else {
                m_blockBits = bBits & m_geo.blockBitsMask;
                m_state = m_geo.wordAddressBytes == 2 ? State::WordHi : State::WordLo;
            }
            return;
        }
        case State::WordHi:
            m_addrHi = b;
            m_state = State::WordLo;
            m_sdaLow = true;
            m_ackPhase = true;
            return;
        case State::WordLo: {
            std::uint32_t addr;
            if (m_geo.wordAddressBytes == 2) {
                addr = (m_blockBits << 16) | (static_cast<std::uint32_t>(m_addrHi) << 8) | b;
            } else {
                // Block 1 with word address 0x34 gives 0x134; a 16-byte page then has base 0x130
                // and offset 4.
                addr = (m_blockBits << 8) | b;
            }
            addr &= m_mask;
            m_pointer = addr;
            const auto pageMask = static_cast<std::uint32_t>(m_geo.page - 1);
            m_pageBase = addr & ~pageMask;
            m_pageOff = addr & pageMask;
            discardPage();
            m_state = State::WriteData;
            m_sdaLow = true;
            m_ackPhase = true;
            return;
        }
        case State::WriteData:
            m_ackPhase = true;
            // Refused bytes are not counted in m_pageCount, so the STOP starts no write cycle.
            if (m_protect == Protect::NackData) {
                m_sdaLow = false;
                return;
            }
            m_sdaLow = true;
            if (m_protect == Protect::AckIgnore) return;
            m_page[m_pageOff] = b;
            m_pageWritten[m_pageOff] = true;
            ++m_pageCount;
            // Wraps inside the page: three bytes from offset 6 of an 8-byte page land at 6, 7 and
            // 0.
            m_pageOff = (m_pageOff + 1) & static_cast<std::uint32_t>(m_geo.page - 1);
            return;
        default:
            return;
    }
}

}  // namespace zanto::sim
