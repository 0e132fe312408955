#pragma once

#include <cstdint>

namespace zanto {

class Host;
class Link;

// The eight 24Cxx bus primitives, built from the board's port commands. With bus-command
// firmware (FwVersion 5.0 and above) the bit primitives become single bus-step commands; start,
// stop and power always stay at port level. A failed pin check writes its text into status
// panel 1; none of them stops the caller, which looks at ErrFlag at the end.
//
// Port A: bit 1 SCL, bit 2 SDA, bit 0 held low until the first read. Port B bit 6 is the
// chip's supply; bits 2..4 are held low. Port C bit 7 is held high and bit 3 low.
class Bus24 {
public:
    Bus24(Link& link, Host& host) : m_link(link), m_host(host) {}

    void PowerOn_24Cxx();
    void PowerOff_24Cxx();
    void StartBit_24Cxx();
    void StopBit_24Cxx();
    void Bit1_24Cxx();
    void Bit0_24Cxx();
    // True when the slave pulled SDA low.
    bool ACK_24Cxx();
    // One data bit from the slave, 0 or 1.
    int DATA_24Cxx();

    // Eight bit primitives, most significant bit first (no acknowledge read).
    void sendBits(std::uint8_t byte);
    // Eight DATA_24Cxx, the first being bit 7 (no master acknowledge).
    std::uint8_t receiveBits();

private:
    void show(const char* text);
    // Releases SDA, raises SCL and reads port A into PortAIn (port-level acknowledge and data).
    void clockInPortLevel();
    // SCL low, SCL and SDA outputs again.
    void endClockIn();

    Link& m_link;
    Host& m_host;
};

}  // namespace zanto
