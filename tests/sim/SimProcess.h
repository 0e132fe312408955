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

extern char** environ;

namespace zanto::sim::testing {

inline std::string simBinary() {
    return std::string(ZANTO_BIN_DIR) + "/zanto-board-sim";
}

inline double nowSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args) {
        int out[2];
        int err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        posix_spawn_file_actions_addclose(&fa, err[0]);
        std::vector<std::string> all{simBinary()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
        if (m_pid > 0) m_slave = readLine(m_out, 5.0);
    }
    ~SimProcess() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The pty path printed as the first line ("" if the program failed to start).
    const std::string& slave() const { return m_slave; }

    // Sends a signal and waits for the exit; returns the exit status (-1 if it did not exit).
    int stop(int sig = SIGTERM, double timeout = 5.0) {
        if (m_pid <= 0) return -1;
        kill(m_pid, sig);
        return wait(timeout);
    }
    int wait(double timeout = 5.0) {
        const double end = nowSeconds() + timeout;
        while (nowSeconds() < end) {
            int status = 0;
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(5000);
        }
        return -1;
    }
    std::string errText() {
        std::string s;
        char buf[4096];
        for (;;) {
            pollfd p{m_err, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) break;
            const ssize_t n = ::read(m_err, buf, sizeof buf);
            if (n <= 0) break;
            s.append(buf, static_cast<std::size_t>(n));
        }
        return s;
    }

private:
    static std::string readLine(int fd, double timeout) {
        std::string line;
        const double end = nowSeconds() + timeout;
        while (nowSeconds() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char c;
            if (::read(fd, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    pid_t m_pid = -1;
    bool m_exited = false;
    int m_out = -1;
    int m_err = -1;
    std::string m_slave;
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

}  // namespace zanto::sim::testing
