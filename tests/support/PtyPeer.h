#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zanto::test {

// The far end of a pseudo terminal, standing in for a board: the port under test opens the
// slave path, the test reads and writes the master. An optional thread answers each byte.
class PtyPeer {
public:
    PtyPeer() {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) == 0) {
            char name[128] = {};
            if (::ttyname_r(m_slave, name, sizeof name) == 0) m_path = name;
            // Raw line: the port applies its own settings at open, but the master side must not
            // echo or translate while the test writes before that.
            termios t{};
            ::tcgetattr(m_slave, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(m_slave, TCSANOW, &t);
        }
    }
    ~PtyPeer() {
        stop();
        closeMaster();
        if (m_slave >= 0) ::close(m_slave);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return m_master >= 0 && !m_path.empty(); }
    const std::string& path() const { return m_path; }
    int master() const { return m_master; }

    // Drop our own slave descriptor so a hang-up of the master is seen by the port alone.
    void releaseSlave() {
        if (m_slave >= 0) ::close(m_slave);
        m_slave = -1;
    }
    void closeMaster() {
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
    }

    void send(const std::vector<std::uint8_t>& bytes) {
        if (::write(m_master, bytes.data(), bytes.size()) < 0) return;
    }
    // Everything that arrives within `ms` milliseconds of quiet.
    std::vector<std::uint8_t> receive(int ms = 50) {
        std::vector<std::uint8_t> out;
        pollfd p{m_master, POLLIN, 0};
        while (::poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
            std::uint8_t buf[256];
            ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

    // Reads until `count` bytes have come or `ms` have passed: a busy machine may deliver one
    // write in pieces with gaps longer than receive()'s quiet time.
    std::vector<std::uint8_t> receiveAtLeast(std::size_t count, int ms = 3000) {
        std::vector<std::uint8_t> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out.size() < count && std::chrono::steady_clock::now() < end) {
            std::vector<std::uint8_t> more = receive(20);
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }

    // Answers every byte received with respond(byte) on a thread of its own.
    void serve(std::function<std::vector<std::uint8_t>(std::uint8_t)> respond) {
        m_running = true;
        m_thread = std::thread([this, respond] {
            pollfd p{m_master, POLLIN, 0};
            while (m_running) {
                if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
                std::uint8_t buf[256];
                ssize_t n = ::read(m_master, buf, sizeof buf);
                for (ssize_t i = 0; i < n; ++i) {
                    std::vector<std::uint8_t> reply = respond(buf[i]);
                    if (!reply.empty() && ::write(m_master, reply.data(), reply.size()) < 0) return;
                }
            }
        });
    }
    void stop() {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

}  // namespace zanto::test
