/*
 * Runs the board simulator as a child process whose standard output feeds a pipe, and takes the
 * first line read from that pipe as the path of its terminal. The constructor does the whole
 * start-up and the destructor ends the child, so the board lives as long as the object. Check ok()
 * before using path().
 */
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace zanto::test {

// zanto-board-sim as a child process; the first line it prints is its terminal's path.
class BoardSimProcess {
public:
    explicit BoardSimProcess(std::vector<std::string> options) {
        const std::string exe = std::string(ZANTO_BIN_DIR) + "/zanto-board-sim";
        int out[2];
        // Leaving here keeps m_pid at -1 and the path empty, so ok() reports the failure.
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        ::posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{exe};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
        char c;
        pollfd p{m_out, POLLIN, 0};
        // The 5000 ms limit applies to each byte, not to the whole line. End of file also stops
        // the loop when the child dies early, because the parent's write end is already closed.
        while (::poll(&p, 1, 5000) > 0 && ::read(m_out, &c, 1) == 1 && c != '\n')
            m_path += c;
    }
    ~BoardSimProcess() {
        // kill() with -1 would signal every process the user may signal, so a failed spawn must
        // not get here.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }
    BoardSimProcess(const BoardSimProcess&) = delete;
    BoardSimProcess& operator=(const BoardSimProcess&) = delete;

    bool ok() const { return m_pid > 0 && !m_path.empty(); }
    const std::string& path() const { return m_path; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_path;
};

}  // namespace zanto::test
