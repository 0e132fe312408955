// zanto-cli's chip commands with 93Cxx devices against zanto-board-sim over a pty.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hexfile/IntelHex.h"
#include "support/BoardSimProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"
#include "support/Images.h"

namespace zanto::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPortFirmware = "4.10";  // port commands only
constexpr const char* kBusFirmware = "5.00";   // with the bus-step commands

class CliEndToEnd93 : public CliBoardTest {
protected:
    CliEndToEnd93() : CliBoardTest("zanto-e2e93") {}

    using Run = CliRun;
    std::string path(const char* name) const { return "'" + (dir / name).string() + "'"; }
};

TEST_F(CliEndToEnd93, WriteThenReadRoundTripsA93C66AtBothFirmwareGenerations) {
    for (const char* fw : {kPortFirmware, kBusFirmware}) {
        SCOPED_TRACE(fw);
        BoardSimProcess board({"--chip", "93C66", "--com", "1", "--fw", fw}, dir);
        ASSERT_TRUE(board.ok());
        const auto image = randomBytes(512, 66);
        { std::ofstream(dir / "img.hex", std::ios::binary) << FormatHexText(image); }

        Run w = cli("--port 1 --device 93C66 --no-verify write " + path("img.hex"));
        ASSERT_EQ(w.status, 0) << w.err;
        EXPECT_NE(w.err.find("書き込み終了。 ("), std::string::npos) << w.err;

        Run r = cli("--port 1 --device 93C66 read " + path("back.hex"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("読み出し終了。 ("), std::string::npos) << r.err;
        EXPECT_EQ(readFile(dir / "back.hex"), FormatHexText(image));
        fs::remove(dir / "back.hex");
    }
}

// A board whose chip drops the writes of one byte once: the write's verify finds and rewrites
// it, and the command still succeeds.
TEST_F(CliEndToEnd93, WriteRewritesAByteTheChipDropped) {
    BoardSimProcess board(
        {"--chip", "93C46", "--com", "1", "--fw", kBusFirmware, "--drop-write", "37"}, dir);
    ASSERT_TRUE(board.ok());
    const auto image = randomBytes(128, 46);
    { std::ofstream(dir / "img.hex", std::ios::binary) << FormatHexText(image); }
    Run w = cli("--port 1 --device 93C46 write " + path("img.hex"));
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_NE(w.err.find("再書き込み 1 バイト"), std::string::npos) << w.err;
    Run r = cli("--port 1 --device 93C46 read " + path("back.hex"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir / "back.hex"), FormatHexText(image));
}

// A chip whose write cycle is slower than the next command takes to arrive: the write waits
// for each byte's ready status and every byte lands.
TEST_F(CliEndToEnd93, SlowChipGetsEveryByte) {
    BoardSimProcess board(
        {"--chip", "93C46", "--com", "1", "--fw", kBusFirmware, "--write-time-scale", "1.7"}, dir);
    ASSERT_TRUE(board.ok());
    const auto image = randomBytes(128, 47);
    { std::ofstream(dir / "slow.hex", std::ios::binary) << FormatHexText(image); }
    Run w = cli("--port 1 --device 93C46 --no-verify write " + path("slow.hex"));
    ASSERT_EQ(w.status, 0) << w.err;
    Run r = cli("--port 1 --device 93C46 read " + path("slow-back.hex"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir / "slow-back.hex"), FormatHexText(image));
}

// The chip differs from the file at two addresses: verify names exactly those (address, file,
// chip) at both firmware generations, and nothing once the file is written.
TEST_F(CliEndToEnd93, VerifyFindsExactlyTheBytesThatDiffer) {
    for (const char* fw : {kPortFirmware, kBusFirmware}) {
        SCOPED_TRACE(fw);
        const auto image = randomBytes(512, 67);
        auto chip = image;
        chip[0x001] = static_cast<std::uint8_t>(~chip[0x001]);
        chip[0x1A3] = static_cast<std::uint8_t>(chip[0x1A3] ^ 0x80);
        writeFile(dir / "chip.bin", std::string(chip.begin(), chip.end()));
        { std::ofstream(dir / "img.hex", std::ios::binary) << FormatHexText(image); }
        BoardSimProcess board(
            {"--chip", "93C66", "--com", "1", "--fw", fw, "--image", (dir / "chip.bin").string()},
            dir);
        ASSERT_TRUE(board.ok());

        Run v = cli("--port 1 --device 93C66 verify " + path("img.hex"));
        EXPECT_EQ(v.status, 1) << v.err;
        char expected[64];
        std::snprintf(expected, sizeof expected,
                      "ADDRESS FILE CHIP\n0x00001 %02X %02X\n0x001A3 %02X %02X\n", image[0x001],
                      chip[0x001], image[0x1A3], chip[0x1A3]);
        EXPECT_EQ(v.out, expected);
        EXPECT_NE(v.err.find("ベリファイエラー。2 バイトが一致しません (最初は 0x000001)。"),
                  std::string::npos)
            << v.err;

        ASSERT_EQ(cli("--port 1 --device 93C66 --no-verify write " + path("img.hex")).status, 0);
        v = cli("--port 1 --device 93C66 verify " + path("img.hex"));
        EXPECT_EQ(v.status, 0) << v.err;
        EXPECT_EQ(v.out, "");
    }
}

TEST_F(CliEndToEnd93, ByteCommandsAtNineAddressBits) {
    BoardSimProcess board({"--chip", "93C66", "--com", "1", "--fw", kBusFirmware}, dir);
    ASSERT_TRUE(board.ok());
    Run w = cli("--port 1 --device 93C66 write-byte 0x1A3 0xC5");
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_NE(w.err.find("Finsh"), std::string::npos) << w.err;
    EXPECT_EQ(cli("--port 1 --device 93C66 read-byte 419").out, "0xC5\n");
    EXPECT_EQ(cli("--port 1 --device 93C66 read-byte 0x1A2").out, "0xFF\n");
    EXPECT_EQ(cli("--port 1 --device 93C66 read-byte 0x200").status, 2);
}

TEST_F(CliEndToEnd93, EmptySocketReadsBlankAndDeadPortFails) {
    BoardSimProcess board({"--chip", "none", "--com", "1", "--fw", kPortFirmware}, dir);
    ASSERT_TRUE(board.ok());
    // Nothing drives DO: every bit reads 0, and nothing on the bus can tell.
    Run r = cli("--port 1 --device 93C46 read-byte 0x5A");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0x00\n");

    Run none = cli("--port 2 --device 93C46 read " + path("none.hex"));
    EXPECT_EQ(none.status, 1);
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
            BoardSimProcess board(
                {"--chip", "93C46", "--com", "1", "--fw", fw, "--vcd", vcd.string()}, dir);
            ASSERT_TRUE(board.ok());
            ASSERT_EQ(cli("--port 1 --device 93C46 write-byte 0x5A 0xA5").status, 0);
            ASSERT_EQ(cli("--port 1 --device 93C46 read-byte 0x5A").out, "0xA5\n");
            std::vector<std::uint8_t> image(128, 0xFF);
            for (int a = 0; a < 16; ++a)
                image[static_cast<std::size_t>(a)] = 0x30 + a;
            { std::ofstream(dir / "blk.hex", std::ios::binary) << FormatHexText(image); }
            ASSERT_EQ(cli("--port 1 --device 93C46 --size 16 write " + path("blk.hex")).status, 0);
        }
        const std::string cmd = "sigrok-cli -I vcd -i '" + vcd.string() +
                                "' -P microwire:cs=PC3:sk=PB4:si=PB3:so=PB2,"
                                "eeprom93xx:addresssize=7:wordsize=8 -A eeprom93xx > '" +
                                (dir / "decoded.txt").string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(dir / "decoded.txt");
        const auto word = [](const char* op, int address, int data) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "eeprom93xx-1: %s word\neeprom93xx-1: Address: 0x%04x\n", op, address);
            std::string out = text;
            if (data >= 0) {
                std::snprintf(text, sizeof text, "eeprom93xx-1: Data: 0x%04x\n", data);
                out += text;
            }
            return out;
        };
        // The presence look ahead of a write or read: a READ of address 0 ended after its dummy 0.
        const std::string look = word("Read", 0, -1);
        std::string expected = look + "eeprom93xx-1: Write enable\n" + word("Write", 0x5A, 0xA5) +
                               word("Read", 0x5A, 0xA5) + "eeprom93xx-1: Write enable\n" + look;
        // The first byte read before and after it is written: a chip that keeps its old byte
        // without a programming cycle is write-protected.
        expected += word("Read", 0, 0xFF) + word("Write", 0, 0x30) + word("Read", 0, 0x30);
        for (int a = 1; a < 16; ++a)
            expected += word("Write", a, 0x30 + a);
        // The write verifies by default: the range read back.
        expected += look;
        for (int a = 0; a < 16; ++a)
            expected += word("Read", a, 0x30 + a);
        EXPECT_EQ(readFile(dir / "decoded.txt"), expected);
    }
}

}  // namespace
}  // namespace zanto::test
