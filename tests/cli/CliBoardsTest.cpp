// zanto-cli against zanto-board-sim boards: verify, erase, blank check, several boards at once,
// JSON results, quiet runs, the window's port mapping and a stop by signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/BoardSimProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"
#include "support/Images.h"

namespace zanto::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        v.push_back(l);
    return v;
}

QJsonObject jsonOf(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    EXPECT_TRUE(doc.isObject()) << text;
    return doc.object();
}

class CliBoards : public CliBoardTest {
protected:
    CliBoards() : CliBoardTest("zanto-cli-boards") {}

    // A file of the test folder, quoted for the shell.
    std::string path(const std::string& name) const { return "'" + (dir / name).string() + "'"; }
    // `bytes` as an Intel HEX file of the test folder; returns its quoted path.
    std::string hexFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        writeFile(dir / name, hexImage(bytes));
        return path(name);
    }
    // `bytes` as a raw chip image for the board's --image.
    std::string imageFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        writeFile(dir / name, std::string(bytes.begin(), bytes.end()));
        return (dir / name).string();
    }
};

// The chip differs from the file in three bytes: verify names exactly those, in address order,
// at both firmware generations; after a write nothing differs.
TEST_F(CliBoards, VerifyFindsExactlyTheBytesThatDiffer) {
    for (const char* fw : {"4.10", "5.00"}) {
        SCOPED_TRACE(fw);
        const auto image = randomBytes(256, 7);
        auto chip = image;
        chip[0x12] = static_cast<std::uint8_t>(~chip[0x12]);
        chip[0x80] = 0x00;
        chip[0xFF] = static_cast<std::uint8_t>(chip[0xFF] ^ 0x01);
        const std::string want = hexFile("want.hex", image);
        BoardSimProcess board(
            {"--chip", "24C02", "--com", "1", "--fw", fw, "--image", imageFile("chip.bin", chip)},
            dir);
        ASSERT_TRUE(board.ok());

        CliRun v = cli("--port 1 --device 24C02 verify " + want);
        EXPECT_EQ(v.status, 1) << v.err;
        char expected[200];
        std::snprintf(expected, sizeof expected,
                      "ADDRESS FILE CHIP\n0x00012 %02X %02X\n0x00080 %02X 00\n0x000FF %02X %02X\n",
                      image[0x12], chip[0x12], image[0x80], image[0xFF], chip[0xFF]);
        EXPECT_EQ(v.out, expected);
        EXPECT_NE(v.err.find("ベリファイエラー。3 バイトが一致しません (最初は 0x000012)。"),
                  std::string::npos)
            << v.err;

        // The same as one JSON object.
        CliRun j = cli("verify " + want + " --json --port=1 --device=24C02 -q");
        EXPECT_EQ(j.status, 1) << j.err;
        const QJsonObject o = jsonOf(j.out);
        EXPECT_EQ(o["command"].toString(), "verify");
        EXPECT_EQ(o["status"].toString(), "failed");
        EXPECT_EQ(o["mismatches"].toInt(), 3);
        EXPECT_EQ(o["bytes"].toInt(), 256);
        EXPECT_EQ(o["device"].toString(), "24C02");

        ASSERT_EQ(cli("--port 1 --device 24C02 --no-verify write " + want).status, 0);
        v = cli("--port 1 --device 24C02 verify " + want);
        EXPECT_EQ(v.status, 0) << v.err;
        EXPECT_EQ(v.out, "");
        EXPECT_NE(v.err.find("ベリファイ完了。一致しました。"), std::string::npos) << v.err;
    }
}

