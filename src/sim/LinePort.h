#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/SerialPort.h"
#include "sim/Board.h"
#include "sim/Line.h"

namespace zanto::sim {

// A SerialPort to a Board over a simulated full-duplex line with its own virtual clock: bytes
// take their line time in each direction, replies pass an adapter's latency timer, the board's
// receive buffer is bounded. Time moves only while the PC waits or sleeps (clock()), so a
// transfer's seconds come out as a real line would give them, in no real time at all.
class LinePort final : public zanto::SerialPort {
public:
    explicit LinePort(Board& board, LineOptions options = {});

    void setPortNumber(int n) override { m_portNumber = n; }
    bool open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    void setDtr(bool) override {}
    void setRts(bool) override {}

    void discardInput() override;
    void write(const std::vector<std::uint8_t>& bytes) override;
    std::size_t bytesWaiting() override;
    std::vector<std::uint8_t> readAll() override;
    bool waitForBytes(int timeoutMs) override;

    zanto::PortError lastError() const override { return m_error; }
    std::string errorText() const override;
    std::string deviceName() const override { return "line:COM" + std::to_string(m_portNumber); }

    // The PC's clock: line time, moved by waits and sleeps.
    zanto::Clock& clock() { return m_clock; }
    double now() const { return m_now; }
    Line& line() { return m_line; }
    Board& board() { return m_board; }
    // The adapter is pulled: every later operation fails until the port is opened again.
    void vanish();
    std::uint64_t writeCount() const { return m_writes; }

private:
    class TimeClock final : public zanto::Clock {
    public:
        explicit TimeClock(LinePort& port) : m_port(port) {}
        double now() override { return m_port.m_now; }
        void sleepMs(int ms) override { m_port.advanceTo(m_port.m_now + ms / 1000.0); }

    private:
        LinePort& m_port;
    };

    void advanceTo(double t);
    void collect();

    Board& m_board;
    Line m_line;
    TimeClock m_clock{*this};
    double m_now = 0;
    int m_portNumber = 1;
    bool m_open = false;
    zanto::PortError m_error = zanto::PortError::None;
    std::uint64_t m_writes = 0;
    std::vector<std::uint8_t> m_in;
};

}  // namespace zanto::sim
