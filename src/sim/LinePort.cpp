/*
 * Drives a simulated serial port on virtual seconds held in m_now. advanceTo moves that time,
 * never backwards, and runs the line along with it; write and waitForBytes call it where the PC
 * would block. Reads go through collect, which brings the line up to m_now and moves delivered
 * bytes into m_in, or discards them while the port is closed or in the Resource error.
 */
#include "sim/LinePort.h"

#include <algorithm>

namespace zanto::sim {

LinePort::LinePort(Board& board, LineOptions options) : m_board(board), m_line(board, options) {}

bool LinePort::open() {
    if (m_open) return true;
    m_open = true;
    m_error = zanto::PortError::None;
    // Whatever the board sent while nobody listened is gone.
    m_line.runTo(m_now);
    m_line.dropTowardsPc();
    m_in.clear();
    return true;
}

void LinePort::close() {
    m_open = false;
    m_in.clear();
}

void LinePort::vanish() {
    m_error = zanto::PortError::Resource;
    m_in.clear();
}

void LinePort::advanceTo(double t) {
    if (t > m_now) m_now = t;
    m_line.runTo(m_now);
}

void LinePort::collect() {
    m_line.runTo(m_now);
    if (!m_open || m_error == zanto::PortError::Resource) {
        m_line.dropTowardsPc();
        return;
    }
    m_line.takeDelivered(m_in);
}

void LinePort::discardInput() {
    collect();
    m_in.clear();
}

void LinePort::write(const std::vector<std::uint8_t>& bytes) {
    if (!m_open || m_error == zanto::PortError::Resource) return;
    ++m_writes;
    m_line.send(bytes, m_now);
    // The write blocks in virtual time until the backlog fits the PC's buffer. With 10000 bytes on
    // an idle line and a 4096-byte buffer, it returns after 5904 byte times.
    const double ahead = static_cast<double>(m_line.options().pcTxBuffer) * Board::kByteTime;
    if (m_line.options().pace && m_line.sendDoneAt() - m_now > ahead)
        advanceTo(m_line.sendDoneAt() - ahead);
}

std::size_t LinePort::bytesWaiting() {
    collect();
    return m_in.size();
}

std::vector<std::uint8_t> LinePort::readAll() {
    collect();
    std::vector<std::uint8_t> r;
    r.swap(m_in);
    return r;
}

bool LinePort::waitForBytes(int timeoutMs) {
    collect();
    if (!m_in.empty()) return true;
    const double deadline = m_now + std::max(timeoutMs, 0) / 1000.0;
    while (m_in.empty()) {
        const double next = m_line.nextEvent();
        // With nothing pending, nextEvent is infinite, so this branch also ends the wait at the
        // deadline.
        if (next > deadline) {
            advanceTo(deadline);
            collect();
            break;
        }
        advanceTo(next);
        collect();
    }
    return !m_in.empty();
}

std::string LinePort::errorText() const {
    switch (m_error) {
        case zanto::PortError::None:
            return {};
        case zanto::PortError::Resource:
            return "the port was closed or removed";
        default:
            return "Unknown error";
    }
}

}  // namespace zanto::sim
