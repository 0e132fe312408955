/*
 * Runs a child program and hands back its exit status with what it wrote to stdout and stderr.
 * runProcess points the child's two output streams at temporary files, waits for it to end, then
 * reads both files through slurp into a ProcessResult. With files instead of pipes the parent has
 * nothing to drain while the child runs.
 */
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace zanto::test {

struct ProcessResult {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs a program (no shell) with stdout and stderr captured in temporary files.
inline ProcessResult runProcess(const std::vector<std::string>& args) {
    char outName[] = "/tmp/zanto-test-outXXXXXX";
    char errName[] = "/tmp/zanto-test-errXXXXXX";
    int outFd = ::mkstemp(outName);
    int errFd = ::mkstemp(errName);
    ProcessResult r;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does no PATH search, so args[0] has to be a path.
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    ::close(errFd);
    // Opened afresh by name: the child's writes moved the offset that outFd and errFd share with
    // it.
    r.out = slurp(outName);
    r.err = slurp(errName);
    ::unlink(outName);
    ::unlink(errName);
    return r;
}

}  // namespace zanto::test
