// zanto-cli probe, the chip checks before writes (--no-check) and exit 3 for a write-protected
// chip, against zanto-board-sim.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

#include "support/BoardSimProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"
#include "support/Images.h"

namespace zanto::test {
namespace {

// Runs zanto-cli against a simulated board whose chip, contents and faults come from command-line
// switches, then checks exit status and printed text. A test puts its image or hex file in the
// fixture's dir, starts the board on COM 1, stops if it did not come up, and only then calls cli.
// The board object stays in scope for the runs that talk to it. Expected statuses are 0 for
// success, 1 for a failed command and 3 for a write-protected chip.
class CliProbe : public CliBoardTest {
protected:
    CliProbe() : CliBoardTest("zanto-cli-probe") {}

    // Raw bytes for the simulator's --image. The path comes back unquoted because it is passed as
    // an argument of its own, not inside a command string.
    std::string imageFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        writeFile(dir / name, std::string(bytes.begin(), bytes.end()));
        return (dir / name).string();
    }
    // Hex text for the command under test. The quotes are part of the result because callers
    // append it to a single argument string.
    std::string hexFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        writeFile(dir / name, hexImage(bytes));
        return "'" + (dir / name).string() + "'";
    }
};

TEST_F(CliProbe, PrintsThePartAmbiguousOrNone) {
    struct Case {
        const char* chip;
        std::size_t size;
        bool random;
        const char* out;
        int status;
    };
    // An ambiguous result still exits 0; only the empty socket exits 1. The blank 93C56 fits two
    // parts, so both names are expected, smaller first.
    const Case cases[] = {
        {"24C16", 2048, true, "24C16\n", 0},
        {"93C66", 512, true, "93C66\n", 0},
        {"93C56", 256, false, "ambiguous: 93C56, 93C66\n", 0},
        {"none", 0, false, "none\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        std::vector<std::string> args = {"--chip", c.chip, "--com", "1"};
        // Size 0 marks the empty socket, which gets no --image. Otherwise chip.bin is rewritten on
        // each pass, before the board that loads it starts.
        if (c.size != 0) {
            args.push_back("--image");
            args.push_back(imageFile("chip.bin", c.random
                                                     ? randomBytes(c.size, 4)
                                                     : std::vector<std::uint8_t>(c.size, 0xFF)));
        }
        BoardSimProcess board(args, dir);
        ASSERT_TRUE(board.ok());
        const CliRun run = cli("--port 1 probe");
        EXPECT_EQ(run.out, c.out) << run.err;
        EXPECT_EQ(run.status, c.status) << run.err;
    }
}

TEST_F(CliProbe, JsonNamesTheCandidates) {
    BoardSimProcess board(
        {"--chip", "24C01", "--com", "1", "--image", imageFile("chip.bin", randomBytes(128, 8))},
        dir);
    ASSERT_TRUE(board.ok());
    // Here the options follow the command name, so this also covers that order.
    const CliRun run = cli("probe --port 1 --json");
    EXPECT_EQ(run.status, 0) << run.err;
    // Text that is not JSON gives an empty object, so the checks below fail instead of crashing.
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(o["command"].toString(), "probe");
    EXPECT_EQ(o["result"].toString(), "ambiguous");
    const QJsonArray parts = o["candidates"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toString(), "24C01");
    EXPECT_EQ(parts[1].toString(), "24C02");
}

// A wrong or missing chip stops a write before anything is written, unless --no-check.
TEST_F(CliProbe, WriteStopsWhenNoChipOfTheFamilyAnswers) {
    const std::string file = hexFile("data.hex", randomBytes(128, 2));
    BoardSimProcess board({"--chip", "24C02", "--com", "1", "--save", (dir / "after.bin").string()},
                          dir);
    ASSERT_TRUE(board.ok());
    const CliRun run = cli("--port 1 --device 93C46 write " + file);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("チップが応答しません (93Cxx)。何も書き込んでいません。"),
              std::string::npos)
        << run.err;
    // A read of the 93C46 with the 24C02 in the socket is a failure, not 128 zero bytes.
    const CliRun read = cli("--port 1 --device 93C46 read '" + (dir / "out.hex").string() + "'");
    EXPECT_EQ(read.status, 1);
    EXPECT_NE(read.err.find("チップが応答しません (93Cxx)。"), std::string::npos) << read.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.hex"));
}

TEST_F(CliProbe, SmallerPartStopsTheWrite) {
    // 2048 bytes fill the 24C16 named on the command line, eight times the 256 of the 24C02 in the
    // socket.
    const std::string file = hexFile("data.hex", randomBytes(2048, 2));
    BoardSimProcess board({"--chip", "24C02", "--com", "1"}, dir);
    ASSERT_TRUE(board.ok());
    // --lang en selects the English message; the other tests here match the Japanese default.
    const CliRun run = cli("--port 1 --device 24C16 --lang en write " + file);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("The chip in the socket is a smaller part than the device chosen."),
              std::string::npos)
        << run.err;
}

// Exit 3 and the text for both protection behaviours, with the checks on; --no-check still
// names the chip that refuses the data bytes.
TEST_F(CliProbe, WriteProtectedChipExitsThree) {
    const std::string file = hexFile("data.hex", randomBytes(256, 6));
    for (const char* protect : {"--write-protect", "--write-protect-ack"}) {
        SCOPED_TRACE(protect);
        BoardSimProcess board({"--chip", "24C02", "--com", "1", protect}, dir);
        ASSERT_TRUE(board.ok());
        const CliRun run = cli("--port 1 --device 24C02 write " + file);
        EXPECT_EQ(run.status, 3) << run.err;
        // 0x0000 is the first address not written, so the refusal was noticed at the very start of
        // the range.
        EXPECT_NE(run.err.find("チップが書き込み禁止です (WP ピン、または保護された領域)。0x0000 "
                               "から先は書き込んでいません。"),
                  std::string::npos)
            << run.err;
    }
    BoardSimProcess board({"--chip", "24C02", "--com", "1", "--write-protect"}, dir);
    ASSERT_TRUE(board.ok());
    EXPECT_EQ(cli("--port 1 --device 24C02 --no-check write " + file).status, 3);
    // Erase takes no file and runs with the checks on, yet must end in the same status as a
    // refused write.
    const CliRun erase = cli("--port 1 --device 24C02 erase");
    EXPECT_EQ(erase.status, 3) << erase.err;
}

// A chip whose writes take without busy time raises no alarm.
TEST_F(CliProbe, BusylessChipWritesNormally) {
    // 128 bytes is the full size of both parts, so one file serves both passes.
    const std::string file = hexFile("data.hex", randomBytes(128, 12));
    for (const char* chip : {"24C01", "93C46"}) {
        SCOPED_TRACE(chip);
        BoardSimProcess board({"--chip", chip, "--com", "1", "--no-busy"}, dir);
        ASSERT_TRUE(board.ok());
        // Without --no-verify the write also reads the range back, so status 0 covers the contents
        // too. The std::string is needed because two C strings cannot be joined with +.
        const CliRun run = cli(std::string("--port 1 --device ") + chip + " write " + file);
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

}  // namespace
}  // namespace zanto::test
