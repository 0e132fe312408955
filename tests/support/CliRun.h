#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Files.h"

extern char** environ;

namespace zanto::test {

struct CliRun {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};
using ProcessResult = CliRun;

inline const std::string& cliPath() {
    static const std::string path = std::string(ZANTO_BIN_DIR) + "/zanto-cli";
    return path;
}

// This process's environment with `set` ("NAME=value") replacing any variable of the same name.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        bool replaced = false;
        for (const std::string& s : set)
            replaced = replaced || std::strncmp(*e, s.c_str(), s.find('=') + 1) == 0;
        if (!replaced) env.emplace_back(*e);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// `strings` as the null-ended array of C strings an exec call takes; valid while they live.
inline std::vector<char*> cStrings(const std::vector<std::string>& strings) {
    std::vector<char*> v;
    for (const std::string& s : strings)
        v.push_back(const_cast<char*>(s.c_str()));
    v.push_back(nullptr);
    return v;
}

// A program (no shell) as a child process, stdin from /dev/null, stdout and stderr each into a
// file of its own so parallel runs never mix. `env` as for environmentWith. The child's own
// settings folder (XDG_CONFIG_HOME) is an empty folder of the run and ZANTO_LANG is empty unless
// `env` names them, so neither a user's settings nor language reach a test.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {})
        : m_tmp("zanto-child") {
        if (!m_tmp.ok() || args.empty()) return;
        // Japanese status texts and no user settings unless the caller says otherwise.
        std::vector<std::string> set;
        for (const std::string& d :
             {"XDG_CONFIG_HOME=" + (m_tmp / "config").string(), std::string("ZANTO_LANG=")}) {
            bool given = false;
            for (const std::string& e : env)
                given = given || e.compare(0, d.find('=') + 1, d, 0, d.find('=') + 1) == 0;
            if (!given) set.push_back(d);
        }
        set.insert(set.end(), env.begin(), env.end());
        std::vector<std::string> envStrings = environmentWith(set);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        const std::string outName = (m_tmp / "out").string();
        const std::string errName = (m_tmp / "err").string();
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outName.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errName.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv = cStrings(args);
        std::vector<char*> envp = cStrings(envStrings);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() {
        if (m_pid > 0 && !m_done) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    void signal(int sig) {
        if (m_pid > 0 && !m_done) ::kill(m_pid, sig);
    }
    // What the child wrote to stderr so far.
    std::string errSoFar() const { return readFile(m_tmp / "err"); }
    // Waits up to `timeoutSeconds` for the exit; false when it is still running.
    bool wait(double timeoutSeconds = 600) {
        if (m_pid <= 0) return false;
        const double end = now() + timeoutSeconds;
        while (!m_done) {
            int st = 0;
            const pid_t r = ::waitpid(m_pid, &st, WNOHANG);
            if (r == m_pid) {
                m_done = true;
                m_result.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                break;
            }
            if (r < 0 || now() > end) return false;
            ::usleep(2000);
        }
        m_result.out = readFile(m_tmp / "out");
        m_result.err = readFile(m_tmp / "err");
        return true;
    }
    const CliRun& result() const { return m_result; }

    static double now() {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }

private:
    TempDir m_tmp;
    pid_t m_pid = -1;
    bool m_done = false;
    CliRun m_result;
};

// Runs a program (no shell) to its end with stdout and stderr captured.
inline CliRun runProcess(const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}) {
    ChildProcess p(args, env);
    if (!p.started()) {
        ADD_FAILURE() << "cannot run " << args.front();
        return {};
    }
    p.wait();
    return p.result();
}

// The built zanto-cli run through the shell, as a user types it: `args` stand as written (the
// caller quotes paths). With `runtimeDir` the program sees it as XDG_RUNTIME_DIR, and
// runtimeDir/config as its settings folder.
inline CliRun runCli(const std::string& args, const std::filesystem::path& runtimeDir = {}) {
    std::vector<std::string> env;
    if (!runtimeDir.empty()) {
        env.push_back("XDG_RUNTIME_DIR=" + runtimeDir.string());
        env.push_back("XDG_CONFIG_HOME=" + (runtimeDir / "config").string());
    }
    return runProcess({"/bin/sh", "-c", "exec '" + cliPath() + "' " + args}, env);
}

// Runs the built zanto-cli against zanto-board-sim boards, with a temporary folder of its own
// that is also their runtime folder (so "--com N" links never meet a user's) and holds the
// program's settings folder (config/). Skipped where the programs were not built.
class CliBoardTest : public ::testing::Test {
protected:
    explicit CliBoardTest(const std::string& prefix) : m_tmp(prefix), dir(m_tmp.path()) {}
    void SetUp() override {
        const std::filesystem::path bin = ZANTO_BIN_DIR;
        if (!std::filesystem::exists(bin / "zanto-cli") ||
            !std::filesystem::exists(bin / "zanto-board-sim"))
            GTEST_SKIP() << "zanto-cli or zanto-board-sim not built";
        ASSERT_TRUE(m_tmp.ok());
    }

    CliRun cli(const std::string& args) { return runCli(args, dir); }

    TempDir m_tmp;
    const std::filesystem::path dir;
};

}  // namespace zanto::test
