// zanto-cli's chip commands against zanto-board-sim over a pty, as a user runs them.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hexfile/IntelHex.h"

namespace zanto {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = ZANTO_BIN_DIR;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What one run of zanto-cli left behind: out holds stdout alone, since stderr goes to a file. The
// status stays -1 when popen fails or the shell does not exit normally, so no exit code can be
// mistaken for it.
struct CliRun {
    int status = -1;
    std::string out;
};

// A simulated board behind a pty, linked as COM1 in a private runtime folder.
class BoardProcess {
public:
    // Forks the simulator with its stdout on a pipe and blocks until it has printed one line. If
    // pipe or fork fails, m_pid stays or becomes -1 and ready() reports it, as a constructor has
    // no return value.
    BoardProcess(const fs::path& runtime, const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            // The argv pointers point into these strings, so the vector must be complete before
            // the pointers are taken; adding a string later could move them.
            std::vector<std::string> all = {(kBin / "zanto-board-sim").string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all)
                argv.push_back(a.data());
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The first line is the pty's path: the board is ready once it is printed.
        char c;
        // Reads byte by byte so that nothing after the newline is consumed. If execv fails, the
        // child exits, its end of the pipe closes, read returns 0 and m_firstLine stays empty.
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            m_firstLine += c;
        // The read end stays open as long as the board lives; with it closed, later output of the
        // simulator would raise SIGPIPE.
        m_out = fds[0];
    }
    // Waits for the process after SIGTERM, so the old board is gone before a test starts the next
    // one on the same COM1 link, and no zombie stays.
    ~BoardProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }
    // Tests must assert this before the first cli() call. It is false when the process was not
    // started and also when it ended without printing a line.
    bool ready() const { return m_pid > 0 && !m_firstLine.empty(); }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_firstLine;
};

class CliEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns from SetUp with dir still empty, which is why TearDown checks it before
        // removing anything.
        if (!fs::exists(kBin / "zanto-cli") || !fs::exists(kBin / "zanto-board-sim"))
            GTEST_SKIP() << "zanto-cli or zanto-board-sim not built";
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/zanto-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs the line through the shell with the same runtime folder as the board, which is how COM1
    // is found. The arguments are pasted in as they are, so callers quote their paths. Each call
    // overwrites stderr.txt, so stderrText() tells of the latest run only.
    CliRun cli(const std::string& args) {
        std::string cmd = "XDG_RUNTIME_DIR='" + dir.string() + "' '" +
                          (kBin / "zanto-cli").string() + "' " + args + " 2>'" +
                          (dir / "stderr.txt").string() + "'";
        CliRun r;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (p == nullptr) return r;
        char buf[256];
        // Reads to the end of the output before pclose, so the command cannot block on a full pipe
        // or lose its reader.
        while (std::fgets(buf, sizeof buf, p))
            r.out += buf;
        int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }
    std::string stderrText() { return readFile(dir / "stderr.txt"); }

    fs::path dir;
};

// The same seed gives the same bytes on every run, so a failure can be repeated.
std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(gen());
    return v;
}

