#include "sim/Line.h"

#include <algorithm>

namespace zanto::sim {

Line::Line(Board& board, LineOptions options, double origin)
    : m_board(board), m_opt(options), m_origin(origin) {
    // On a paced line the line keeps the time, so write cycles run on the same clock as the PC.
    m_board.setExternalClock(m_opt.pace);
}

void Line::send(const std::uint8_t* data, std::size_t n, double t) {
    runTo(t);
    for (std::size_t i = 0; i < n; ++i) {
        // With a byte time of 1 ms, two bytes sent at 10 ms on an idle line arrive at 11 and 12
        // ms.
        m_txFree = std::max(t, m_txFree) + byteTime();
        m_wire.push_back({m_txFree, data[i]});
    }
}

double Line::consumeTime() const {
    if (m_rx.empty()) return kNever;
    double t = std::max(m_rx.front().time, m_boardFree);
    // A blocking transmit: the next command waits until the previous reply is almost out.
    if (m_opt.pace) t = std::max(t, m_backFree - byteTime());
    return t;
}

void Line::consume(double t) {
    const std::uint8_t b = m_rx.front().byte;
    m_rx.pop_front();
    m_boardFree = t;
    if (m_opt.pace) {
        const double idle = (t - m_origin) - m_board.lineSeconds();
        if (idle > 0) m_board.advance(idle);
    }
    m_board.feed(&b, 1);
    if (m_board.outputSize() == 0 && !m_board.hasLate()) return;
    m_reply.clear();
    m_board.takeOutputInto(m_reply);
    for (const auto r : m_reply) {
        if (m_lose > 0) {
            --m_lose;
            continue;
        }
        const double end = std::max(t + m_opt.replyDelaySec, m_backFree) + byteTime();
        m_backFree = end;
        if (end > m_chunkRelease) m_chunkRelease = end + m_opt.latencySec;
        m_back.push_back({m_chunkRelease, r});
    }
    // A late byte (a relay's copy, a held tail) reaches the PC that long after its reply, in
    // its own chunk.
    for (const LateByte& l : m_board.takeLate()) {
        // Counted from the end of the reply it follows (all of a long identification reply).
        const double at = std::max(t + m_opt.replyDelaySec + byteTime(), m_backFree) +
                          l.afterMs / 1000.0 + m_opt.latencySec;
        auto pos = std::upper_bound(m_back.begin(), m_back.end(), at,
                                    [](double v, const Timed& x) { return v < x.time; });
        m_back.insert(pos, {at, l.byte});
    }
}

void Line::runTo(double t) {
    for (;;) {
        const double arrival = m_wire.empty() ? kNever : m_wire.front().time;
        const double take = consumeTime();
        if (std::min(arrival, take) > t) break;
        // On a tie the board takes its byte first, which frees room before the arriving byte is
        // checked against rxBuffer.
        if (take <= arrival) {
            consume(take);
            continue;
        }
        const Timed in = m_wire.front();
        m_wire.pop_front();
        if (m_rx.size() >= m_opt.rxBuffer) {
            ++m_dropped;
        } else {
            m_rx.push_back(in);
            m_rxHigh = std::max(m_rxHigh, m_rx.size());
        }
    }
    while (!m_back.empty() && m_back.front().time <= t) {
        m_delivered.push_back(m_back.front().byte);
        m_back.pop_front();
    }
}

double Line::nextEvent() const {
    double t = consumeTime();
    if (!m_wire.empty()) t = std::min(t, m_wire.front().time);
    if (!m_back.empty()) t = std::min(t, m_back.front().time);
    return t;
}

void Line::takeDelivered(std::vector<std::uint8_t>& into) {
    into.insert(into.end(), m_delivered.begin(), m_delivered.end());
    m_delivered.clear();
}

// m_backFree is left alone, so later replies still queue behind the line time of the discarded
// ones.
void Line::dropTowardsPc() {
    m_back.clear();
    m_delivered.clear();
}

}  // namespace zanto::sim
