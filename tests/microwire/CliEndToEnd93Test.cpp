// zanto-cli's chip commands with 93Cxx devices against zanto-board-sim over a pty.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Rig.h"
#include "hexfile/IntelHex.h"

namespace zanto::test {
namespace {

namespace fs = std::filesystem;

// Starts the board simulator as a child process, runs the command-line tool against it through the
// shell, and checks exit status, output and files. Both programs get the fixture's temporary
// folder as XDG_RUNTIME_DIR, which is how they meet at the same COM1 link; the folder also holds
// the hex files, traces and captured stderr. A BoardProcess has to exist and report ready() before
// cli() can reach a board, and its scope decides how long the simulator lives.
const fs::path kBin = ZANTO_BIN_DIR;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// zanto-board-sim serving COM1 in a private runtime folder; ready once the COM link exists.
class BoardProcess {
public:
    BoardProcess(const fs::path& runtime, std::vector<std::string> args) {
        m_pid = ::fork();
        // Only the child enters this block, and it can't leave it: execv replaces the process, or
        // _exit ends it without running the test program's own cleanup. If fork fails, m_pid stays
        // -1 and the wait below runs out.
        if (m_pid == 0) {
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            std::vector<std::string> all = {(kBin / "zanto-board-sim").string()};
            all.insert(all.end(), args.begin(), args.end());
            // execv needs a null-ended array of mutable pointers. They point into the strings of
            // `all`, which must not change after this.
            std::vector<char*> argv;
            for (auto& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            std::freopen("/dev/null", "w", stdout);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const fs::path link = runtime / "zanto" / "COM1";
        // Waits at most 200 x 25 ms = 5 s. exists() follows symlinks, so a link whose target is
        // gone counts as absent.
        for (int i = 0; i < 200 && !fs::exists(link); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        m_ready = fs::exists(link);
    }
    ~BoardProcess() {
        // The guard matters: kill() with -1 would signal every process the user may signal, and
        // with 0 the whole process group. Waiting for the exit also means the simulator has
        // finished before the next step of the test.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

class CliEndToEnd93 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kBin / "zanto-cli") || !fs::exists(kBin / "zanto-board-sim"))
            GTEST_SKIP() << "zanto-cli or zanto-board-sim not built";
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a literal.
        char tmpl[] = "/tmp/zanto-e2e93-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // TearDown runs even when SetUp skipped or failed, and then dir is still empty.
        if (!dir.empty()) fs::remove_all(dir);
    }

    struct Run {
        // Stays -1 when the shell could not be started or did not exit normally, so it can't be
        // mistaken for a real exit code.
        int status = -1;
        std::string out, err;
    };
    // args goes into the shell command unquoted so that it splits into words; file names in it
    // should come from path(), which adds the quotes. popen captures stdout, while stderr goes to
    // a file that each run overwrites.
    Run cli(const std::string& args) {
        const std::string cmd = "XDG_RUNTIME_DIR='" + dir.string() + "' '" +
                                (kBin / "zanto-cli").string() + "' " + args + " 2>'" +
                                (dir / "stderr.txt").string() + "'";
        Run r;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (p == nullptr) return r;
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            r.out += buf;
        const int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.err = readFile(dir / "stderr.txt");
        return r;
    }
    std::string path(const char* name) const { return "'" + (dir / name).string() + "'"; }

    fs::path dir;
};

TEST_F(CliEndToEnd93, WriteThenReadRoundTripsA93C66AtBothFirmwareGenerations) {
    for (const char* fw : {kPortFirmware, kBusFirmware}) {
        SCOPED_TRACE(fw);
        BoardProcess board(dir, {"--chip", "93C66", "--com", "1", "--fw", fw});
        ASSERT_TRUE(board.ready());
        const auto image = randomImage(512, 66);
        { std::ofstream(dir / "img.hex", std::ios::binary) << FormatHexText(image); }

        Run w = cli("--port 1 --device 93C66 write " + path("img.hex"));
        ASSERT_EQ(w.status, 0) << w.err;
        EXPECT_NE(w.err.find("書き込み終了。 ("), std::string::npos) << w.err;

        Run r = cli("--port 1 --device 93C66 read " + path("back.hex"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("読み出し終了。 ("), std::string::npos) << r.err;
        EXPECT_EQ(readFile(dir / "back.hex"), FormatHexText(image));
        // Without this, the second firmware's pass could compare the file left by the first.
        fs::remove(dir / "back.hex");
    }
}

TEST_F(CliEndToEnd93, ByteCommandsAtNineAddressBits) {
    BoardProcess board(dir, {"--chip", "93C66", "--com", "1", "--fw", kBusFirmware});
    ASSERT_TRUE(board.ready());
    // 0x1A3 is 256 + 163 = 419, so the address needs the ninth bit. The read below names the same
    // cell in decimal, and its neighbour 0x1A2 must still be blank.
    Run w = cli("--port 1 --device 93C66 write-byte 0x1A3 0xC5");
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_NE(w.err.find("Finsh"), std::string::npos) << w.err;
    EXPECT_EQ(cli("--port 1 --device 93C66 read-byte 419").out, "0xC5\n");
    EXPECT_EQ(cli("--port 1 --device 93C66 read-byte 0x1A2").out, "0xFF\n");
    // 0x200 = 512 is the first address past the 512-byte chip.
    EXPECT_EQ(cli("--port 1 --device 93C66 read-byte 0x200").status, 2);
}

TEST_F(CliEndToEnd93, EmptySocketReadsBlankAndDeadPortFails) {
    BoardProcess board(dir, {"--chip", "none", "--com", "1", "--fw", kPortFirmware});
    ASSERT_TRUE(board.ready());
    // Nothing drives DO: every bit reads 0, and nothing on the bus can tell.
    Run r = cli("--port 1 --device 93C46 read-byte 0x5A");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0x00\n");

    Run none = cli("--port 2 --device 93C46 read " + path("none.hex"));
    EXPECT_EQ(none.status, 1);
    // A failed read must not leave an output file behind.
    EXPECT_FALSE(fs::exists(dir / "none.hex"));
    // No device behind COM2 at all: the port cannot be opened.
    EXPECT_NE(none.err.find("指定した通信ポートは使用できませんでした。"), std::string::npos)
        << none.err;
}

// The pins as sigrok's own Microwire and 93xx decoders read them from the board's trace.
TEST_F(CliEndToEnd93, TraceDecodesAsTheInstructionsSent) {
    if (std::system("command -v sigrok-cli >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sigrok-cli not installed";
    for (const char* fw : {kPortFirmware, kBusFirmware}) {
        SCOPED_TRACE(fw);
        const fs::path vcd = dir / (std::string("trace") + fw + ".vcd");
        {
            // The inner scope stops the simulator and waits for its exit before sigrok reads the
            // trace.
            BoardProcess board(
                dir, {"--chip", "93C46", "--com", "1", "--fw", fw, "--vcd", vcd.string()});
            ASSERT_TRUE(board.ready());
            ASSERT_EQ(cli("--port 1 --device 93C46 write-byte 0x5A 0xA5").status, 0);
            ASSERT_EQ(cli("--port 1 --device 93C46 read-byte 0x5A").out, "0xA5\n");
            // 128 bytes is the full 93C46, but --size 16 limits the write to the sixteen cells
            // filled below; the trace must show no write beyond them.
            std::vector<std::uint8_t> image(128, 0xFF);
            for (int a = 0; a < 16; ++a)
                image[static_cast<std::size_t>(a)] = 0x30 + a;
            { std::ofstream(dir / "blk.hex", std::ios::binary) << FormatHexText(image); }
            ASSERT_EQ(cli("--port 1 --device 93C46 --size 16 write " + path("blk.hex")).status, 0);
        }
        // Seven address bits with 8-bit words match the 128 x 8 layout. The pins are those
        // PinFrames watches: PC3, PB4, PB3 and PB2.
        const std::string cmd = "sigrok-cli -I vcd -i '" + vcd.string() +
                                "' -P microwire:cs=PC3:sk=PB4:si=PB3:so=PB2,"
                                "eeprom93xx:addresssize=7:wordsize=8 -A eeprom93xx > '" +
                                (dir / "decoded.txt").string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(dir / "decoded.txt");
        // One write enable precedes the single byte write, and one more covers all sixteen writes
        // of the block.
        std::string expected =
            "eeprom93xx-1: Write enable\n"
            "eeprom93xx-1: Write word\neeprom93xx-1: Address: 0x005a\neeprom93xx-1: Data: 0x00a5\n"
            "eeprom93xx-1: Read word\neeprom93xx-1: Address: 0x005a\neeprom93xx-1: Data: 0x00a5\n"
            "eeprom93xx-1: Write enable\n";
        for (int a = 0; a < 16; ++a) {
            char word[160];
            // For a = 10 this gives address 0x000a and data 0x003a. The text is 82 characters
            // long, well within the buffer.
            std::snprintf(word, sizeof word,
                          "eeprom93xx-1: Write word\neeprom93xx-1: Address: 0x%04x\n"
                          "eeprom93xx-1: Data: 0x%04x\n",
                          a, 0x30 + a);
            expected += word;
        }
        // The whole file is compared, with sigrok's stderr merged in, so an extra instruction or a
        // warning fails the test too.
        EXPECT_EQ(readFile(dir / "decoded.txt"), expected);
    }
}

}  // namespace
}  // namespace zanto::test