// write reads the chip back unless --no-verify (which may stand before the command) says not
// to; a chip that refuses the write never ends as a success.
TEST_F(CliBoards, WriteVerifiesUnlessToldNotTo) {
    for (const char* fw : {"4.10", "5.00"}) {
        SCOPED_TRACE(fw);
        BoardSimProcess board({"--chip", "93C46", "--com", "1", "--fw", fw}, dir);
        ASSERT_TRUE(board.ok());
        const std::string img = hexFile("img.hex", randomBytes(128, 13));

        CliRun w = cli("--port 1 --device 93C46 write " + img);
        ASSERT_EQ(w.status, 0) << w.err;
        EXPECT_NE(w.err.find("ベリファイ完了。一致しました。"), std::string::npos) << w.err;
        EXPECT_EQ(w.out.rfind("CheckSum:", 0), 0u) << w.out;
        // The closing line keeps the write's own text ahead of the verify's, in either language.
        const std::regex japanese("^書き込み終了。 \\(\\d+sec\\) ベリファイ完了。一致しました。$");
        EXPECT_TRUE(std::regex_match(linesOf(w.err).back(), japanese)) << w.err;
        CliRun en = runProcess(
            {"/bin/sh", "-c", "exec '" + cliPath() + "' --port 1 --device 93C46 write " + img},
            {"XDG_RUNTIME_DIR=" + dir.string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
             "ZANTO_LANG=en"});
        ASSERT_EQ(en.status, 0) << en.err;
        const std::regex english(
            "^Write finished\\. \\(\\d+sec\\) Verify finished\\. The chip matches the buffer\\.$");
        EXPECT_TRUE(std::regex_match(linesOf(en.err).back(), english)) << en.err;

        CliRun j = cli("--no-verify --json --port 1 --device 93C46 write " + img);
        ASSERT_EQ(j.status, 0) << j.err;
        EXPECT_EQ(j.err.find("ベリファイ"), std::string::npos) << j.err;
        const QJsonObject o = jsonOf(j.out);
        EXPECT_FALSE(o["verified"].toBool(true));
        EXPECT_FALSE(o.contains("mismatches"));

        j = cli("--port 1 --device 93C46 write " + img + " --json -q");
        ASSERT_EQ(j.status, 0) << j.err;
        EXPECT_TRUE(jsonOf(j.out)["verified"].toBool(false));
        EXPECT_EQ(jsonOf(j.out)["mismatches"].toInt(-1), 0);
    }
    for (const char* chip : {"24C02", "93C46"}) {
        SCOPED_TRACE(chip);
        BoardSimProcess locked({"--chip", chip, "--com", "2", "--write-protect"}, dir);
        ASSERT_TRUE(locked.ok());
        CliRun w = cli(std::string("--port 2 --device ") + chip + " write " +
                       hexFile("img.hex", randomBytes(128, 14)));
        // Named as write-protected: exit 3.
        EXPECT_EQ(w.status, 3) << w.err;
        EXPECT_EQ(w.out.find("CheckSum:"), std::string::npos) << w.out;
    }
}

// Only the access range counts: a difference beyond --size is not looked at.
TEST_F(CliBoards, VerifyCoversTheAccessRange) {
    const auto image = randomBytes(256, 8);
    auto chip = image;
    chip[0x40] = static_cast<std::uint8_t>(~chip[0x40]);
    const std::string want = hexFile("want.hex", image);
    BoardSimProcess board({"--chip", "24C02", "--com", "1", "--image", imageFile("c.bin", chip)},
                          dir);
    ASSERT_TRUE(board.ok());
    EXPECT_EQ(cli("--port 1 --device 24C02 --size 64 verify " + want).status, 0);
    CliRun v = cli("--port 1 --device 24C02 --size 128 verify " + want);
    EXPECT_EQ(v.status, 1) << v.err;
    // The column names and the one difference.
    EXPECT_EQ(linesOf(v.out).size(), 2u) << v.out;
}

// Verify against a board that does not answer fails as a read does: no differences are claimed.
TEST_F(CliBoards, VerifyOverASilentBoardFailsWithoutAMismatchList) {
    BoardSimProcess board({"--silent", "--com", "1"}, dir);
    ASSERT_TRUE(board.ok());
    CliRun v =
        cli("--port 1 --device 24C02 --json verify " + hexFile("want.hex", randomBytes(256, 9)));
    EXPECT_EQ(v.status, 1);
    const QJsonObject o = jsonOf(v.out);
    EXPECT_EQ(o["status"].toString(), "failed");
    EXPECT_EQ(o["mismatches"].toInt(-1), 0);
}

TEST_F(CliBoards, EraseThenBlankCheckOverTheAccessRange) {
    for (const char* chipName : {"24C02", "93C46"}) {
        SCOPED_TRACE(chipName);
        const std::string device = std::string(" --device ") + chipName;
        const std::size_t size = std::string(chipName) == "24C02" ? 256 : 128;
        BoardSimProcess board({"--chip", chipName, "--com", "1", "--image",
                               imageFile("c.bin", randomBytes(size, 10))},
                              dir);
        ASSERT_TRUE(board.ok());
        CliRun b = cli("--port 1" + device + " blank-check");
        EXPECT_EQ(b.status, 1) << b.err;
        EXPECT_NE(b.err.find("ブランクではありません。"), std::string::npos) << b.err;
        EXPECT_NE(b.err.find("(最初は 0x000000)。"), std::string::npos) << b.err;

        CliRun e = cli("--port 1" + device + " erase --size 64");
        EXPECT_EQ(e.status, 0) << e.err;
        b = cli("--port 1" + device + " blank-check --size 64");
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_NE(b.err.find("ブランクチェック完了。すべて 0xFF です。"), std::string::npos)
            << b.err;
        // Beyond the erased range the old bytes are still there.
        b = cli("--port 1" + device + " blank-check");
        EXPECT_EQ(b.status, 1) << b.err;
        EXPECT_NE(b.err.find("(最初は 0x000040)"), std::string::npos) << b.err;

        ASSERT_EQ(cli("--port 1" + device + " erase").status, 0);
        EXPECT_EQ(cli("--port 1" + device + " blank-check").status, 0);
    }
}

