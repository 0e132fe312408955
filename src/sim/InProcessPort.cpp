/*
 * Joins a Board to the SerialPort interface. write() feeds the board, and collect() moves its
 * replies into m_in, or into m_delayed when a delay applies; the reading calls collect first. Held
 * chunks age only in waitForBytes(), which charges its timeout through release(), so a caller that
 * merely polls bytesWaiting() never sees them arrive.
 */
#include "sim/InProcessPort.h"

#include <algorithm>

namespace zanto::sim {

bool InProcessPort::open() {
    // A vanished port still counts as open, so it must be closed before open() can clear
    // m_vanished.
    if (m_open) return true;
    if (m_openError != zanto::PortError::None) {
        m_error = m_openError;
        return false;
    }
    m_open = true;
    m_vanished = false;
    m_error = zanto::PortError::None;
    ++m_openCount;
    // Whatever the board sent while nobody listened is gone.
    m_board.takeOutput();
    m_in.clear();
    m_delayed.clear();
    return true;
}

void InProcessPort::close() {
    m_open = false;
    m_in.clear();
    m_delayed.clear();
}

void InProcessPort::vanish() {
    m_vanished = true;
    m_error = zanto::PortError::Resource;
    m_in.clear();
    m_delayed.clear();
}

void InProcessPort::discardInput() {
    // Collecting first includes undelayed replies still inside the board in what is discarded.
    // Chunks in m_delayed stay and arrive later.
    collect();
    m_in.clear();
}

void InProcessPort::write(const std::vector<std::uint8_t>& bytes) {
    if (!m_open || m_vanished) return;
    ++m_writes;
    m_board.feed(bytes);
    collect();
}

void InProcessPort::collect() {
    if (m_board.outputSize() == 0 && !m_board.hasLate()) return;
    // With no listener the board's queues are emptied all the same, or old replies would turn up
    // later.
    if (!m_open || m_vanished) {
        m_board.takeOutput();
        m_board.takeLate();
        return;
    }
    const int delay = m_board.faults().replyDelayMs;
    if (m_board.outputSize() > 0) {
        if (delay > 0) {
            m_delayed.push_back({m_board.takeOutput(), delay});
        } else {
            m_board.takeOutputInto(m_in);
        }
    }
    // A late byte comes that much after the reply it follows.
    for (const LateByte& l : m_board.takeLate()) {
        // With a reply delay of 20 ms and afterMs of 5, the byte is held for 25 ms.
        if (delay + l.afterMs > 0)
            m_delayed.push_back({{l.byte}, delay + l.afterMs});
        else
            m_in.push_back(l.byte);
    }
}

void InProcessPort::release(int spentMs) {
    for (auto& d : m_delayed)
        d.remainingMs -= spentMs;
    // Each held chunk arrives when its time is up, in the order of their times.
    for (;;) {
        auto due = m_delayed.end();
        for (auto it = m_delayed.begin(); it != m_delayed.end(); ++it) {
            // The strict comparison keeps chunks with equal times in queue order. Times may go
            // negative: after 50 ms, chunks of 10 and 30 stand at -40 and -20, so the 10 goes
            // first.
            if (it->remainingMs <= 0 &&
                (due == m_delayed.end() || it->remainingMs < due->remainingMs))
                due = it;
        }
        if (due == m_delayed.end()) break;
        m_in.insert(m_in.end(), due->bytes.begin(), due->bytes.end());
        m_delayed.erase(due);
    }
}

std::size_t InProcessPort::bytesWaiting() {
    collect();
    return m_open ? m_in.size() : 0;
}

std::vector<std::uint8_t> InProcessPort::readAll() {
    collect();
    if (!m_open) return {};
    std::vector<std::uint8_t> r(m_in.begin(), m_in.end());
    m_in.clear();
    return r;
}

bool InProcessPort::waitForBytes(int timeoutMs) {
    collect();
    if (m_open && !m_in.empty()) return true;
    const int ms = std::max(timeoutMs, 0);
    if (m_waitHook) m_waitHook(ms);
    // The hook may have closed or pulled the port, so its state is tested again. The whole timeout
    // is charged, even if a chunk was due sooner.
    if (m_open && !m_vanished) release(ms);
    return m_open && !m_in.empty();
}

std::size_t InProcessPort::delayedBytes() const {
    std::size_t n = 0;
    for (const auto& d : m_delayed)
        n += d.bytes.size();
    return n;
}

std::string InProcessPort::errorText() const {
    switch (m_error) {
        case zanto::PortError::None:
            return {};
        case zanto::PortError::NotFound:
            return "No such file or directory";
        case zanto::PortError::Permission:
            return "Permission denied";
        case zanto::PortError::Resource:
            return "the port was closed or removed";
        case zanto::PortError::Other:
            break;
    }
    return "Unknown error";
}

std::string InProcessPort::deviceName() const {
    return "sim:COM" + std::to_string(m_portNumber);
}

}  // namespace zanto::sim
