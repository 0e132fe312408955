#include "link/ReplyTimer.h"

#include <cmath>

#include "app/Host.h"
#include "link/SerialPort.h"

namespace zanto {

std::size_t awaitBytes(SerialPort& port, Host& host, Clock& clock, ReplyTimer& timer,
                       std::size_t want, bool stopOnLostPort) {
    for (;;) {
        const std::size_t waiting = port.bytesWaiting();
        if (waiting >= want) return waiting;
        const bool lost = port.lastError() == PortError::Resource;
        if (lost && stopOnLostPort) return waiting;
        // waitForBytes returns at once while bytes are queued, so a partial reply is given time
        // to grow by sleeping instead.
        if (waiting == 0 && !lost) {
            port.waitForBytes(kWaitSliceMs);
        } else {
            clock.sleepMs(kWaitSliceMs);
        }
        host.processEvents();
        if (timer.expired()) return port.bytesWaiting();
    }
}

bool lineStaysQuiet(SerialPort& port, Host& host, double seconds, Clock& clock) {
    ReplyTimer timer(clock, seconds);
    // Also bounded by the time asked of the port, for a clock that only a test moves.
    double asked = 0;
    for (;;) {
        if (port.bytesWaiting() > 0) return false;
        if (port.lastError() == PortError::Resource) return true;
        const double left = timer.remaining();
        if (left <= 0 || asked >= seconds) return true;
        const int ms = std::max(1, static_cast<int>(std::ceil(left * 1000.0 - 1e-6)));
        port.waitForBytes(ms);
        asked += ms / 1000.0;
        host.processEvents();
        if (port.bytesWaiting() > 0) return false;
        if (timer.expired()) return true;
    }
}

}  // namespace zanto
