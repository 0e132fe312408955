#include "link/Link.h"

#include <utility>

namespace zanto {

namespace {

// A reply wait ends once more than this has passed without a byte arriving.
constexpr double kReplyTimeoutSec = 1.0;
// How long one blocking look at the port lasts before events get their turn.
constexpr int kWaitSliceMs = 5;

}  // namespace

void Link::sendCommand(std::vector<std::uint8_t> bytes) {
    m_port.discardInput();
    TxBuf = std::move(bytes);
    m_port.write(TxBuf);
}

void Link::portWrite(char action, char port, std::uint8_t v) {
    m_host.processEvents();
    sendCommand({'m', static_cast<std::uint8_t>(action), static_cast<std::uint8_t>(port), v});
}

bool Link::waitReply() {
    WaitStart = m_clock.now();
    for (;;) {
        if (m_port.bytesWaiting() > 0) break;
        // A port that has gone away cannot answer; waiting out the time-out of every later step
        // would only keep the user waiting.
        if (m_port.lastError() == PortError::Resource) break;
        m_port.waitForBytes(kWaitSliceMs);
        m_host.processEvents();
        if (m_clock.now() - WaitStart > kReplyTimeoutSec) break;
    }
    RxBuf.assign(1, 0);
    const bool replied = m_port.bytesWaiting() > 0;
    if (!replied) ++LostReplies;
    return replied;
}

std::uint8_t Link::takeReply() {
    RxBuf = m_port.readAll();
    if (RxBuf.empty()) {
        RxBuf.assign(1, 0);
        ErrFlag = 1;
        return 0;
    }
    return RxBuf[0];
}

std::uint8_t Link::portRead(char port) {
    sendCommand({'m', 'r', static_cast<std::uint8_t>(port)});
    waitReply();
    // A port read is answered by exactly one byte; anything else is not a reply to this command.
    // Extra bytes stay queued until the next command discards them.
    if (m_port.bytesWaiting() != 1) {
        ErrFlag = 1;
        return 0;
    }
    return takeReply();
}

std::uint8_t Link::stepReply(std::vector<std::uint8_t> bytes) {
    sendCommand(std::move(bytes));
    if (!waitReply()) {
        ErrFlag = 1;
        return 0;
    }
    return takeReply();
}

void Link::Write_PortA(std::uint8_t v) {
    PortAOut = v;
    portWrite('w', 'a', v);
}
void Link::Write_PortB(std::uint8_t v) {
    PortBOut = v;
    portWrite('w', 'b', v);
}
void Link::Write_PortC(std::uint8_t v) {
    PortCOut = v;
    portWrite('w', 'c', v);
}

std::uint8_t Link::Read_PortA() {
    return PortAIn = portRead('a');
}
std::uint8_t Link::Read_PortB() {
    return PortBIn = portRead('b');
}
std::uint8_t Link::Read_PortC() {
    return PortCIn = portRead('c');
}

void Link::Dir_PortA(std::uint8_t v) {
    PortADir = v;
    sendCommand({'m', 't', 'a', v});
}
void Link::Dir_PortB(std::uint8_t v) {
    PortBDir = v;
    sendCommand({'m', 't', 'b', v});
}
void Link::Dir_PortC(std::uint8_t v) {
    PortCDir = v;
    sendCommand({'m', 't', 'c', v});
}

void Link::Send_Bit1() {
    sendCommand({'1'});
}
void Link::Send_Bit0() {
    sendCommand({'2'});
}
int Link::Get_Bit() {
    return stepReply({'3'}) == 0x01 ? 1 : 0;
}
void Link::Send_Byte(std::uint8_t b) {
    stepReply({'9', b});
}
std::uint8_t Link::Get_Byte() {
    return stepReply({'7'});
}
std::uint8_t Link::Get_Byte93() {
    return stepReply({'8'});
}
void Link::Send_Bits93(std::uint8_t n, std::uint8_t hi, std::uint8_t lo) {
    stepReply({'0', n, hi, lo});
}

}  // namespace zanto
