#include "link/Link.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "link/Protocol.h"
#include "link/ReplyTimer.h"

namespace zanto {

using namespace protocol;

namespace {
const ReplyQueue::Pending kAnyReply{};
}  // namespace

namespace {
// A few byte times: how long the line must stay quiet past the last reply's round trip.
constexpr double kQuietBytes = 4;
// The round trip counted in that is capped: a reply later than this after a quiet line is not
// waited for.
constexpr double kQuietRoundTripCap = 0.1;
// Of the line time a command and its reply take at least, what a round trip may fall short by
// (clock and timer granularity) before it counts as impossible.
constexpr double kPacedMargin = 0.9;
// The PC's transmitter clock is taken to run at most this much fast (crystal-driven UARTs and
// USB adapters are within 0.01 % at 9600 bit/s): a byte leaves no sooner than this after the one
// before it.
constexpr double kFastestByteSeconds = ReplyQueue::kByteSeconds / 1.0005;
// Bytes written back to back after which fast mode lets the transmitter empty once, so the
// departure bound falls no more than half a byte time behind where replies follow each other
// closely (bus-step firmware), and no more than four where port writes lie between them.
constexpr std::size_t kChainBytes = 1000;
constexpr std::size_t kChainBytesPortLevel = 8000;
// Pins a bus-step command moves inside the board, so their shadow does not say their level:
// SCL and SDA on port A (the I2C steps), SK and DI on port B (the Microwire steps).
constexpr std::uint8_t kBoardMovesB = 0x18;
constexpr std::uint8_t kBoardMovesA = 0x06;
// SDA, which the chip drives while the board reads it; never a known pin.
constexpr std::uint8_t kChipDrivesA = 0x04;
constexpr std::uint8_t kSupplyB = 0x40;  // the chip's supply
// Commands a known answer may wait for a port write that gives it levels other than those of
// the port read just before it, so that a copy of that read cannot pass for it.
constexpr int kKnownWaitsCommands = 3;
// Known-answer reads sent ahead at least once per this many replies: a run of replies shifted
// by a copied byte and a lost one is caught when a known answer falls inside it. Counted in
// replies, not bytes, so long runs of port writes (which prove nothing) cost no line time.
constexpr int kKnownEveryReplies = 4;
// Where the timing cannot show a copy (an adapter that holds replies back, a line without
// pacing) and replies come close together (bus-step firmware), one in this many: every run of
// three replies then holds a known answer.
constexpr int kKnownEveryRepliesLate = 2;
// A round trip longer than the reply byte's own line time by this many byte times shows replies
// held back on their way (an adapter's latency timer).
constexpr double kHeldBackBytes = 0.5;
// A known answer shows the replies in step (their handlers may run) when it checks this many
// pins: a byte out of step then passes it once in 4 at most.
constexpr int kProofPins = 2;
}  // namespace

void Link::setFastMode(bool on, int windowBytes) {
    drain();
    m_broken = false;
    m_fast = on;
    // The longest command must fit, or nothing could ever be sent ahead of a reply.
    m_window = windowBytes < 4 ? 4 : windowBytes;
}

void Link::sendStrict(std::vector<std::uint8_t> bytes) {
    // During a transfer nothing may be waiting: a byte here answered no command (a copy, or a
    // reply one behind that the next command would take for its own).
    if (watchingStrays() && m_port.bytesWaiting() > 0) strayByte();
    m_port.discardInput();
    TxBuf = std::move(bytes);
    noteLeaving(m_clock.now());
}

void Link::sendCommand(std::vector<std::uint8_t> bytes) {
    if (windowOpen()) {
        sendAhead(std::move(bytes), nullptr);
        return;
    }
    sendStrict(std::move(bytes));
    m_q.allTaken();
}

bool Link::fits(std::uint64_t n) const {
    return m_q.sent + n <= m_q.takenByBoard(m_clock.now()) + static_cast<std::uint64_t>(m_window);
}

bool Link::makeRoom(std::uint64_t n) {
    bool matched = false;
    for (;;) {
        const double now = m_clock.now();
        const std::uint64_t taken = m_q.takenByBoard(now);
        const std::uint64_t limit = taken + static_cast<std::uint64_t>(m_window);
        if (m_q.sent + n <= limit) break;
        if (!m_q.pending.empty() &&
            (!m_q.rx.empty() || m_port.bytesWaiting() > 0 || m_q.onlyAReplyShowsMore(now))) {
            if (!matchOne()) return false;
            matched = true;
            continue;
        }
        // The line carries the bytes out at its rate meanwhile; a reply arriving sooner (a
        // board ahead of the line's pace) ends the wait.
        waitAhead(static_cast<double>(m_q.sent + n - limit) * kByteSeconds);
    }
    if (matched && m_q.pending.empty()) windowEmptied();
    return !m_broken;
}

void Link::sendAhead(std::vector<std::uint8_t> bytes, const Pending* reply) {
    // Nothing outstanding: anything waiting is stale, as before a strict command.
    if (m_q.pending.empty()) {
        if (watchingStrays() && (m_port.bytesWaiting() > 0 || !m_q.rx.empty())) strayByte();
        m_port.discardInput();
        m_q.rx.clear();
    }
    // Known answers go ahead of the command, while the shadows still hold the levels the board
    // has when it reads them: at least one per knownEvery() replies, and, off a
    // paced line with no reply due, one whenever only the line's rate would say how far the
    // board has got (a known answer shows it as soon as the board gets there, which a board
    // faster than the line does long before; on a paced line the rate is right and the read
    // would only cost line time).
    const bool due = m_q.repliesSinceKnown >= knownEvery();
    // A due one waits a few commands for levels that differ from the port read before it.
    // After anything but a port read (a data byte, a bus step's reply) no known answer can be
    // sure to differ from it, and waiting would not change that.
    if (due && m_q.lastPort != 0 && !tellsFromLast(knownRead()) &&
        m_knownWaited < kKnownWaitsCommands) {
        ++m_knownWaited;
    } else if (!m_broken && (due || (!m_paced && m_q.pending.empty() && !fits(bytes.size() + 3)))) {
        sendKnownRead();
    }
    makeRoom(bytes.size());
    writeAhead(std::move(bytes), reply);
}

void Link::noteLeaving(double before) {
    m_port.write(TxBuf);
    m_q.noteWritten(TxBuf.size(), m_clock.now());
    // No sooner than this: the bytes cannot start before the write was asked for, nor before
    // the last command's, whatever kept this thread from reading the clock after it; and they
    // leave no faster than the fastest transmitter clock.
    if (before >= m_lastLeftAt) m_chainBytes = 0;
    m_chainBytes += TxBuf.size();
    m_lastLeftAt =
        std::max(before, m_lastLeftAt) + static_cast<double>(TxBuf.size()) * kFastestByteSeconds;
}

void Link::restartLeavingChain() {
    // While writes follow each other with the transmitter busy, the departure bound is the
    // first write's time plus every byte since at the fastest clock, and falls behind the real
    // departures by the clock margin per byte. Once the transmitter has emptied, the next
    // write's own time is the bound again. Only a paced line has the bound to keep.
    // Replies are taken as they come meanwhile: a byte sooner than its command allows shows
    // only while it is early.
    if (!m_paced || m_chainBytes < (busCommands() ? kChainBytes : kChainBytesPortLevel)) return;
    while (!m_broken && m_clock.now() < m_q.wireEnd) {
        if (!m_q.pending.empty() && m_port.bytesWaiting() > 0) {
            matchOne();
            continue;
        }
        waitAhead(m_q.wireEnd - m_clock.now());
    }
}

void Link::waitAhead(double seconds) {
    const int ms = std::max(1, static_cast<int>(std::ceil(seconds * 1000.0)));
    if (m_q.pending.empty())
        m_clock.sleepMs(ms);
    else
        m_port.waitForBytes(ms);
    m_host.processEvents();
}

void Link::writeAhead(std::vector<std::uint8_t> bytes, const Pending* reply) {
    TxBuf = std::move(bytes);
    restartLeavingChain();
    noteLeaving(m_clock.now());
    // After a failure the command still goes out, as in strict mode, but its reply is no one's.
    if (reply && !m_broken) m_q.expect(*reply, TxBuf.size(), m_lastLeftAt);
}

Link::Pending Link::knownOf(char port) const {
    // Output pins read back as written; which those are, and their levels, the PC knows once
    // this session has set both the port's latch and its direction. Port C bit 7 is held high
    // as an output, and CS is the PC's alone; the board's own bus steps move SCL and SDA on
    // port A, SK and DI on port B; the chip may drive SDA.
    Pending k;
    k.check = Check::Known;
    k.port = port;
    const unsigned bit = 1u << (port - kPortA);
    if ((m_latchSet & m_dirSet & bit) == 0) return k;
    std::uint8_t dir = PortCDir, out = PortCOut, moved = 0;
    if (port == kPortA) {
        // A chip without its supply clamps the bus lines low: port A is known only once the
        // supply pin (port B bit 6) drives high.
        const unsigned b = 1u << (kPortB - kPortA);
        if ((m_latchSet & m_dirSet & b) == 0 || (PortBDir & kSupplyB) != 0 ||
            (PortBOut & kSupplyB) == 0)
            return k;
        dir = PortADir;
        out = PortAOut;
        moved = m_boardMovedA | kChipDrivesA;
    } else if (port == kPortB) {
        dir = PortBDir;
        out = PortBOut;
        moved = m_boardMovedB;
    }
    k.mask = static_cast<std::uint8_t>(~dir & ~moved);
    k.expect = static_cast<std::uint8_t>(out & k.mask);
    return k;
}

bool Link::tellsFromLast(const Pending& k) const {
    return k.port == m_q.lastPort && (k.mask & m_q.lastMask & (k.expect ^ m_q.lastExpect)) != 0;
}

Link::Pending Link::knownRead() const {
    // One that differs from the port read before it on a pin the PC drives catches a copy of
    // that read for certain; otherwise the most pins.
    Pending best = knownOf(kPortC);
    bool bestTells = tellsFromLast(best);
    for (const char p : {kPortB, kPortA}) {
        const Pending k = knownOf(p);
        const bool tells = tellsFromLast(k);
        if ((tells && !bestTells) ||
            (tells == bestTells && std::popcount(k.mask) > std::popcount(best.mask))) {
            best = k;
            bestTells = tells;
        }
    }
    return best;
}

void Link::sendKnownRead() {
    const Pending p = knownRead();
    makeRoom(3);
    writeAhead({kPort, kPortRead, static_cast<std::uint8_t>(p.port)}, &p);
    m_q.repliesSinceKnown = 0;
    m_knownWaited = 0;
}

bool Link::matchOne() {
    ReplyTimer timer(m_clock);
    WaitStart = timer.start();
    if (m_q.rx.empty()) awaitBytes(m_port, m_host, m_clock, timer, 1);
    // Everything already here counts: more bytes than replies outstanding is a stray byte.
    if (m_port.bytesWaiting() > 0) {
        const auto got = m_port.readAll();
        const double seen = m_clock.now();  // every byte read had come by now
        m_received += got.size();
        m_q.rx.insert(m_q.rx.end(), got.begin(), got.end());
        if (m_q.rx.size() > m_q.pending.size()) {
            strayByte();
            return false;
        }
        // On a paced line the n-th byte waiting answers the n-th command due, so it cannot have
        // come before that command crossed the line and its reply byte came back: more bytes
        // than the board could have answered by now means one answered no command (a copy,
        // even when a lost byte further on would balance the count).
        if (m_paced && watchingStrays() && !m_q.rx.empty() &&
            seen - m_q.pending[m_q.rx.size() - 1].sentAt < kByteSeconds * kPacedMargin) {
            strayByte();
            return false;
        }
    }
    if (m_q.rx.empty()) {
        // As in strict mode, a silent board counts, so the transfers stop waiting on it.
        ++LostReplies;
        linkFailure(Failure::None);
        return false;
    }
    const std::uint8_t b = m_q.rx.front();
    m_q.rx.pop_front();
    Pending p = std::move(m_q.pending.front());
    m_q.pending.pop_front();
    m_q.answered = p.sentThrough;
    if (p.ticket != 0) m_q.matchedThrough = p.ticket;
    noteRoundTrip(m_clock.now() - p.sentAt);
    const bool ok = p.check == Check::Any || (p.check == Check::Bit && b <= 1) ||
                    (p.check == Check::Known && (b & p.mask) == p.expect);
    if (!ok) {
        linkFailure(Failure::OutOfStep);
        return false;
    }
    RxBuf.assign(1, b);
    if (p.onReply) m_q.matched.push_back({std::move(p.onReply), b});
    // A reply the PC knew came back as known: the replies are still in step. A check of a few
    // pins only would let a shifted data byte pass too often; those wait for a drain's count.
    if (p.check == Check::Known && std::popcount(p.mask) >= kProofPins) m_q.deliver();
    return true;
}

void Link::linkFailure(Failure why) {
    ErrFlag = 1;
    if (why != Failure::None && m_failure == Failure::None) m_failure = why;
    // Replies may still come for the commands given up on; taken for later commands they would
    // become data. Until the next connection check the link works one command at a time.
    if (m_fast) m_broken = true;
    // Replies matched since the last proof of step may belong to other commands: none is data.
    m_q.dropAll();
    RxBuf.assign(1, 0);
    m_port.discardInput();
}

void Link::strayByte() {
    ++StrayBytes;
    linkFailure(Failure::Stray);
    m_host.setPanel(1, kStrayReplyText);
}

void Link::waitFor(std::uint64_t ticket) {
    while (!m_broken && m_q.deliveredThrough < ticket) {
        if (m_q.pending.empty()) {
            if (m_q.matchedThrough < ticket) return;  // never sent ahead: nothing to wait for
            windowEmptied();
        } else {
            // A known answer behind the ticket's reply shows it in step without a drain.
            if (!m_q.knownDueAfter(ticket)) sendKnownRead();
            matchOne();
        }
    }
}

void Link::proveLastReply() {
    // With port commands only, what follows the reply fills windows by itself: by the time
    // the reply is waited for, a known answer sent then is matched at once, and one sent now
    // would only cost line time.
    if (windowOpen() && busCommands() && !m_q.knownDueLast()) sendKnownRead();
}

void Link::resetWindow() {
    drain();
    m_broken = false;
}

void Link::drain() {
    if (m_q.pending.empty()) return;
    if (windowOpen() && !m_q.knownDueLast()) sendKnownRead();
    while (!m_q.pending.empty())
        if (!matchOne()) return;
    windowEmptied();
}

void Link::settle() {
    drain();
    // Waited on a failed transfer too (not after a silent board), so it takes the same time.
    // The last reply of a shifted run comes one round trip after its command: strict mode
    // waits its longest; sent ahead, replies follow each other closely, and the shortest round
    // trip (the adapter's latency and a command) covers a late last one.
    if (m_watching && LostReplies == 0) {
        const double trip = std::max(0.0, windowOpen() ? m_tripMin : m_tripMax);
        const double wait = kQuietBytes * kByteSeconds + std::min(trip, kQuietRoundTripCap);
        if (!lineStaysQuiet(m_port, m_host, wait, m_clock) && watchingStrays()) strayByte();
    }
    // Replies given up on may still be on their way: let them come and go now (for at most one
    // time-out), so the port closes on a quiet line and the next session starts clean.
    if (ErrFlag != 0 && LostReplies == 0) {
        const double wait = kQuietBytes * kByteSeconds + std::min(m_tripMax, kQuietRoundTripCap);
        ReplyTimer bound(m_clock);
        while (!lineStaysQuiet(m_port, m_host, wait, m_clock) && !bound.expired())
            m_port.discardInput();
        m_port.discardInput();
    }
    if (m_failure == Failure::Stray) m_host.setPanel(1, kStrayReplyText);
    if (m_failure == Failure::OutOfStep) m_host.setPanel(1, kOutOfStepText);
}

int Link::knownEvery() const {
    // On a paced line without latency a copy comes sooner than its slot allows and the timing
    // shows it. At port-level firmware replies lie far apart, and behind latency a known answer
    // whose levels differ from the port read before it catches the copy.
    const bool heldBack =
        !m_paced || m_exchangeMin < 0 || m_exchangeMin > (1 + kHeldBackBytes) * kByteSeconds;
    return heldBack && busCommands() ? kKnownEveryRepliesLate : kKnownEveryReplies;
}

void Link::noteRoundTrip(double seconds) {
    if (seconds < 0) return;
    if (m_tripMin < 0 || seconds < m_tripMin) m_tripMin = seconds;
    m_tripMax = std::max(m_tripMax, seconds);
}

void Link::lineSettled(bool paced, double firstReplySeconds) {
    m_watching = true;
    m_paced = paced;
    m_tripMin = -1;
    m_tripMax = 0;
    m_exchangeMin = firstReplySeconds;
    StrayBytes = 0;
    m_failure = Failure::None;
    m_latchSet = m_dirSet = 0;
}

void Link::windowEmptied() {
    // The last reply came with company: a byte no command asked for.
    if (!m_q.rx.empty() || m_port.bytesWaiting() > 0) {
        strayByte();
        return;
    }
    m_q.allTaken();
    m_q.deliver();
}

void Link::portWrite(char action, char port, std::uint8_t v) {
    m_host.processEvents();
    sendCommand({kPort, static_cast<std::uint8_t>(action), static_cast<std::uint8_t>(port), v});
    // The shadows follow once the command is on its way: a known-answer read sent ahead of it
    // must expect the levels from before.
    noteShadow(port, action == kPortDir);
}

void Link::noteShadow(char port, bool dir) {
    const unsigned bit = 1u << (port - kPortA);
    // A port write sets SK and DI again after a Microwire step moved them.
    if (port == kPortB && !dir) m_boardMovedB = 0;
    if (port == kPortA && !dir) m_boardMovedA = 0;
    if (dir)
        m_dirSet |= bit;
    else
        m_latchSet |= bit;
}

bool Link::waitReply() {
    ReplyTimer timer(m_clock);
    WaitStart = timer.start();
    const bool replied = awaitBytes(m_port, m_host, m_clock, timer, 1) > 0;
    RxBuf.assign(1, 0);
    if (!replied) {
        ++LostReplies;
        return false;
    }
    // From when the command's last byte has left the PC (at the line's rate, so no sooner
    // than that): the board's time, the reply byte's and an adapter's latency.
    const double trip = m_clock.now() - m_lastLeftAt;
    noteRoundTrip(trip);
    if (m_exchangeMin < 0 || trip < m_exchangeMin) m_exchangeMin = trip;
    // On a line that takes its time, no board can answer before the command has crossed it
    // and the reply byte has come back: an earlier byte answered some other command.
    if (m_paced && trip < kByteSeconds * kPacedMargin && watchingStrays()) strayByte();
    return true;
}

std::uint8_t Link::takeReply() {
    RxBuf = m_port.readAll();
    m_received += RxBuf.size();
    if (RxBuf.empty()) {
        RxBuf.assign(1, 0);
        ErrFlag = 1;
        return 0;
    }
    // One command, one byte: a second came from no command.
    if (RxBuf.size() > 1) {
        strayByte();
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
    m_q.allTaken();
    // A port read is answered by exactly one byte; anything else is not a reply to this command.
    const std::size_t waiting = m_port.bytesWaiting();
    if (waiting > 1) {
        strayByte();
        return 0;
    }
    if (waiting != 1) {
        ErrFlag = 1;
        return 0;
    }
    return takeReply();
}

std::uint8_t Link::stepReply(std::vector<std::uint8_t> bytes) {
    beginStrictExchange(bytes.size());
    sendStrict(std::move(bytes));
    const bool replied = waitReply();
    m_q.allTaken();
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
    portWrite(kPortWrite, kPortA, v);
    PortAOut = v;
}
void Link::Write_PortB(std::uint8_t v) {
    portWrite(kPortWrite, kPortB, v);
    PortBOut = v;
}
void Link::Write_PortC(std::uint8_t v) {
    portWrite(kPortWrite, kPortC, v);
    PortCOut = v;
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
    // The pins it knows, unchecked: what a copy of this reply would show.
    Pending p = knownOf(port);
    p.check = Check::Any;
    p.onReply = [this, port, h = std::move(onReply)](std::uint8_t v) {
        setPortIn(port, v);
        if (h) h(v);
    };
    sendAhead({kPort, kPortRead, static_cast<std::uint8_t>(port)}, &p);
}

void Link::Dir_PortA(std::uint8_t v) {
    sendCommand({kPort, kPortDir, kPortA, v});
    PortADir = v;
    noteShadow(kPortA, true);
}
void Link::Dir_PortB(std::uint8_t v) {
    sendCommand({kPort, kPortDir, kPortB, v});
    PortBDir = v;
    noteShadow(kPortB, true);
}
void Link::Dir_PortC(std::uint8_t v) {
    sendCommand({kPort, kPortDir, kPortC, v});
    PortCDir = v;
    noteShadow(kPortC, true);
}

void Link::Send_Bit1() {
    m_boardMovedA = kBoardMovesA;
    sendCommand({kBit1});
}
void Link::Send_Bit0() {
    m_boardMovedA = kBoardMovesA;
    sendCommand({kBit0});
}
int Link::Get_Bit() {
    m_boardMovedA = kBoardMovesA;
    return stepReply({kGetBit}) == 0x01 ? 1 : 0;
}
void Link::Send_Byte(std::uint8_t b) {
    m_boardMovedA = kBoardMovesA;
    if (afterFailedWindow()) {
        sendStrict({kSendByte, b});
        return;
    }
    if (windowOpen()) {
        // One byte of any value: the board contract says nothing of it.
        sendAhead({kSendByte, b}, &kAnyReply);
        return;
    }
    stepReply({kSendByte, b});
}
std::uint8_t Link::Get_Byte() {
    m_boardMovedA = kBoardMovesA;
    return stepReply({kGetByte});
}
std::uint8_t Link::Get_Byte93() {
    m_boardMovedB = kBoardMovesB;
    return stepReply({kGetByte93});
}
void Link::Send_Bits93(std::uint8_t n, std::uint8_t hi, std::uint8_t lo) {
    m_boardMovedB = kBoardMovesB;
    if (afterFailedWindow()) {
        sendStrict({kSendBits93, n, hi, lo});
        return;
    }
    if (windowOpen()) {
        sendAhead({kSendBits93, n, hi, lo}, &kAnyReply);
        return;
    }
    stepReply({kSendBits93, n, hi, lo});
}

void Link::Get_Bit(BitHandler onReply) {
    m_boardMovedA = kBoardMovesA;
    if (afterFailedWindow()) {
        sendStrict({kGetBit});
        return;
    }
    if (!windowOpen()) {
        const int v = Get_Bit();
        if (onReply && !m_broken) onReply(v);
        return;
    }
    Pending p;
    p.check = Check::Bit;
    p.onReply = [h = std::move(onReply)](std::uint8_t v) {
        if (h) h(v == 0x01 ? 1 : 0);
    };
    sendAhead({kGetBit}, &p);
}

void Link::Get_Byte(ByteHandler onReply) {
    m_boardMovedA = kBoardMovesA;
    if (afterFailedWindow()) {
        sendStrict({kGetByte});
        return;
    }
    if (!windowOpen()) {
        const std::uint8_t v = Get_Byte();
        if (onReply && !m_broken) onReply(v);
        return;
    }
    Pending p;
    p.onReply = std::move(onReply);
    sendAhead({kGetByte}, &p);
}

void Link::Get_Byte93(ByteHandler onReply) {
    m_boardMovedB = kBoardMovesB;
    if (afterFailedWindow()) {
        sendStrict({kGetByte93});
        return;
    }
    if (!windowOpen()) {
        const std::uint8_t v = Get_Byte93();
        if (onReply && !m_broken) onReply(v);
        return;
    }
    Pending p;
    p.onReply = std::move(onReply);
    sendAhead({kGetByte93}, &p);
}

}  // namespace zanto
