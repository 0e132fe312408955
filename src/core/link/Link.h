#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Host.h"
#include "link/Clock.h"
#include "link/SerialPort.h"

namespace zanto {

class SettingsStore;

// The programmer board's command set as the PC sends it, the reply wait with its 1-second
// time-out, and the sticky error flag every link and bus failure is reported through.
class Link {
public:
    Link(SerialPort& port, Clock& clock, Host& host) : m_port(port), m_clock(clock), m_host(host) {}

    SerialPort& port() { return m_port; }
    Clock& clock() { return m_clock; }
    Host& host() { return m_host; }

    // Port commands (every firmware version).
    void Write_PortA(std::uint8_t v);
    void Write_PortB(std::uint8_t v);
    void Write_PortC(std::uint8_t v);
    std::uint8_t Read_PortA();
    std::uint8_t Read_PortB();
    std::uint8_t Read_PortC();
    void Dir_PortA(std::uint8_t v);
    void Dir_PortB(std::uint8_t v);
    void Dir_PortC(std::uint8_t v);

    // Bus-step commands (firmware 5.0 and above).
    void Send_Bit1();
    void Send_Bit0();
    int Get_Bit();
    void Send_Byte(std::uint8_t b);
    std::uint8_t Get_Byte();
    std::uint8_t Get_Byte93();
    void Send_Bits93(std::uint8_t n, std::uint8_t hi, std::uint8_t lo);

    bool busCommands() const { return FwVersion >= 5.0f; }

    std::vector<std::uint8_t> TxBuf;
    std::vector<std::uint8_t> RxBuf{0};
    double WaitStart = 0;
    int ErrFlag = 0;
    // Reply waits that ended with nothing (the board silent). The transfers clear it after the
    // connection check and stop waiting on a link that has gone quiet.
    int LostReplies = 0;
    float FwVersion = 0;
    std::string FwIdent;

    std::uint8_t PortAOut = 0, PortBOut = 0, PortCOut = 0;
    std::uint8_t PortADir = 0, PortBDir = 0, PortCDir = 0;
    std::uint8_t PortAIn = 0, PortBIn = 0, PortCIn = 0;

private:
    // Discards stale input, then writes `bytes` as one write.
    void sendCommand(std::vector<std::uint8_t> bytes);
    void portWrite(char action, char port, std::uint8_t v);
    // The reply wait: true when at least one byte is waiting at its end.
    bool waitReply();
    // Everything waiting goes into RxBuf; the first byte, or 0 with ErrFlag set when none came.
    std::uint8_t takeReply();
    std::uint8_t portRead(char port);
    // A bus-step command answered by one byte or more; the first byte, 0 on failure.
    std::uint8_t stepReply(std::vector<std::uint8_t> bytes);

    SerialPort& m_port;
    Clock& m_clock;
    Host& m_host;
};

// The connection check: reopen the port from the settings, identify the board ("MOXTEL"), set
// FwVersion and FwIdent. ErrFlag is 1 afterwards when it failed.
void Read_Version(Link& link, SettingsStore& settings);

}  // namespace zanto