TEST_F(CliEndToEnd, WriteThenReadGivesBackTheImageWithEitherFirmware) {
    struct Case {
        std::string fw;
        std::string size;  // --size, empty = whole chip
    };
    // The whole 24C256 bit by bit takes long over a pty; its range variant is enough here.
    for (const Case& c : {Case{"5.00", ""}, Case{"4.10", "4096"}}) {
        SCOPED_TRACE(c.fw);
        // Declared inside the loop, so the first board is stopped at the end of its pass and the
        // second firmware gets a new one on COM1.
        BoardProcess board(dir, {"--chip", "24C256", "--com", "1", "--fw", c.fw});
        ASSERT_TRUE(board.ready());
        const std::size_t range = c.size.empty() ? 32768 : std::stoul(c.size);
        auto image = randomBytes(32768, 41);
        { std::ofstream(dir / "img.hex", std::ios::binary) << FormatHexText(image); }
        const std::string size = c.size.empty() ? "" : " --size " + c.size;
        CliRun w =
            cli("--port 1 --device 24C256" + size + " write '" + (dir / "img.hex").string() + "'");
        ASSERT_EQ(w.status, 0) << stderrText();
        // The text is matched up to the bracket only, because the seconds that follow vary.
        EXPECT_NE(stderrText().find("書き込み終了。 ("), std::string::npos) << stderrText();

        CliRun r =
            cli("--port 1 --device 24C256" + size + " read '" + (dir / "back.hex").string() + "'");
        ASSERT_EQ(r.status, 0) << stderrText();
        EXPECT_NE(stderrText().find("読み出し終了。 ("), std::string::npos) << stderrText();
        // The file read back covers the whole chip, with 0xFF where nothing was read. With --size
        // 4096, addresses 4096 to 32767 must be 0xFF though the image file held random bytes
        // there; with the whole chip the loop does nothing.
        for (std::size_t a = range; a < image.size(); ++a)
            image[a] = 0xFF;
        EXPECT_EQ(readFile(dir / "back.hex"), FormatHexText(image));
        // Without this, a second read that wrote nothing could be compared with the first pass's
        // file.
        fs::remove(dir / "back.hex");
    }
}

TEST_F(CliEndToEnd, ByteCommandsAndFailures) {
    BoardProcess board(dir, {"--chip", "24C16", "--com", "1", "--fw", "4.10"});
    ASSERT_TRUE(board.ready());
    CliRun w = cli("--port 1 --device 24C16 write-byte 0x5A3 0x3C");
    ASSERT_EQ(w.status, 0) << stderrText();
    // 1443 is 0x5A3 in decimal (5 * 256 + 163), so this reads the byte just written and checks
    // both number notations.
    CliRun r = cli("--port 1 --device 24C16 read-byte 1443");
    ASSERT_EQ(r.status, 0) << stderrText();
    EXPECT_EQ(r.out, "0x3C\n");
    // The neighbouring byte is still erased: the write changed no more than its own address.
    EXPECT_EQ(cli("--port 1 --device 24C16 read-byte 0x5A4").out, "0xFF\n");

    // Usage errors: no such address, value too large, missing argument.
    EXPECT_EQ(cli("--port 1 --device 24C16 read-byte 0x800").status, 2);
    EXPECT_EQ(cli("--port 1 --device 24C16 write-byte 0 256").status, 2);
    EXPECT_EQ(cli("--port 1 --device 24C16 write-byte 0").status, 2);
    EXPECT_EQ(cli("--port 1 --device 24C16 read").status, 2);

    // No board on COM2: the read fails and writes no file.
    CliRun none = cli("--port 2 --device 24C16 read '" + (dir / "none.hex").string() + "'");
    // Status 1, not 2: the command line was right, but the operation failed.
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(fs::exists(dir / "none.hex"));
    EXPECT_NE(stderrText().find("プログラマ接続確認エラー。"), std::string::npos) << stderrText();

    // A file that cannot be read sends nothing and fails.
    CliRun missing = cli("--port 1 --device 24C16 write '" + (dir / "missing.hex").string() + "'");
    EXPECT_EQ(missing.status, 1);
}

TEST_F(CliEndToEnd, EmptySocketFailsTheReadAndWritesNoFile) {
    BoardProcess board(dir, {"--chip", "none", "--com", "1", "--fw", "5.00"});
    ASSERT_TRUE(board.ready());
    CliRun r = cli("--port 1 --device 24C02 read '" + (dir / "out.hex").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(dir / "out.hex"));
    // Both checks below look at this one text. The second takes everything from the last "24Cxx"
    // on, so it also fails if anything follows the power-off message.
    const std::string err = stderrText();
    EXPECT_NE(err.find("24Cxx ACK error"), std::string::npos) << err;
    // The last message is the power-off check's.
    EXPECT_EQ(err.substr(err.rfind("24Cxx")), "24Cxx Power on PortA error\n") << err;
}

}  // namespace
}  // namespace zanto
