#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace zanto::test {

// zanto-board-sim as a child process, the one launcher of the tests. The first line it prints is
// its terminal's path, and it prints it only once the board is served and any "--com N" link is
// in place: the board is ready when path() is known. With `runtimeDir` the child sees it as
// XDG_RUNTIME_DIR, so its COM links land in a folder of the test's own. With `captureStderr`
// what it prints on stderr is kept for errText(); otherwise it goes to the test's own stderr.
class BoardSimProcess {
public:
    explicit BoardSimProcess(std::vector<std::string> options,
                             const std::filesystem::path& runtimeDir = {},
                             const std::string& exe = std::string(ZANTO_BIN_DIR) +
                                                      "/zanto-board-sim",
                             bool captureStderr = false) {
        int out[2];
        int err[2] = {-1, -1};
        // Close-on-exec, so no other child (another board) holds these pipes open.
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        if (captureStderr && ::pipe2(err, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            return;
        }
        std::vector<std::string> args{exe};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (runtimeDir.empty() || std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
                env.emplace_back(*e);
        }
        if (!runtimeDir.empty()) env.push_back("XDG_RUNTIME_DIR=" + runtimeDir.string());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls from here to exec. A test program that dies must not
            // leave its board running: the board gets SIGTERM when the thread that started it
            // ends (the tests start boards on their main thread).
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(out[1], STDOUT_FILENO);
            if (captureStderr) ::dup2(err[1], STDERR_FILENO);
            ::execve(exe.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
        if (captureStderr) {
            ::close(err[1]);
            m_err = err[0];
        }
        char c;
        pollfd p{m_out, POLLIN, 0};
        while (m_pid > 0 && ::poll(&p, 1, 5000) > 0 && ::read(m_out, &c, 1) == 1 && c != '\n')
            m_path += c;
    }
    ~BoardSimProcess() {
        // SIGTERM lets the board save what --save and --stats ask for; one that does not end
        // within the time is killed.
        if (m_pid > 0 && !m_exited && stop(SIGTERM, 5.0) < 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }
    BoardSimProcess(const BoardSimProcess&) = delete;
    BoardSimProcess& operator=(const BoardSimProcess&) = delete;

    bool ok() const { return m_pid > 0 && !m_path.empty(); }
    // The terminal's path: the first line printed ("" when the program ended before it).
    const std::string& path() const { return m_path; }

    // Sends `sig` and waits for the end; the exit status as wait() gives it.
    int stop(int sig = SIGTERM, double timeoutSeconds = 5.0) {
        if (m_pid <= 0) return -1;
        if (!m_exited) ::kill(m_pid, sig);
        return wait(timeoutSeconds);
    }
    // Waits for the end: the exit status, 128 + the signal that ended it, or -1 when it is still
    // running after `timeoutSeconds`.
    int wait(double timeoutSeconds = 5.0) {
        if (m_pid <= 0) return -1;
        const double end = now() + timeoutSeconds;
        while (!m_exited) {
            int status = 0;
            const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_exited = true;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (r < 0 || now() > end) return -1;
            ::usleep(5000);
        }
        return m_status;
    }
    // What the board printed on stderr so far (with captureStderr), waiting up to 200 ms for
    // more at a time.
    std::string errText() {
        std::string s;
        char buf[4096];
        for (;;) {
            pollfd p{m_err, POLLIN, 0};
            if (m_err < 0 || ::poll(&p, 1, 200) <= 0) break;
            const ssize_t n = ::read(m_err, buf, sizeof buf);
            if (n <= 0) break;
            s.append(buf, static_cast<std::size_t>(n));
        }
        return s;
    }

private:
    static double now() {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }

    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_path;
};

}  // namespace zanto::test
