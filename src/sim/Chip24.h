#pragma once

#include "sim/Chip.h"

namespace zanto::sim {

struct Geometry24 {
    const char* name;
    std::size_t bytes;
    std::size_t page;
    int wordAddressBytes;  // 1 or 2
    // Bits b3 b2 b1 of the select byte (as a 3-bit value) that carry memory-address bits; the
    // rest are the A2 A1 A0 pins, tied low on the board.
    std::uint8_t blockBitsMask;
};

// A 24Cxx I2C EEPROM: START/STOP detection, select byte, word address, page buffer with
// roll-over, self-timed write cycle that ignores the bus, sequential read with chip roll-over.
class Chip24 final : public Chip {
public:
    static constexpr double kWriteCycle = 0.005;  // tWR

    explicit Chip24(const Geometry24& g);

    void powerUp(Lines lines, double now) override;
    void powerDown() override;
    void update(Lines lines, double now) override;
    void tick(double now) override {
        if (m_busy && now >= m_busyUntil) {
            m_busy = false;
            cycleEnded();
            m_state = State::Idle;
        }
    }
    bool busy() const override { return m_busy; }

    const Geometry24& geometry() const { return m_geo; }
    std::uint32_t addressPointer() const { return m_pointer; }

private:
    enum class State { Idle, Select, WordHi, WordLo, WriteData, Transmit, WaitStop };

    void onStart();
    void onStop(double now);
    void onClock(bool bit);
    void byteReceived(std::uint8_t b);
    void loadNextByte();
    void discardPage();

    Geometry24 m_geo;
    std::uint32_t m_mask;
    Lines m_prev;
    State m_state = State::Idle;
    bool m_busy = false;
    double m_busyUntil = 0;

    bool m_samplePending = false;
    bool m_sample = false;
    bool m_ackPhase = false;
    bool m_readAfterAck = false;
    int m_bits = 0;
    std::uint8_t m_shift = 0;
    std::uint8_t m_tx = 0;

    std::uint32_t m_pointer = 0;
    std::uint32_t m_blockBits = 0;
    std::uint8_t m_addrHi = 0;

    std::uint32_t m_pageBase = 0;
    std::uint32_t m_pageOff = 0;
    std::size_t m_pageCount = 0;
    std::vector<std::uint8_t> m_page;
    std::vector<bool> m_pageWritten;
};

}  // namespace zanto::sim