// Three boards from one command, one of them silent: the other two are written in full, each
// port has its line at the end, and the run fails.
TEST_F(CliBoards, SeveralBoardsAtOnceOneSilent) {
    BoardSimProcess one({"--chip", "24C02", "--com", "1", "--fw", "5.00"}, dir);
    BoardSimProcess two({"--chip", "24C02", "--com", "2", "--fw", "4.10"}, dir);
    BoardSimProcess silent({"--silent", "--com", "3"}, dir);
    ASSERT_TRUE(one.ok() && two.ok() && silent.ok());
    const auto image = randomBytes(256, 11);
    const std::string img = hexFile("img.hex", image);

    CliRun w = cli("--port 1,3 --port 2 --device 24C02 write " + img);
    EXPECT_EQ(w.status, 1) << w.err;
    auto lines = linesOf(w.out);
    ASSERT_EQ(lines.size(), 5u) << w.out;
    // Each port's results, then the lines of the end in the order the ports were given.
    EXPECT_EQ(lines[0].rfind("1: CheckSum:", 0), 0u) << w.out;
    EXPECT_EQ(lines[1].rfind("2: CheckSum:", 0), 0u) << w.out;
    const std::string checksum = lines[0].substr(3);
    EXPECT_EQ(lines[1].substr(3), checksum);
    EXPECT_EQ(lines[2].rfind("1 ok " + checksum + " ", 0), 0u) << w.out;
    EXPECT_EQ(lines[3].rfind("3 failed - ", 0), 0u) << w.out;
    EXPECT_EQ(lines[4].rfind("2 ok " + checksum + " ", 0), 0u) << w.out;
    EXPECT_EQ(lines[4].back(), 's');
    // The silent board's texts carry its port.
    EXPECT_NE(w.err.find("3: プログラマ接続確認エラー。【3】"), std::string::npos) << w.err;

    // Both live boards hold the image: read back into a file per port.
    CliRun r = cli("--port 1,2 --device 24C02 read " + path("back-{port}.hex"));
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* port : {"1", "2"})
        EXPECT_EQ(readFile(dir / ("back-" + std::string(port) + ".hex")), hexImage(image)) << port;

    // JSON: one object a port.
    CliRun j = cli("--json --port 3,1 --device 24C02 verify " + img);
    EXPECT_EQ(j.status, 1);
    lines = linesOf(j.out);
    ASSERT_EQ(lines.size(), 2u) << j.out;
    EXPECT_EQ(jsonOf(lines[0])["port"].toString(), "3");
    EXPECT_EQ(jsonOf(lines[0])["status"].toString(), "failed");
    EXPECT_EQ(jsonOf(lines[1])["port"].toString(), "1");
    EXPECT_EQ(jsonOf(lines[1])["status"].toString(), "ok");
    EXPECT_EQ(jsonOf(lines[1])["mismatches"].toInt(-1), 0);

    // Reading several ports into one file would overwrite: refused before any port opens.
    EXPECT_EQ(cli("--port 1,2 --device 24C02 read " + path("one.hex")).status, 2);
    EXPECT_FALSE(fs::exists(dir / "one.hex"));
}

