// zanto-cli round trips of a large part over a pty: tens of seconds, so labelled "slow" (run
// with ZANTO_SLOW_TESTS=1 scripts/test, or ctest -L slow).
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zanto::test
