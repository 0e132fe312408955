#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "link/Link.h"
#include "transfer/BoardPorts.h"

namespace zanto {

class Host;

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
    // True when the slave pulled SDA low; a missing acknowledge sets ErrFlag.
    bool ACK_24Cxx();
    // The acknowledge bit's level (0 = acknowledged) without the error that a 1 means to
    // ACK_24Cxx: for polling a chip in its write cycle. Link failures still set ErrFlag.
    int ackLevel();
    // One data bit from the slave, 0 or 1.
    int DATA_24Cxx();

    // Eight bit primitives, most significant bit first (no acknowledge read).
    void sendBits(std::uint8_t byte);
    // Eight DATA_24Cxx, the first being bit 7 (no master acknowledge).
    std::uint8_t receiveBits();

    // While the link sends ahead (fast mode) the start and stop conditions check their pins
    // through handlers; these hand the acknowledge level and the data byte over the same way,
    // the acknowledge returning the link ticket of its reply. A wrong level still ends in
    // ErrFlag and its text, found a little later.
    std::uint64_t ackLevelAhead(std::function<void(int)> onLevel);
    void receiveBitsAhead(std::function<void(std::uint8_t)> onByte);

    // Port A: the bus lines.
    static constexpr std::uint8_t kScl = 0x02;
    static constexpr std::uint8_t kSda = 0x04;
    // Directions: bits 0..2 of port A outputs while powered; only SCL an output while the slave
    // drives SDA; SCL and SDA outputs again after it.
    static constexpr std::uint8_t kDirAPowered = 0xF8;
    static constexpr std::uint8_t kDirAClockIn = 0xFD;
    static constexpr std::uint8_t kDirABus = 0xF9;
    static constexpr std::uint8_t kDirBPowered = 0xA3;
    // Pins the power checks look at: supply and the held-low bits 2..4 of port B, bits 7 and 3
    // of port C.
    static constexpr std::uint8_t kPortBChecked = board::kSupply | 0x1C;
    static constexpr std::uint8_t kPortCChecked = board::kPortCHigh | 0x08;

private:
    void show(const char* text);
    // The three port reads after a power change; the wanted port A and B levels differ.
    void checkPower(std::uint8_t wantA, std::uint8_t wantB);
    // A port A read that fails at once over a silent board (board::readPort).
    std::uint8_t readA();
    // Releases SDA, raises SCL and reads port A into PortAIn (port-level acknowledge and data).
    void clockInPortLevel();
    // SCL low, SCL and SDA outputs again.
    void endClockIn();
    // A start or stop condition: port A set to each step's bus lines in turn, each read back.
    // Strictly the first wrong read-back shows its text, sets ErrFlag and ends the condition.
    struct BusStep {
        std::uint8_t lines;
        const char* text;
    };
    void busSteps(std::span<const BusStep> steps);
    // Port A read whose bus lines must be `want`; the first mismatch of one condition shows
    // its text and sets ErrFlag.
    void checkAhead(std::uint8_t want, const char* text, const std::shared_ptr<bool>& failed);
    // The port-level clock-in with the port read's reply to `onPins`.
    void clockInAhead(std::function<void(std::uint8_t)> onPins);

    Link& m_link;
    Host& m_host;
};

}  // namespace zanto
