#include "link/Link.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "link/Protocol.h"
#include "link/ReplyTimer.h"

namespace zanto {

using namespace protocol;

void Link::setFastMode(bool on, int windowBytes) {
    drain();
    m_broken = false;
    m_fast = on;
    // The longest command must fit, or nothing could ever be sent ahead of a reply.
    m_window = windowBytes < 4 ? 4 : windowBytes;
}

void Link::sendStrict(std::vector<std::uint8_t> bytes) {
    m_port.discardInput();
    TxBuf = std::move(bytes);
    m_port.write(TxBuf);
    m_sent += TxBuf.size();
    noteWritten(TxBuf.size());
}

void Link::sendCommand(std::vector<std::uint8_t> bytes) {
    if (windowOpen()) {
        sendAhead(std::move(bytes), nullptr);
        return;
    }
    sendStrict(std::move(bytes));
    m_answered = m_sent;
}

void Link::noteWritten(std::size_t n) {
    m_wireEnd = std::max(m_clock.now(), m_wireEnd) + static_cast<double>(n) * kByteSeconds;
}

std::uint64_t Link::takenByBoard() {
    // Before the oldest command still waiting for its reply there are only commands without a
    // reply (or answered ones), and the board takes those as fast as the line brings them: what
    // of them has left the PC's transmitter has arrived.
    const double left = std::max(0.0, m_wireEnd - m_clock.now()) / kByteSeconds;
    const auto notOut = static_cast<std::uint64_t>(std::ceil(left - 1e-9));
    std::uint64_t onLine = m_sent - std::min(m_sent, notOut);
    if (!m_pending.empty()) onLine = std::min(onLine, m_pending.front().sentFrom);
    return std::max(m_answered, onLine);
}

bool Link::makeRoom(std::uint64_t n) {
    bool matched = false;
    for (;;) {
        const std::uint64_t taken = takenByBoard();
        if (m_sent + n <= taken + static_cast<std::uint64_t>(m_window)) break;
        if (!m_pending.empty()) {
            if (!matchOne()) return false;
            matched = true;
            continue;
        }
        const std::uint64_t over = m_sent + n - taken - static_cast<std::uint64_t>(m_window);
        m_clock.sleepMs(std::max(
            1, static_cast<int>(std::ceil(static_cast<double>(over) * kByteSeconds * 1000.0))));
        m_host.processEvents();
    }
    if (matched && m_pending.empty()) windowEmptied();
    return !m_broken;
}

void Link::sendAhead(std::vector<std::uint8_t> bytes, const Pending* reply) {
    // Nothing outstanding: anything waiting is stale, as before a strict command.
    if (m_pending.empty()) {
        m_port.discardInput();
        m_rx.clear();
    }
    makeRoom(bytes.size());
    TxBuf = std::move(bytes);
    m_port.write(TxBuf);
    m_sent += TxBuf.size();
    noteWritten(TxBuf.size());
    // After a failure the command still goes out, as in strict mode, but its reply is no one's.
    if (reply && !m_broken) {
        m_pending.push_back(*reply);
        m_pending.back().sentFrom = m_sent - TxBuf.size();
        m_pending.back().sentThrough = m_sent;
        m_pending.back().ticket = ++m_tickets;
    }
}

bool Link::matchOne() {
    ReplyTimer timer(m_clock);
    WaitStart = timer.start();
    while (m_rx.empty()) {
        if (m_port.bytesWaiting() > 0) {
            const auto got = m_port.readAll();
            if (got.empty()) break;
            m_received += got.size();
            m_rx.insert(m_rx.end(), got.begin(), got.end());
            continue;
        }
        if (m_port.lastError() == PortError::Resource) break;
        m_port.waitForBytes(kWaitSliceMs);
        m_host.processEvents();
        if (timer.expired() && m_port.bytesWaiting() == 0) break;
    }
    if (m_rx.empty()) {
        // As in strict mode, a silent board counts, so the transfers stop waiting on it.
        ++LostReplies;
        linkFailure();
        return false;
    }
    // Everything already here counts: more bytes than replies outstanding is a doubled reply.
    if (m_port.bytesWaiting() > 0) {
        const auto got = m_port.readAll();
        m_received += got.size();
        m_rx.insert(m_rx.end(), got.begin(), got.end());
    }
    if (m_rx.size() > m_pending.size()) {
        linkFailure();
        return false;
    }
    const std::uint8_t b = m_rx.front();
    m_rx.pop_front();
    Pending p = std::move(m_pending.front());
    m_pending.pop_front();
    m_answered = p.sentThrough;
    m_matchedThrough = p.ticket;
    const bool fits = p.check == Check::Any || (p.check == Check::Echo && b == p.expect) ||
                      (p.check == Check::Bit && b <= 1);
    if (!fits) {
        linkFailure();
        return false;
    }
    RxBuf.assign(1, b);
    if (p.onReply) m_matched.push_back({std::move(p.onReply), b});
    // A byte that had to come back as sent shows the replies are still in step.
    if (p.check == Check::Echo) deliver();
    return true;
}

void Link::deliver() {
    // Handlers may not call the link, so the list does not change under the loop.
    for (auto& m : m_matched)
        m.onReply(m.value);
    m_matched.clear();
    m_deliveredThrough = m_matchedThrough;
}

void Link::linkFailure() {
    ErrFlag = 1;
    // Replies may still come for the commands given up on; taken for later commands they would
    // become data. Until the next connection check the link works one command at a time.
    m_broken = true;
    // Replies matched since the last proof of step may belong to other commands: none is data.
    m_matched.clear();
    m_pending.clear();
    m_rx.clear();
    RxBuf.assign(1, 0);
    m_port.discardInput();
    m_answered = m_sent;
}

void Link::waitFor(std::uint64_t ticket) {
    while (!m_broken && m_deliveredThrough < ticket) {
        if (m_pending.empty()) {
            if (m_matchedThrough < ticket) return;  // never sent ahead: nothing to wait for
            windowEmptied();
        } else {
            matchOne();
        }
    }
}

void Link::resetWindow() {
    drain();
    m_broken = false;
}

void Link::drain() {
    if (m_pending.empty()) return;
    while (!m_pending.empty())
        if (!matchOne()) return;
    windowEmptied();
}

void Link::windowEmptied() {
    // The last reply came with company: a byte no command asked for.
    if (!m_rx.empty() || m_port.bytesWaiting() > 0) {
        linkFailure();
        return;
    }
    m_answered = m_sent;
    deliver();
}

void Link::portWrite(char action, char port, std::uint8_t v) {
    m_host.processEvents();
    sendCommand({kPort, static_cast<std::uint8_t>(action), static_cast<std::uint8_t>(port), v});
}

bool Link::waitReply() {
    ReplyTimer timer(m_clock);
    WaitStart = timer.start();
    for (;;) {
        if (m_port.bytesWaiting() > 0) break;
        // A port that has gone away cannot answer; waiting out the time-out of every later step
        // would only keep the user waiting.
        if (m_port.lastError() == PortError::Resource) break;
        m_port.waitForBytes(kWaitSliceMs);
        m_host.processEvents();
        if (timer.expired()) break;
    }
    RxBuf.assign(1, 0);
    const bool replied = m_port.bytesWaiting() > 0;
    if (!replied) ++LostReplies;
    return replied;
}

std::uint8_t Link::takeReply() {
    RxBuf = m_port.readAll();
    m_received += RxBuf.size();
    if (RxBuf.empty()) {
        RxBuf.assign(1, 0);
        ErrFlag = 1;
        return 0;
    }
    return RxBuf[0];
}

void Link::beginStrictExchange(std::size_t n) {
    drain();
    if (windowOpen()) makeRoom(n);
}

std::uint8_t Link::portRead(char port) {
    beginStrictExchange(3);
    sendStrict({kPort, kPortRead, static_cast<std::uint8_t>(port)});
    waitReply();
    m_answered = m_sent;
    // A port read is answered by exactly one byte; anything else is not a reply to this command.
    // Extra bytes stay queued until the next command discards them.
    if (m_port.bytesWaiting() != 1) {
        ErrFlag = 1;
        return 0;
    }
    return takeReply();
}

std::uint8_t Link::stepReply(std::vector<std::uint8_t> bytes) {
    beginStrictExchange(bytes.size());
    sendStrict(std::move(bytes));
    const bool replied = waitReply();
    m_answered = m_sent;
    if (!replied) {
        ErrFlag = 1;
        return 0;
    }
    return takeReply();
}

void Link::setPortIn(char port, std::uint8_t v) {
    if (port == kPortA) PortAIn = v;
    if (port == kPortB) PortBIn = v;
    if (port == kPortC) PortCIn = v;
}

void Link::Write_PortA(std::uint8_t v) {
    PortAOut = v;
    portWrite(kPortWrite, kPortA, v);
}
void Link::Write_PortB(std::uint8_t v) {
    PortBOut = v;
    portWrite(kPortWrite, kPortB, v);
}
void Link::Write_PortC(std::uint8_t v) {
    PortCOut = v;
    portWrite(kPortWrite, kPortC, v);
}

std::uint8_t Link::Read_PortA() {
    return PortAIn = portRead(kPortA);
}
std::uint8_t Link::Read_PortB() {
    return PortBIn = portRead(kPortB);
}
std::uint8_t Link::Read_PortC() {
    return PortCIn = portRead(kPortC);
}

void Link::readPort(char port, ByteHandler onReply) {
    if (afterFailedWindow()) {
        sendStrict({kPort, kPortRead, static_cast<std::uint8_t>(port)});
        return;
    }
    if (!windowOpen()) {
        const std::uint8_t v = portRead(port);
        setPortIn(port, v);
        if (onReply && !m_broken) onReply(v);
        return;
    }
    const Pending p{Check::Any, 0,
                    [this, port, h = std::move(onReply)](std::uint8_t v) {
                        setPortIn(port, v);
                        if (h) h(v);
                    },
                    0};
    sendAhead({kPort, kPortRead, static_cast<std::uint8_t>(port)}, &p);
}

void Link::Dir_PortA(std::uint8_t v) {
    PortADir = v;
    sendCommand({kPort, kPortDir, kPortA, v});
}
void Link::Dir_PortB(std::uint8_t v) {
    PortBDir = v;
    sendCommand({kPort, kPortDir, kPortB, v});
}
void Link::Dir_PortC(std::uint8_t v) {
    PortCDir = v;
    sendCommand({kPort, kPortDir, kPortC, v});
}

void Link::Send_Bit1() {
    sendCommand({kBit1});
}
void Link::Send_Bit0() {
    sendCommand({kBit0});
}
int Link::Get_Bit() {
    return stepReply({kGetBit}) == 0x01 ? 1 : 0;
}
void Link::Send_Byte(std::uint8_t b) {
    if (afterFailedWindow()) {
        sendStrict({kSendByte, b});
        return;
    }
    if (windowOpen()) {
        // The board echoes the byte it clocked out.
        const Pending p{Check::Echo, b, nullptr, 0};
        sendAhead({kSendByte, b}, &p);
        return;
    }
    stepReply({kSendByte, b});
}
std::uint8_t Link::Get_Byte() {
    return stepReply({kGetByte});
}
std::uint8_t Link::Get_Byte93() {
    return stepReply({kGetByte93});
}
void Link::Send_Bits93(std::uint8_t n, std::uint8_t hi, std::uint8_t lo) {
    if (afterFailedWindow()) {
        sendStrict({kSendBits93, n, hi, lo});
        return;
    }
    if (windowOpen()) {
        const Pending p{Check::Echo, lo, nullptr, 0};
        sendAhead({kSendBits93, n, hi, lo}, &p);
        return;
    }
    stepReply({kSendBits93, n, hi, lo});
}

void Link::Get_Bit(BitHandler onReply) {
    if (afterFailedWindow()) {
        sendStrict({kGetBit});
        return;
    }
    if (!windowOpen()) {
        const int v = Get_Bit();
        if (onReply && !m_broken) onReply(v);
        return;
    }
    const Pending p{Check::Bit, 0,
                    [h = std::move(onReply)](std::uint8_t v) {
                        if (h) h(v == 0x01 ? 1 : 0);
                    },
                    0};
    sendAhead({kGetBit}, &p);
}

void Link::Get_Byte(ByteHandler onReply) {
    if (afterFailedWindow()) {
        sendStrict({kGetByte});
        return;
    }
    if (!windowOpen()) {
        const std::uint8_t v = Get_Byte();
        if (onReply && !m_broken) onReply(v);
        return;
    }
    const Pending p{Check::Any, 0, std::move(onReply), 0};
    sendAhead({kGetByte}, &p);
}

void Link::Get_Byte93(ByteHandler onReply) {
    if (afterFailedWindow()) {
        sendStrict({kGetByte93});
        return;
    }
    if (!windowOpen()) {
        const std::uint8_t v = Get_Byte93();
        if (onReply && !m_broken) onReply(v);
        return;
    }
    const Pending p{Check::Any, 0, std::move(onReply), 0};
    sendAhead({kGetByte93}, &p);
}

}  // namespace zanto
