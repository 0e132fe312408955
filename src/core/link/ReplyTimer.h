#pragma once

#include <cstddef>

#include "link/Clock.h"

namespace zanto {

class Host;
class SerialPort;

// How long the PC waits for the board's answer before it counts as lost.
inline constexpr double kReplyTimeoutSec = 1.0;
// How long one blocking look at the port lasts before events get their turn.
inline constexpr int kWaitSliceMs = 5;

// A time-out that starts when made (or restarted): a serial library's time-out struct.
class ReplyTimer {
public:
    explicit ReplyTimer(Clock& clock, double seconds = kReplyTimeoutSec)
        : m_clock(clock), m_seconds(seconds), m_start(clock.now()) {}

    void restart() { m_start = m_clock.now(); }
    double start() const { return m_start; }
    // More than the time-out has passed since the start.
    bool expired() { return m_clock.now() - m_start > m_seconds; }
    double remaining() {
        const double left = m_seconds - (m_clock.now() - m_start);
        return left > 0 ? left : 0;
    }

private:
    Clock& m_clock;
    double m_seconds;
    double m_start;
};

// The one reply wait of the link: until at least `want` bytes are waiting or `timer` runs out,
// letting window events run between looks. A port that has gone away ends it at once when
// `stopOnLostPort` (nothing can come), else it runs out the time. Returns the bytes waiting.
std::size_t awaitBytes(SerialPort& port, Host& host, Clock& clock, ReplyTimer& timer,
                       std::size_t want, bool stopOnLostPort = true);

// Waits `seconds` for the line to stay quiet; false as soon as a byte is waiting.
bool lineStaysQuiet(SerialPort& port, Host& host, double seconds, Clock& clock);

}  // namespace zanto
