#include "microwire/Bus93.h"

#include <cassert>
#include <cstdio>
#include <memory>
#include <string>

#include "transfer/TransferRules.h"

namespace zanto {

void Bus93::checkPower(std::uint8_t maskB, std::uint8_t wantB) {
    const board::PortCheck checks[] = {
        {'a', kI2cLines, 0x00, kPowerPortAError},
        {'b', maskB, wantB, kPowerPortBError},
        {'c', kPortCHigh | kCS, kPortCHigh, kPowerPortCError},
    };
    board::checkPorts(m_link, m_host, checks);
}

void Bus93::PowerOn_93Cxx() {
    m_link.Write_PortA(0x00);
    m_link.Write_PortB(kSupply);     // supply on, SK and DI low
    m_link.Write_PortC(kPortCHigh);  // CS low
    // A direction bit of 1 makes the pin an input.
    m_link.Dir_PortA(kDirAPowered);
    m_link.Dir_PortB(kDirBPowered);
    m_link.Dir_PortC(board::kDirCPowered);
    // DO is left out of the check: a chip may drive it high right after power-up.
    checkPower(kSupply | kSK | kDI, kSupply);
}

void Bus93::PowerOff_93Cxx() {
    m_link.Write_PortA(0x00);
    m_link.Write_PortB(0x00);
    m_link.Write_PortC(kPortCHigh);
    m_link.Dir_PortA(board::kAllInputs);
    m_link.Dir_PortB(board::kAllInputs);
    m_link.Dir_PortC(board::kDirCIdle);
    // Unpowered, every one of supply, SK, DI and DO must read low.
    checkPower(kSupply | kSK | kDI | kDO, 0x00);
    // The transfer's outcome is read from ErrFlag right after: every reply is in by then, and
    // nothing came that no command asked for.
    m_link.settle();
    // The power-off checks report the failed operation too; the reason is the last word.
    if (!m_notReady.empty()) {
        m_host.setPanel(1, m_notReady);
        m_notReady.clear();
    }
}

void Bus93::CS_On_93Cxx() {
    m_link.Write_PortC(kPortCHigh | kCS);
}

void Bus93::CS_Off_93Cxx() {
    m_link.Write_PortC(kPortCHigh);
}

// The chip takes DI on the rising SK edge; DI holds the bit's level for the whole sequence.
void Bus93::Bit1_93Cxx() {
    m_link.Write_PortB(kSupply | kDI);
    m_link.Write_PortB(kSupply | kSK | kDI);
    m_link.Write_PortB(kSupply | kDI);
}

void Bus93::Bit0_93Cxx() {
    m_link.Write_PortB(kSupply);
    m_link.Write_PortB(kSupply | kSK);
    m_link.Write_PortB(kSupply);
}

int Bus93::DATA_93Cxx() {
    m_link.Write_PortB(kSupply | kSK);
    const std::uint8_t b = board::readPort(m_link, &Link::Read_PortB, m_link.PortBIn);
    if ((b & (kSupply | kSK | kDI)) == (kSupply | kSK) && m_link.ErrFlag == 0) {
        const int bit = (b & kDO) != 0 ? 1 : 0;
        m_link.Write_PortB(kSupply);
        return bit;
    }
    // SK stays high here; the caller's next port B write brings it low. Pins that do not
    // read as driven make the bit unknown: the read fails rather than keep a 0 for it.
    m_host.setPanel(1, kDataReadError);
    m_link.ErrFlag = 1;
    return 0;
}

void Bus93::sendBits(std::uint32_t value, int count) {
    assert(count >= 0);
    for (int i = count - 1; i >= 0; --i) {
        // A field wider than the value pads with leading zeros.
        sendBit(i < 32 && ((value >> i) & 1u) != 0);
    }
}

std::uint8_t Bus93::receiveByte() {
    // The rising edge that latched the last address bit put the chip's dummy 0 on DO, so the
    // first edge here already brings bit 7.
    unsigned value = 0;
    for (int i = 7; i >= 0; --i) {
        value |= static_cast<unsigned>(DATA_93Cxx()) << i;
    }
    return static_cast<std::uint8_t>(value);
}

void Bus93::receiveByteAhead(std::function<void(std::uint8_t)> onByte) {
    const auto value = std::make_shared<unsigned>(0);
    for (int i = 7; i >= 0; --i) {
        m_link.Write_PortB(kSupply | kSK);
        m_link.readPort('b', [this, value, i, onByte](std::uint8_t b) {
            if ((b & (kSupply | kSK | kDI)) == (kSupply | kSK) && m_link.ErrFlag == 0)
                *value |= static_cast<unsigned>((b & kDO) != 0 ? 1 : 0) << i;
            else {
                m_host.setPanel(1, kDataReadError);
                m_link.ErrFlag = 1;
            }
            if (i == 0) onByte(static_cast<std::uint8_t>(*value));
        });
        m_link.Write_PortB(kSupply);
    }
}

std::uint64_t Bus93::lookReadyAhead(std::function<void(bool)> onReady) {
    CS_On_93Cxx();
    m_link.readPort('b', [h = std::move(onReady)](std::uint8_t b) { h((b & kDO) != 0); });
    const std::uint64_t ticket = m_link.lastTicket();
    m_link.proveLastReply();
    CS_Off_93Cxx();
    return ticket;
}

void Bus93::awaitReady(std::int32_t address) {
    m_sawBusy = false;
    if (m_link.ErrFlag != 0) return;
    CS_On_93Cxx();
    // The bound counts from the first status reply: until then the board may still be working
    // through what the PC queued before (a line's worth of port commands at port-level
    // firmware), and the chip's write cycle has hardly begun.
    double since = -1;
    bool ready = false;
    for (int tries = 0; tries < kReadyPollTries; ++tries) {
        const std::uint8_t b = board::readPort(m_link, &Link::Read_PortB, m_link.PortBIn);
        if (m_link.ErrFlag != 0) break;
        if (since < 0) since = m_link.clock().now();
        // DO low while the chip programs, high once it is ready.
        if ((b & kDO) != 0) {
            ready = true;
            break;
        }
        m_sawBusy = true;
        if (m_link.clock().now() - since >= kReadyPollSeconds) break;
    }
    CS_Off_93Cxx();
    if (ready || m_link.ErrFlag != 0) return;
    m_link.ErrFlag = 1;
    m_notReady = kNotReady;
    if (address >= 0) {
        m_notReady += " (" + HexAddressText(address) + ")";
    }
    m_host.setPanel(1, m_notReady);
}

}  // namespace zanto
