#include "i2c/Bus24.h"

#include "app/Host.h"
#include "link/Link.h"

namespace zanto {

namespace {
constexpr std::uint8_t kScl = 0x02;
constexpr std::uint8_t kSda = 0x04;
constexpr std::uint8_t kBusLines = kScl | kSda;
}  // namespace

void Bus24::show(const char* text) {
    m_host.setPanel(1, text);
}

void Bus24::PowerOn_24Cxx() {
    m_link.Write_PortA(0x06);
    m_link.Write_PortB(0x40);
    m_link.Write_PortC(0x80);
    m_link.Dir_PortA(0xF8);
    m_link.Dir_PortB(0xA3);
    m_link.Dir_PortC(0x77);
    // The power checks only report: a later start or acknowledge sets ErrFlag if the bus is dead.
    if ((m_link.Read_PortA() & 0x06) != 0x06 || m_link.ErrFlag != 0) {
        show("24Cxx Power on PortA error");
        return;
    }
    if ((m_link.Read_PortB() & 0x5C) != 0x40 || m_link.ErrFlag != 0) {
        show("24Cxx Power on PortB error");
        return;
    }
    if ((m_link.Read_PortC() & 0x88) != 0x80 || m_link.ErrFlag != 0)
        show("24Cxx Power on PortC error");
}

void Bus24::PowerOff_24Cxx() {
    m_link.Write_PortA(0x00);
    m_link.Write_PortB(0x00);
    m_link.Write_PortC(0x80);
    m_link.Dir_PortA(0xFF);
    m_link.Dir_PortB(0xFF);
    m_link.Dir_PortC(0x7F);
    if ((m_link.Read_PortA() & 0x06) != 0 || m_link.ErrFlag != 0) {
        show("24Cxx Power on PortA error");
        return;
    }
    if ((m_link.Read_PortB() & 0x5C) != 0 || m_link.ErrFlag != 0) {
        show("24Cxx Power on PortB error");
        return;
    }
    if ((m_link.Read_PortC() & 0x88) != 0x80 || m_link.ErrFlag != 0)
        show("24Cxx Power on PortC error");
}

void Bus24::StartBit_24Cxx() {
    m_link.Write_PortA(0x06);
    if ((m_link.Read_PortA() & kBusLines) != 0x06 || m_link.ErrFlag != 0) {
        show("24Cxx StartBit PortA error1");
        m_link.ErrFlag = 1;
        return;
    }
    m_link.Write_PortA(0x02);  // SDA falls while SCL is high
    if ((m_link.Read_PortA() & kBusLines) != 0x02 || m_link.ErrFlag != 0) {
        show("24Cxx StartBit PortA error2");
        m_link.ErrFlag = 1;
        return;
    }
    m_link.Write_PortA(0x00);
    if ((m_link.Read_PortA() & kBusLines) != 0 || m_link.ErrFlag != 0) {
        show("24Cxx StartBit PortA error3");
        m_link.ErrFlag = 1;
    }
}

void Bus24::StopBit_24Cxx() {
    m_link.Write_PortA(0x02);
    if ((m_link.Read_PortA() & kBusLines) != 0x02 || m_link.ErrFlag != 0) {
        show("24Cxx StopBit PortA error1");
        m_link.ErrFlag = 1;
        return;
    }
    m_link.Write_PortA(0x06);  // SDA rises while SCL is high
    if ((m_link.Read_PortA() & kBusLines) != 0x06 || m_link.ErrFlag != 0) {
        show("24Cxx StopBit PortA error2");
        m_link.ErrFlag = 1;
    }
}

void Bus24::Bit1_24Cxx() {
    if (m_link.busCommands()) {
        m_link.Send_Bit1();
        return;
    }
    m_link.Write_PortA(0x04);
    m_link.Write_PortA(0x06);
    m_link.Write_PortA(0x04);
}

void Bus24::Bit0_24Cxx() {
    if (m_link.busCommands()) {
        m_link.Send_Bit0();
        return;
    }
    m_link.Write_PortA(0x00);
    m_link.Write_PortA(0x02);
    m_link.Write_PortA(0x00);
}

void Bus24::clockInPortLevel() {
    m_link.Write_PortA(0x04);
    m_link.Dir_PortA(0xFD);  // only SCL stays an output
    m_link.Write_PortA(0x02);
    m_link.Read_PortA();
}

void Bus24::endClockIn() {
    m_link.Write_PortA(0x00);
    m_link.Dir_PortA(0xF9);
}

bool Bus24::ACK_24Cxx() {
    if (m_link.busCommands()) {
        if (m_link.Get_Bit() == 1) {
            m_link.ErrFlag = 1;
            return false;
        }
        return true;
    }
    clockInPortLevel();
    if (m_link.ErrFlag != 0) {
        show("24Cxx ACK PortA error2");
        m_link.ErrFlag = 1;
    }
    bool acked = true;
    if ((m_link.PortAIn & kSda) != 0) {
        acked = false;
        show("24Cxx ACK error");
        m_link.ErrFlag = 1;
    }
    endClockIn();
    return acked;
}

int Bus24::DATA_24Cxx() {
    if (m_link.busCommands()) return m_link.Get_Bit();
    clockInPortLevel();
    if (m_link.ErrFlag != 0) show("24Cxx DATA PortA error2");
    int bit = (m_link.PortAIn & kSda) != 0 ? 1 : 0;
    endClockIn();
    return bit;
}

void Bus24::sendBits(std::uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) {
        if ((byte >> bit) & 1)
            Bit1_24Cxx();
        else
            Bit0_24Cxx();
    }
}

std::uint8_t Bus24::receiveBits() {
    std::uint8_t byte = 0;
    for (int bit = 7; bit >= 0; --bit) {
        if (DATA_24Cxx() == 1) byte = static_cast<std::uint8_t>(byte | (1u << bit));
    }
    return byte;
}

}  // namespace zanto
