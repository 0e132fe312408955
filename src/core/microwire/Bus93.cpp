#include "microwire/Bus93.h"

namespace zanto {

// The port shadows follow every value sent and read, as both bus layers keep them.
void Bus93::writeA(std::uint8_t v) {
    m_link.PortAOut = v;
    m_link.Write_PortA(v);
}
void Bus93::writeB(std::uint8_t v) {
    m_link.PortBOut = v;
    m_link.Write_PortB(v);
}
void Bus93::writeC(std::uint8_t v) {
    m_link.PortCOut = v;
    m_link.Write_PortC(v);
}
void Bus93::dirA(std::uint8_t v) {
    m_link.PortADir = v;
    m_link.Dir_PortA(v);
}
void Bus93::dirB(std::uint8_t v) {
    m_link.PortBDir = v;
    m_link.Dir_PortB(v);
}
void Bus93::dirC(std::uint8_t v) {
    m_link.PortCDir = v;
    m_link.Dir_PortC(v);
}
std::uint8_t Bus93::readA() {
    return m_link.PortAIn = m_link.Read_PortA();
}
std::uint8_t Bus93::readB() {
    return m_link.PortBIn = m_link.Read_PortB();
}
std::uint8_t Bus93::readC() {
    return m_link.PortCIn = m_link.Read_PortC();
}

void Bus93::checkPower(std::uint8_t maskB, std::uint8_t wantB) {
    // Each check also requires a clean link, so after a time-out every later check of the same
    // operation reports too.
    const std::uint8_t a = readA();
    if ((a & 0x06) != 0 || m_link.ErrFlag != 0) {
        m_host.setPanel(1, kPowerPortAError);
        return;
    }
    const std::uint8_t b = readB();
    if ((b & maskB) != wantB || m_link.ErrFlag != 0) {
        m_host.setPanel(1, kPowerPortBError);
        return;
    }
    const std::uint8_t c = readC();
    if ((c & (kPortCHigh | kCS)) != kPortCHigh || m_link.ErrFlag != 0) {
        m_host.setPanel(1, kPowerPortCError);
    }
}

void Bus93::PowerOn_93Cxx() {
    writeA(0x00);
    writeB(kSupply);     // supply on, SK and DI low
    writeC(kPortCHigh);  // CS low
    // A direction bit of 1 makes the pin an input.
    dirA(0xF9);
    dirB(0xA7);
    dirC(0x77);
    // DO is left out of the check: a chip may drive it high right after power-up.
    checkPower(kSupply | kSK | kDI, kSupply);
}

void Bus93::PowerOff_93Cxx() {
    writeA(0x00);
    writeB(0x00);
    writeC(kPortCHigh);
    dirA(0xFF);
    dirB(0xFF);
    dirC(0x7F);  // only C bit 7 stays an output
    // Unpowered, every one of supply, SK, DI and DO must read low.
    checkPower(kSupply | kSK | kDI | kDO, 0x00);
}

void Bus93::CS_On_93Cxx() {
    writeC(kPortCHigh | kCS);
}

void Bus93::CS_Off_93Cxx() {
    writeC(kPortCHigh);
}

// The chip takes DI on the rising SK edge; DI holds the bit's level for the whole sequence.
void Bus93::Bit1_93Cxx() {
    writeB(kSupply | kDI);
    writeB(kSupply | kSK | kDI);
    writeB(kSupply | kDI);
}

void Bus93::Bit0_93Cxx() {
    writeB(kSupply);
    writeB(kSupply | kSK);
    writeB(kSupply);
}

int Bus93::DATA_93Cxx() {
    writeB(kSupply | kSK);
    const std::uint8_t b = readB();
    if ((b & (kSupply | kSK | kDI)) == (kSupply | kSK) && m_link.ErrFlag == 0) {
        const int bit = (b & kDO) != 0 ? 1 : 0;
        writeB(kSupply);
        return bit;
    }
    // SK stays high here; the caller's next port B write brings it low.
    m_host.setPanel(1, kDataReadError);
    return 0;
}

void Bus93::sendBits(std::uint32_t value, int count) {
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

}  // namespace zanto
