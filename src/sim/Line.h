#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "sim/Board.h"

namespace zanto::sim {

struct LineOptions {
    // Each byte takes ten bit times at 9600 bit/s, in each direction on its own (full duplex).
    // Off: bytes pass at once (the board's own byte clock then counts time).
    bool pace = true;
    // A USB serial adapter's latency timer: a chunk of reply bytes reaches the PC this long
    // after its first byte reached the adapter; bytes arriving meanwhile travel with it.
    double latencySec = 0;
    // The board's receive buffer: bytes arriving while it is full are lost.
    std::size_t rxBuffer = std::size_t{1} << 20;
    // Each reply starts this late (a slow board).
    double replyDelaySec = 0;
    // The PC's transmit buffer (the OS's, for LinePort): a write returns once no more than this
    // is still waiting to go out.
    std::size_t pcTxBuffer = 4096;
};

// The serial line between the PC and the board on a clock the caller supplies (wall time for
// the pty server, virtual time in process). Deadlines are kept exactly; nothing is rounded to a
// timer's granularity, so the time of a transfer comes out as the line would give it.
//
// The board takes the next byte from its receive buffer only while its transmitter has room
// (a one-byte holding register beside the shift register), as a firmware with a blocking
// transmit does; a long reply therefore lets the buffer fill.
class Line {
public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    // `origin` is the caller's time that counts as the board's time 0.
    Line(Board& board, LineOptions options, double origin = 0);

    const LineOptions& options() const { return m_opt; }
    void setOptions(const LineOptions& o) { m_opt = o; }

    // The PC writes bytes at time t; they follow whatever it is still sending.
    void send(const std::uint8_t* data, std::size_t n, double t);
    void send(const std::vector<std::uint8_t>& bytes, double t) {
        send(bytes.data(), bytes.size(), t);
    }
    // Runs the line up to time t.
    void runTo(double t);
    // The earliest time at which runTo would change something; kNever when nothing is pending.
    double nextEvent() const;
    // When the PC's transmit line is free again.
    double sendDoneAt() const { return m_txFree; }

    // Bytes that have reached the PC, moved out in order.
    void takeDelivered(std::vector<std::uint8_t>& into);
    std::size_t deliveredSize() const { return m_delivered.size(); }
    // Everything still on its way to the PC is lost (the port was closed).
    void dropTowardsPc();

    // The next `n` reply bytes never reach the PC (a fault).
    void loseReplyBytes(std::size_t n) { m_lose += n; }

    std::uint64_t droppedAtBoard() const { return m_dropped; }
    // Most bytes the board's receive buffer held at once.
    std::size_t rxHighWater() const { return m_rxHigh; }

private:
    struct Timed {
        double time;
        std::uint8_t byte;
    };

    double byteTime() const { return m_opt.pace ? Board::kByteTime : 0.0; }
    double consumeTime() const;
    void consume(double t);

    Board& m_board;
    LineOptions m_opt;
    double m_origin;

    std::deque<Timed> m_wire;  // PC to board, by arrival
    std::deque<Timed> m_rx;    // in the board's receive buffer, by arrival
    std::deque<Timed> m_back;  // board to PC, by release at the adapter
    std::vector<std::uint8_t> m_delivered;
    std::vector<std::uint8_t> m_reply;
    double m_txFree = -kNever;
    double m_boardFree = -kNever;
    double m_backFree = -kNever;
    double m_chunkRelease = -kNever;
    std::uint64_t m_dropped = 0;
    std::size_t m_lose = 0;
    std::size_t m_rxHigh = 0;
};

}  // namespace zanto::sim