// The results of read with options after the command, as text and as JSON; quiet keeps
// stderr empty on success and shows the texts on failure.
TEST_F(CliBoards, ReadResultsAsTextJsonAndQuietly) {
    const auto chip = randomBytes(256, 12);
    BoardSimProcess board({"--chip", "24C02", "--com", "1", "--image", imageFile("c.bin", chip)},
                          dir);
    ASSERT_TRUE(board.ok());
    CliRun r = cli("read " + path("a.hex") + " --port=1 --device=24C02 --quiet");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(linesOf(r.out).size(), 1u);
    EXPECT_EQ(r.out.rfind("CheckSum:", 0), 0u) << r.out;
    EXPECT_EQ(readFile(dir / "a.hex"), hexImage(chip));

    CliRun j = cli("--port 1 --device 24C02 read --json " + path("b.hex") + " -q");
    ASSERT_EQ(j.status, 0) << j.err;
    const QJsonObject o = jsonOf(j.out);
    EXPECT_EQ(o["command"].toString(), "read");
    EXPECT_EQ(o["port"].toString(), "1");
    EXPECT_EQ(o["status"].toString(), "ok");
    EXPECT_EQ(o["device"].toString(), "24C02");
    EXPECT_EQ(o["bytes"].toInt(), 256);
    EXPECT_EQ("CheckSum:" + o["checksum"].toString().toStdString() + "\n", r.out);
    EXPECT_GT(o["seconds"].toDouble(), 0.0);
    EXPECT_EQ(o["file"].toString().toStdString(), (dir / "b.hex").string());

    // A raw image by its extension, or by --format whatever the name.
    ASSERT_EQ(cli("--port 1 --device 24C02 -q read " + path("c.bin")).status, 0);
    EXPECT_EQ(readFile(dir / "c.bin"), std::string(chip.begin(), chip.end()));
    ASSERT_EQ(cli("--port 1 --device 24C02 -q --format bin read " + path("d.img")).status, 0);
    EXPECT_EQ(readFile(dir / "d.img"), std::string(chip.begin(), chip.end()));
    ASSERT_EQ(cli("--port 1 --device 24C02 -q --fast read " + path("e.hex")).status, 0);
    EXPECT_EQ(readFile(dir / "e.hex"), hexImage(chip));

    BoardSimProcess none({"--chip", "none", "--com", "2"}, dir);
    ASSERT_TRUE(none.ok());
    CliRun f = cli("--port 2 --device 24C02 -q read " + path("f.hex"));
    EXPECT_EQ(f.status, 1);
    EXPECT_NE(f.err.find("24Cxx ACK error"), std::string::npos) << f.err;
    EXPECT_FALSE(fs::exists(dir / "f.hex"));
}

// COM n as the window maps it: the key COMn of [Ports] in the window's settings file, which
// --help names.
TEST_F(CliBoards, ComNumberFollowsTheWindowsPortMapping) {
    BoardSimProcess board({"--chip", "24C02"}, dir);  // no COM link: only its terminal's path
    ASSERT_TRUE(board.ok());
    fs::create_directories(dir / "config" / "zanto");
    writeFile(dir / "config" / "zanto" / "zanto.conf", "[Ports]\nCOM7=" + board.path() + "\n");

    CliRun id = cli("--port 7 identify");
    EXPECT_EQ(id.status, 0) << id.err;
    EXPECT_EQ(id.out, "MOXTEL Ver 5.00\n");
    EXPECT_EQ(id.err, "COM7 : MOXTEL Ver 5.00\n");
    // Another number is not mapped and finds nothing.
    EXPECT_EQ(cli("--port 6 identify").status, 1);

    const std::string help = cli("--help").out;
    EXPECT_NE(help.find((dir / "config" / "zanto" / "zanto.conf").string()), std::string::npos)
        << help;
}

// Ctrl+C (or SIGTERM) during a read on a paced line: the read stops at once, exit status 130,
// no file; with several boards every one stops.
TEST_F(CliBoards, InterruptedReadExitsWith130AndWritesNoFile) {
    BoardSimProcess one({"--chip", "24C256", "--com", "1", "--pace"}, dir);
    BoardSimProcess two({"--chip", "24C256", "--com", "2", "--pace"}, dir);
    ASSERT_TRUE(one.ok() && two.ok());
    struct Case {
        int sig;
        const char* ports;
    } cases[] = {{SIGINT, "1"}, {SIGTERM, "1"}, {SIGINT, "1,2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ports) + (c.sig == SIGINT ? " SIGINT" : " SIGTERM"));
        const fs::path out = dir / "out-{port}.hex";
        ChildProcess p({cliPath(), "--port", c.ports, "--device", "24C256", "read", out.string()},
                       {"XDG_RUNTIME_DIR=" + dir.string()});
        ASSERT_TRUE(p.started());
        // Under way: the read has begun on the line.
        const double start = ChildProcess::now();
        while (p.errSoFar().find("読み出し中") == std::string::npos &&
               ChildProcess::now() - start < 10)
            ::usleep(10000);
        ASSERT_NE(p.errSoFar().find("読み出し中"), std::string::npos) << p.errSoFar();
        ::usleep(300000);
        p.signal(c.sig);
        const double signalled = ChildProcess::now();
        ASSERT_TRUE(p.wait(10)) << "still running 10 s after the signal";
        const double took = ChildProcess::now() - signalled;
        EXPECT_EQ(p.result().status, 130) << p.result().err;
        EXPECT_FALSE(fs::exists(dir / "out-1.hex"));
        EXPECT_FALSE(fs::exists(dir / "out-2.hex"));
        RecordProperty("secondsToStop", std::to_string(took));
        EXPECT_LT(took, 2.0) << "the stop waits for more than the transfer's next safe point";
    }
}

}  // namespace
}  // namespace zanto::test
