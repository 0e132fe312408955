#pragma once

// Runs zanto-board-sim as a child process and talks to its pty like a PC program would.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "Raw.h"
#include "support/BoardSimProcess.h"

extern char** environ;

namespace zanto::sim::test {

inline std::string simBinary() {
    return std::string(ZANTO_BIN_DIR) + "/zanto-board-sim";
}

inline double nowSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The board as the tests of its program see it: the shared launcher, with its stderr kept.
class SimProcess : public zanto::test::BoardSimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args)
        : BoardSimProcess(args, {}, simBinary(), true) {}

    // The pty path printed as the first line ("" if the program failed to start).
    const std::string& slave() const { return path(); }
};

// The PC end: a raw terminal opened on the pty.
class Terminal {
public:
    explicit Terminal(const std::string& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (m_fd < 0) return;
        termios t{};
        tcgetattr(m_fd, &t);
        cfmakeraw(&t);
        tcsetattr(m_fd, TCSANOW, &t);
        tcflush(m_fd, TCIOFLUSH);
    }
    ~Terminal() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool ok() const { return m_fd >= 0; }
    std::size_t sent = 0;
    void send(const std::string& s) {
        const ssize_t n = ::write(m_fd, s.data(), s.size());
        sent += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // Reads until n bytes came or the time ran out.
    std::string receive(std::size_t n, double timeout = 2.0) {
        std::string r;
        const double end = nowSeconds() + timeout;
        while (r.size() < n && nowSeconds() < end) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            char buf[256];
            const ssize_t k = ::read(m_fd, buf, sizeof buf);
            if (k > 0) r.append(buf, static_cast<std::size_t>(k));
        }
        return r;
    }

private:
    int m_fd = -1;
};

}  // namespace zanto::sim::test
