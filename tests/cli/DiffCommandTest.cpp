// zanto-cli diff, run as the built program, and the chip commands with S-record files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "buffer/ImageDiff.h"
#include "support/BoardSimProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;
using zanto::test::CliRun;

class DiffCommand : public testing::Test {
protected:
    // Writes the file and returns its path in single quotes, ready to be put into the command
    // string for runCli. A path that itself held a single quote would break the quoting.
    std::string file(const std::string& name, const std::string& text) {
        const fs::path p = m_tmp / name;
        zanto::test::writeFile(p, text);
        return "'" + p.string() + "'";
    }
    // The string is built from a range, so zero bytes are kept and the file is exactly as long as
    // `b`.
    std::string bin(const std::string& name, const Bytes& b) {
        return file(name, std::string(b.begin(), b.end()));
    }

    zanto::test::TempDir m_tmp{"zanto-cli-diff"};
};

TEST_F(DiffCommand, EqualImagesInDifferentFormatsExitZero) {
    const Bytes image = zanto::test::randomBytes(4096, 1);
    const std::string a = bin("a.bin", image);
    const std::string b = file("b.hex", zanto::test::hexImage(image));
    // diff exits with 0 for equal images, 1 for different ones and 2 when it cannot compare. Equal
    // images print nothing without --json.
    CliRun r = zanto::test::runCli("diff " + a + " " + b);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    r = zanto::test::runCli("diff " + a + " " + b + " --json");
    EXPECT_EQ(r.status, 0) << r.err;
    // The names are quoted for the shell; the temporary folder needs no JSON escapes.
    auto unquoted = [](const std::string& s) { return s.substr(1, s.size() - 2); };
    // The whole line is compared, so the order of the keys, the spaces and the final line break
    // are fixed too.
    EXPECT_EQ(r.out, "{\"command\": \"diff\", \"a\": \"" + unquoted(a) + "\", \"b\": \"" +
                         unquoted(b) +
                         "\", \"bytesA\": 4096, \"bytesB\": 4096, \"equal\": true, "
                         "\"ranges\": []}\n");
}

TEST_F(DiffCommand, EveryRangeOnItsOwnLineAsComputedDirectly) {
    // The fixed seed gives the same images on each run; adding or removing a draw changes all that
    // follow.
    std::mt19937 rng(5);
    Bytes a = zanto::test::randomBytes(0x20000, 2), b = a;
    for (int k = 0; k < 300; ++k) {
        const std::size_t at = rng() % b.size();
        // The bound is drawn anew on each pass, so a run ends at random after 1 to 9 bytes. The
        // first byte is flipped in any case, and min() keeps the run inside the image.
        for (std::size_t i = at; i < std::min(b.size(), at + 1 + rng() % 9); ++i)
            b[i] = static_cast<std::uint8_t>(~b[i]);
    }
    b.resize(b.size() - 100);  // shorter: the last 100 bytes of A are a range of their own
    std::string want;
    std::size_t ranges = 0;
    for (std::size_t i = 0; i < b.size();) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        // `j` goes to the first equal byte or the end, and the range includes both ends: with
        // bytes 3 and 4 different, `j` stops at 5 and the range is {3, 4}. Byte i is known to
        // differ, so `j` moves at least once and j - 1 cannot fall below i.
        std::size_t j = i;
        while (j < b.size() && a[j] != b[j])
            ++j;
        // Uses the program's own formatter, so this test checks which ranges are found; their
        // spelling is checked against literal text in JsonListsTheRanges.
        want += zanto::DiffRangeText({i, j - 1}) + "\n";
        ++ranges;
        i = j;
    }
    // The tail runs from 0x1FF9C to 0x1FFFF, 100 bytes.
    want += zanto::DiffRangeText({b.size(), a.size() - 1}) + "\n";
    // Runs may overlap or cancel each other, so the number is not exactly 300; this makes sure
    // that enough ranges are left for the test to mean something.
    EXPECT_GT(ranges, 100u);
    const std::string fa = bin("a.bin", a), fb = bin("b.bin", b);
    const CliRun raw = zanto::test::runCli("diff " + fa + " " + fb);
    EXPECT_EQ(raw.status, 1) << raw.err;
    EXPECT_EQ(raw.out, want);
    // The same images as S-records written by srec_cat: by extension, and by --format under
    // names that say nothing.
    for (const auto& [from, to] : {std::pair{fa, "a.txt"}, std::pair{fb, "b.txt"}}) {
        // `from` already carries its quotes from bin(); only the output path is quoted here. The
        // shell finds srec_cat on the PATH, so the test needs it installed.
        const CliRun conv = zanto::test::runProcess(
            {"/bin/sh", "-c",
             "srec_cat " + from + " -binary -o '" + (m_tmp / to).string() + "' -motorola"});
        ASSERT_EQ(conv.status, 0) << conv.err;
    }
    // The same content under a name whose extension marks it as S-records, so that this file needs
    // no --format beside the raw one.
    fs::copy_file(m_tmp / "b.txt", m_tmp / "b.s28");
    const CliRun mixed =
        zanto::test::runCli("diff " + fa + " '" + (m_tmp / "b.s28").string() + "'");
    EXPECT_EQ(mixed.status, 1) << mixed.err;
    EXPECT_EQ(mixed.out, want);
    // --format holds for both files.
    const CliRun srec = zanto::test::runCli("--format srec diff '" + (m_tmp / "a.txt").string() +
                                            "' '" + (m_tmp / "b.txt").string() + "'");
    EXPECT_EQ(srec.status, 1) << srec.err;
    EXPECT_EQ(srec.out, want);
}

