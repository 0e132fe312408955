#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace zanto::test {

// zanto-board-sim as a child process. The first line it prints is its terminal's path, and it
// prints it only once the board is served and any "--com N" link is in place: the board is
// ready when path() is known. With `runtimeDir` the child sees it as XDG_RUNTIME_DIR, so its
// COM links land in a folder of the test's own.
class BoardSimProcess {
public:
    explicit BoardSimProcess(std::vector<std::string> options,
                             const std::filesystem::path& runtimeDir = {},
                             const std::string& exe = std::string(ZANTO_BIN_DIR) +
                                                      "/zanto-board-sim") {
        int out[2];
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
        if (::posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
        char c;
        pollfd p{m_out, POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0 && ::read(m_out, &c, 1) == 1 && c != '\n')
            m_path += c;
    }
    ~BoardSimProcess() {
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
