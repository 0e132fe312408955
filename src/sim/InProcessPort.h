#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/SerialPort.h"
#include "sim/Board.h"

namespace zanto::sim {

// A SerialPort wired straight to a Board in the same process: written bytes go to the board at
// once, its replies wait in the input queue. Nothing here sleeps; waitForBytes() reports the time
// it would have waited to an optional hook so a test's fake clock can move on.
class InProcessPort final : public zanto::SerialPort {
public:
    explicit InProcessPort(Board& board) : m_board(board) {}

    void setPortNumber(int n) override { m_portNumber = n; }
    bool open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    void setDtr(bool on) override { m_dtr = on; }
    void setRts(bool on) override { m_rts = on; }

    void discardInput() override;
    void write(const std::vector<std::uint8_t>& bytes) override;
    std::size_t bytesWaiting() override;
    std::vector<std::uint8_t> readAll() override;
    bool waitForBytes(int timeoutMs) override;

    zanto::PortError lastError() const override { return m_error; }
    std::string errorText() const override;
    std::string deviceName() const override;

    // --- for tests
    Board& board() { return m_board; }
    // Called with the timeout of every waitForBytes() that finds nothing waiting.
    void setWaitHook(std::function<void(int ms)> hook) { m_waitHook = std::move(hook); }
    // Every later open() fails with this error (None: opens work again).
    void setOpenError(zanto::PortError e) { m_openError = e; }
    // The device disappears (USB adapter pulled): the port reports a resource error and takes
    // no more bytes until it is closed and opened again.
    void vanish();
    bool vanished() const { return m_vanished; }

    int portNumber() const { return m_portNumber; }
    bool dtr() const { return m_dtr; }
    bool rts() const { return m_rts; }
    int openCount() const { return m_openCount; }
    std::uint64_t writeCount() const { return m_writes; }
    // Replies still held back by a reply delay.
    std::size_t delayedBytes() const;

private:
    struct Delayed {
        std::vector<std::uint8_t> bytes;
        int remainingMs;
    };

    void collect();
    void release(int spentMs);

    Board& m_board;
    int m_portNumber = 1;
    bool m_open = false;
    bool m_dtr = false;
    bool m_rts = false;
    bool m_vanished = false;
    zanto::PortError m_error = zanto::PortError::None;
    zanto::PortError m_openError = zanto::PortError::None;
    int m_openCount = 0;
    std::uint64_t m_writes = 0;
    std::vector<std::uint8_t> m_in;
    std::deque<Delayed> m_delayed;
    std::function<void(int)> m_waitHook;
};

}  // namespace zanto::sim