// Offsets count from 0: byte 1 differs, bytes 3 and 4 form one range, and byte 6 exists only in B,
// which is a difference as well.
TEST_F(DiffCommand, JsonListsTheRanges) {
    const std::string a = bin("a.bin", Bytes{1, 2, 3, 4, 5, 6});
    const std::string b = bin("b.bin", Bytes{1, 0, 3, 0, 0, 6, 7});
    const CliRun r = zanto::test::runCli("diff --json " + a + " " + b);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(
        r.out.find("\"equal\": false, \"ranges\": [{\"first\": 1, \"last\": 1, \"count\": 1}, "
                   "{\"first\": 3, \"last\": 4, \"count\": 2}, "
                   "{\"first\": 6, \"last\": 6, \"count\": 1}]}"),
        std::string::npos)
        << r.out;
    const CliRun text = zanto::test::runCli("diff " + a + " " + b);
    // A single byte is shown as its address alone; a longer range has both ends and its length in
    // decimal.
    EXPECT_EQ(text.out, "0x000001\n0x000003-0x000004 2\n0x000006\n");
}

TEST_F(DiffCommand, WithADeviceBothFillItsBuffer) {
    // One byte set at 0x10 against an empty HEX image: in a 24C02's buffer only 0x10 differs.
    const std::string a = file("a.hex", ":0100100000EF\r\n:00000001FF\r\n");
    // This record puts FF at address 0, the same value that an unwritten byte has in the buffer,
    // so it makes no difference to A.
    const std::string b = file("b.hex", ":01000000FF00\r\n:00000001FF\r\n");
    const CliRun r = zanto::test::runCli("--device 24C02 diff " + a + " " + b);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "0x000010\n");
    // Without one each image is as long as its data: 0x11 bytes against 1.
    const CliRun free = zanto::test::runCli("diff " + a + " " + b);
    // A's gap below 0x10 is filled with FF, so byte 0 matches. B ends there, which leaves bytes 1
    // to 0x10 of A, 16 in all.
    EXPECT_EQ(free.out, "0x000001-0x000010 16\n");
}

TEST_F(DiffCommand, FilesThatCannotBeComparedExitTwo) {
    const std::string good = bin("a.bin", Bytes{1});
    // The last case has an extended address record that moves its single byte to 0x01000000, 16
    // MiB up. Its `says` is empty and matches any message, so only the exit status and the empty
    // stdout are checked for it.
    const struct {
        std::string other;
        const char* says;
    } cases[] = {
        {"'" + (m_tmp / "missing.bin").string() + "'", "missing.bin"},
        {file("text.hex", "hello\n"), "Intel HEX"},
        {file("empty.bin", ""), "empty.bin"},
        {file("big.hex", ":020000040100F9\r\n:0100000001FE\r\n"), ""},
    };
    for (const auto& c : cases) {
        const CliRun r = zanto::test::runCli("--lang en diff " + good + " " + c.other);
        EXPECT_EQ(r.status, 2) << c.other << "\n" << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // A missing second file gives the same status as a file that cannot be read.
    const CliRun one = zanto::test::runCli("diff " + good);
    EXPECT_EQ(one.status, 2);
    EXPECT_NE(one.err.find("B is required"), std::string::npos) << one.err;
}

}  // namespace

