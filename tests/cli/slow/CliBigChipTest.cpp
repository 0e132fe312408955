// zanto-cli round trips of a large part over a pty: tens of seconds, so labelled "slow" (run
// with ZANTO_SLOW_TESTS=1 scripts/test, or ctest -L slow).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/BoardSimProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"
#include "support/Images.h"

namespace zanto::test {
namespace {

class CliBigChip : public CliBoardTest {
protected:
    CliBigChip() : CliBoardTest("zanto-cli-big") {}
    std::string path(const std::string& name) const { return "'" + (dir / name).string() + "'"; }
};

// The whole 24C256 with the bus-step firmware; bit by bit with the older one its range variant
// (the whole chip would take minutes).
TEST_F(CliBigChip, WriteThenReadGivesBackThe24C256WithEitherFirmware) {
    struct Case {
        std::string fw;
        std::string size;  // --size, empty = whole chip
    };
    for (const Case& c : {Case{"5.00", ""}, Case{"4.10", "4096"}}) {
        SCOPED_TRACE(c.fw);
        BoardSimProcess board({"--chip", "24C256", "--com", "1", "--fw", c.fw}, dir);
        ASSERT_TRUE(board.ok());
        const std::size_t range = c.size.empty() ? 32768 : std::stoul(c.size);
        auto image = randomBytes(32768, 41);
        writeFile(dir / "img.hex", hexImage(image));
        const std::string size = c.size.empty() ? "" : " --size " + c.size;
        CliRun w = cli("--port 1 --device 24C256" + size + " write " + path("img.hex"));
        ASSERT_EQ(w.status, 0) << w.err;
        EXPECT_NE(w.err.find("書き込み終了。 ("), std::string::npos) << w.err;

        CliRun r = cli("--port 1 --device 24C256" + size + " read " + path("back.hex"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("読み出し終了。 ("), std::string::npos) << r.err;
        for (std::size_t a = range; a < image.size(); ++a)
            image[a] = 0xFF;
        EXPECT_EQ(readFile(dir / "back.hex"), hexImage(image));
        std::filesystem::remove(dir / "back.hex");
    }
}

// A whole 24C256 written (and verified) from a file; then one byte of the chip made different:
// verify names exactly that address.
TEST_F(CliBigChip, VerifyOfA24C256FindsTheOneByteThatDiffers) {
    const auto image = randomBytes(32768, 43);
    writeFile(dir / "img.hex", hexImage(image));
    {
        BoardSimProcess board({"--chip", "24C256", "--com", "1"}, dir);
        ASSERT_TRUE(board.ok());
        CliRun w = cli("--port 1 --device 24C256 write " + path("img.hex"));
        ASSERT_EQ(w.status, 0) << w.err;
        EXPECT_NE(w.err.find("ベリファイ完了。一致しました。"), std::string::npos) << w.err;
    }
    auto chip = image;
    chip[0x5A5A] = static_cast<std::uint8_t>(chip[0x5A5A] ^ 0x10);
    writeFile(dir / "chip.bin", std::string(chip.begin(), chip.end()));
    BoardSimProcess board(
        {"--chip", "24C256", "--com", "1", "--image", (dir / "chip.bin").string()}, dir);
    ASSERT_TRUE(board.ok());
    CliRun v = cli("--port 1 --device 24C256 verify " + path("img.hex"));
    EXPECT_EQ(v.status, 1) << v.err;
    char expected[64];
    std::snprintf(expected, sizeof expected, "ADDRESS FILE CHIP\n0x05A5A %02X %02X\n",
                  image[0x5A5A], chip[0x5A5A]);
    EXPECT_EQ(v.out, expected);
}

}  // namespace
}  // namespace zanto::test
