#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/Host.h"
#include "link/Link.h"
#include "transfer/BoardPorts.h"

namespace zanto {

// The 93Cxx (Microwire) lines on the programmer board's ports, driven with port commands only.
//   PB6 chip supply, PB4 SK, PB3 DI (into the chip), PB2 DO (out of the chip), PC3 CS (active
//   high), PC7 held high; PA1/PA2 (the I2C lines) driven low while a 93Cxx is powered.
// The link keeps the port shadows (PortBOut, PortBIn ...) for every command sent.
// The pin checks report a mismatch in status panel 1 and never set ErrFlag themselves: only a
// port read that times out does, inside the link.
class Bus93 {
public:
    Bus93(Link& link, Host& host) : m_link(link), m_host(host) {}

    void PowerOn_93Cxx();
    void PowerOff_93Cxx();
    void CS_On_93Cxx();
    void CS_Off_93Cxx();
    void Bit1_93Cxx();
    void Bit0_93Cxx();
    // Clocks one bit out of the chip: 0 or 1, 0 on a failed read-back.
    int DATA_93Cxx();

    // Composite steps built from the primitives above.
    void sendBit(bool one) { one ? Bit1_93Cxx() : Bit0_93Cxx(); }
    // The low `count` bits of `value`, most significant first.
    void sendBits(std::uint32_t value, int count);
    // Eight DATA_93Cxx, bit 7 first.
    std::uint8_t receiveByte();
    // After a programming instruction (CS just fell): CS high again and DO read until the chip
    // shows ready, then CS low. Gives up after kReadyPollSeconds of line time (kReadyPollTries
    // reads at most, should the clock not move) with kNotReady (naming `address`, -1 for the whole
    // chip) in panel 1 and ErrFlag 1. Nothing when the operation has failed already.
    void awaitReady(std::int32_t address);
    // The last awaitReady found the chip busy at its first look (its programming cycle ran).
    bool sawBusy() const { return m_sawBusy; }

    // While the link sends ahead (fast mode): the byte of receiveByte to `onByte` once its
    // replies are back, and one look at the ready status (CS high, DO read, CS low) to `onReady`,
    // returning the link ticket of that read.
    void receiveByteAhead(std::function<void(std::uint8_t)> onByte);
    std::uint64_t lookReadyAhead(std::function<void(bool)> onReady);

    // Port values and masks of the pin use above.
    static constexpr std::uint8_t kSupply = board::kSupply;
    static constexpr std::uint8_t kSK = 0x10;
    static constexpr std::uint8_t kDI = 0x08;
    static constexpr std::uint8_t kDO = 0x04;
    static constexpr std::uint8_t kCS = 0x08;
    static constexpr std::uint8_t kPortCHigh = board::kPortCHigh;
    static constexpr std::uint8_t kI2cLines = 0x06;  // PA1/PA2, held low
    static constexpr std::uint8_t kDirAPowered = 0xF9;
    static constexpr std::uint8_t kDirBPowered = 0xA7;

    // Datasheets give up to 10 ms for a byte and 15 ms for erasing the whole chip.
    static constexpr double kReadyPollSeconds = 0.05;
    // Only a guard against a clock that does not move: the time bound is the one that ends a
    // poll, also when each read is slow (bus-command firmware).
    static constexpr int kReadyPollTries = 1000;

    static constexpr const char* kPowerPortAError = "93Cxx Power on PortA error";
    static constexpr const char* kPowerPortBError = "93Cxx Power on PortB error";
    static constexpr const char* kPowerPortCError = "93Cxx Power on PortC error";
    static constexpr const char* kDataReadError = "93Cxx DATA Read on PortB error";
    static constexpr const char* kNotReady = "93Cxx ready error: 書き込みが完了しません";

private:
    // Reads the three ports after a power change; `maskB`/`wantB` differ between on and off.
    void checkPower(std::uint8_t maskB, std::uint8_t wantB);

    Link& m_link;
    Host& m_host;
    std::string m_notReady;  // shown again after power off
    bool m_sawBusy = false;
};

}  // namespace zanto