namespace zanto::test {
namespace {

class SrecOnTheBoard : public CliBoardTest {
protected:
    SrecOnTheBoard() : CliBoardTest("zanto-cli-srec") {}
    std::string path(const std::string& name) const { return "'" + (dir / name).string() + "'"; }
};

// write, read, verify and checksum take S-records by the file's extension and by --format srec,
// and diff compares what they wrote.
TEST_F(SrecOnTheBoard, WriteReadVerifyChecksumByExtensionAndFormat) {
    // 256 bytes fill a 24C02 completely, so no part of the chip is left out of the comparisons.
    const auto image = randomBytes(256, 33);
    writeFile(dir / "image.bin", std::string(image.begin(), image.end()));
    // The board runs until the end of the test, and its chip keeps its contents from one command
    // to the next; the steps below build on each other.
    BoardSimProcess board({"--chip", "24C02", "--com", "1"}, dir);
    ASSERT_TRUE(board.ok());
    const CliRun conv = runProcess(
        {"/bin/sh", "-c",
         "srec_cat " + path("image.bin") + " -binary -o " + path("in.s19") + " -motorola"});
    ASSERT_EQ(conv.status, 0) << conv.err;
    CliRun r = cli("--port 1 --device 24C02 -q write " + path("in.s19"));
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli("--port 1 --device 24C02 -q verify " + path("in.s19"));
    EXPECT_EQ(r.status, 0) << r.err;
    r = cli("--port 1 --device 24C02 -q read " + path("out.s28"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Our own S-records of the chip: srec_cat reads them back into the image.
    const CliRun back = runProcess(
        {"/bin/sh", "-c",
         "srec_cat " + path("out.s28") + " -motorola -o " + path("back.bin") + " -binary"});
    ASSERT_EQ(back.status, 0) << back.err;
    const std::string got = readFile(dir / "back.bin");
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.end()), image);
    r = cli("--port 1 --device 24C02 -q --format srec read " + path("out.img"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Both ways of choosing S-records must write the same bytes, although .img says nothing about
    // the format.
    EXPECT_EQ(readFile(dir / "out.img"), readFile(dir / "out.s28"));
    EXPECT_EQ(cli("diff " + path("in.s19") + " " + path("out.s28")).status, 0);
    EXPECT_EQ(cli("--format srec diff " + path("out.img") + " " + path("out.s28")).status, 0);
    // A file with no data record, and one with a broken record, change nothing on the chip.
    writeFile(dir / "empty.s19", "S0030000FC\r\nS9030000FC\r\n");
    std::string broken = srecRecord('1', 0, 2, std::vector<std::uint8_t>(16, 0));
    // Flips the lowest bit of the last checksum digit. The record's count 0x13 and its zeros give
    // the checksum EC, which becomes EB: still a hex digit, but the wrong sum.
    broken[broken.size() - 1] ^= 1;
    writeFile(dir / "broken.s19", broken + "\r\n");
    for (const char* name : {"empty.s19", "broken.s19"}) {
        SCOPED_TRACE(name);
        r = cli("--port 1 --device 24C02 -q write " + path(name));
        EXPECT_EQ(r.status, 1) << r.err;
        // The broken record holds 16 zeros, so had it been written over the random image, this
        // verify would report it.
        EXPECT_EQ(cli("--port 1 --device 24C02 -q verify " + path("in.s19")).status, 0)
            << "the chip still holds the image";
    }
    // Works on the file alone, so no port is given.
    const CliRun sumSrec = cli("--device 24C02 -q checksum " + path("out.s28"));
    const CliRun sumBin = cli("--device 24C02 -q checksum " + path("image.bin"));
    EXPECT_EQ(sumSrec.status, 0) << sumSrec.err;
    EXPECT_EQ(sumSrec.out, sumBin.out);
}

}  // namespace
}  // namespace zanto::test
