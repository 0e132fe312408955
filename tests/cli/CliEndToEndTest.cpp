// zanto-cli's chip commands against zanto-board-sim over a pty, as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hexfile/IntelHex.h"
#include "support/BoardSimProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"

namespace zanto {
namespace {

namespace fs = std::filesystem;

using test::BoardSimProcess;
using test::CliRun;
using test::randomBytes;
using test::readFile;

class CliEndToEnd : public test::CliBoardTest {
protected:
    CliEndToEnd() : CliBoardTest("zanto-e2e") {}

    CliRun cli(const std::string& args) {
        m_last = CliBoardTest::cli(args);
        return m_last;
    }
    // The stderr of the last run.
    std::string stderrText() { return m_last.err; }

    CliRun m_last;
};

// A part with two address bytes and 32-byte pages, as the large ones have; the whole 24C256 is
// the slow-labelled test_cli_slow's. The read back is the check here, so the write skips its
// own verify.
TEST_F(CliEndToEnd, WriteThenReadGivesBackTheImageWithEitherFirmware) {
    struct Case {
        std::string fw;
        std::string size;  // --size, empty = whole chip
    };
    for (const Case& c : {Case{"5.00", ""}, Case{"4.10", "1024"}}) {
        SCOPED_TRACE(c.fw);
        BoardSimProcess board({"--chip", "24C32", "--com", "1", "--fw", c.fw}, dir);
        ASSERT_TRUE(board.ok());
        const std::size_t range = c.size.empty() ? 4096 : std::stoul(c.size);
        auto image = randomBytes(4096, 41);
        { std::ofstream(dir / "img.hex", std::ios::binary) << FormatHexText(image); }
        const std::string size = c.size.empty() ? "" : " --size " + c.size;
        CliRun w = cli("--port 1 --device 24C32" + size + " --no-verify write '" +
                       (dir / "img.hex").string() + "'");
        ASSERT_EQ(w.status, 0) << stderrText();
        EXPECT_NE(stderrText().find("書き込み終了。 ("), std::string::npos) << stderrText();

        CliRun r =
            cli("--port 1 --device 24C32" + size + " read '" + (dir / "back.hex").string() + "'");
        ASSERT_EQ(r.status, 0) << stderrText();
        EXPECT_NE(stderrText().find("読み出し終了。 ("), std::string::npos) << stderrText();
        for (std::size_t a = range; a < image.size(); ++a)
            image[a] = 0xFF;
        EXPECT_EQ(readFile(dir / "back.hex"), FormatHexText(image));
        fs::remove(dir / "back.hex");
    }
}

TEST_F(CliEndToEnd, ByteCommandsAndFailures) {
    BoardSimProcess board({"--chip", "24C16", "--com", "1", "--fw", "4.10"}, dir);
    ASSERT_TRUE(board.ok());
    CliRun w = cli("--port 1 --device 24C16 write-byte 0x5A3 0x3C");
    ASSERT_EQ(w.status, 0) << stderrText();
    CliRun r = cli("--port 1 --device 24C16 read-byte 1443");
    ASSERT_EQ(r.status, 0) << stderrText();
    EXPECT_EQ(r.out, "0x3C\n");
    EXPECT_EQ(cli("--port 1 --device 24C16 read-byte 0x5A4").out, "0xFF\n");
    // Decimal with a leading 0 is still decimal (no octal), as the help says.
    ASSERT_EQ(cli("--port 1 --device 24C16 write-byte 010 077").status, 0) << stderrText();
    EXPECT_EQ(cli("--port 1 --device 24C16 read-byte 0xA").out, "0x4D\n");
    EXPECT_EQ(cli("--port 1 --device 24C16 read-byte 08").out, "0xFF\n");

    // Usage errors: no such address, value too large, missing argument.
    EXPECT_EQ(cli("--port 1 --device 24C16 read-byte 0x800").status, 2);
    EXPECT_EQ(cli("--port 1 --device 24C16 write-byte 0 256").status, 2);
    EXPECT_EQ(cli("--port 1 --device 24C16 write-byte 0").status, 2);
    EXPECT_EQ(cli("--port 1 --device 24C16 read-byte -1").status, 2);
    EXPECT_EQ(cli("--port 1 --device 24C16 read-byte 0x").status, 2);
    EXPECT_EQ(cli("--port 1 --device 24C16 read").status, 2);

    // Nothing behind COM2: the read fails and writes no file.
    CliRun none = cli("--port 2 --device 24C16 read '" + (dir / "none.hex").string() + "'");
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(fs::exists(dir / "none.hex"));
    EXPECT_NE(stderrText().find("指定した通信ポートは使用できませんでした。"), std::string::npos)
        << stderrText();

    // A file that cannot be read sends nothing and fails.
    CliRun missing = cli("--port 1 --device 24C16 write '" + (dir / "missing.hex").string() + "'");
    EXPECT_EQ(missing.status, 1);
}

TEST_F(CliEndToEnd, EmptySocketFailsTheReadAndWritesNoFile) {
    BoardSimProcess board({"--chip", "none", "--com", "1", "--fw", "5.00"}, dir);
    ASSERT_TRUE(board.ok());
    CliRun r = cli("--port 1 --device 24C02 read '" + (dir / "out.hex").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(dir / "out.hex"));
    const std::string err = stderrText();
    EXPECT_NE(err.find("24Cxx ACK error"), std::string::npos) << err;
    // The last message is the power-off check's.
    EXPECT_EQ(err.substr(err.rfind("24Cxx")), "24Cxx Power on PortA error\n") << err;
}

}  // namespace
}  // namespace zanto
