#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Files.h"

namespace zanto::test {

struct CliRun {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

// The built zanto-cli run through the shell, as a user types it: `args` stand as written (the
// caller quotes paths). Output is captured, stderr through a file of its own so parallel runs
// never mix. With `runtimeDir` the program sees it as XDG_RUNTIME_DIR.
inline CliRun runCli(const std::string& args, const std::filesystem::path& runtimeDir = {}) {
    CliRun r;
    std::string errName =
        (std::filesystem::temp_directory_path() / "zanto-cli-err-XXXXXX").string();
    const int errFd = ::mkstemp(errName.data());
    if (errFd < 0) {
        ADD_FAILURE() << "no file for stderr";
        return r;
    }
    ::close(errFd);
    std::string cmd;
    if (!runtimeDir.empty()) cmd = "XDG_RUNTIME_DIR='" + runtimeDir.string() + "' ";
    cmd += "'" + std::string(ZANTO_BIN_DIR) + "/zanto-cli' " + args + " 2>'" + errName + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) {
        ADD_FAILURE() << "cannot run " << cmd;
        ::unlink(errName.c_str());
        return r;
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = readFile(errName);
    ::unlink(errName.c_str());
    return r;
}

// Runs the built zanto-cli against zanto-board-sim boards, with a temporary folder of its own
// that is also their runtime folder (so "--com N" links never meet a user's). Skipped where the
// programs were not built.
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
