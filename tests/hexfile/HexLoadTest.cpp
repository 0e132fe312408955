/*
 * Intel HEX text is loaded into a DeviceState and checked byte by byte, along with the counts of
 * surplus bytes and bad lines and the message. A table covers record types, addressing and
 * malformed lines; the other tests cover refusals, line ends, chunked file reading and buffer
 * size. Two rules run through them: one well-formed data record is enough for a load to go ahead,
 * and a refused load leaves the buffer alone. Once a load goes ahead, malformed records store
 * their bytes too and are counted as bad.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "HexTestUtil.h"
#include "buffer/DeviceState.h"
#include "hexfile/IntelHex.h"

namespace zanto {
namespace {

using test::rec;

// The buffer has 2^memSize bytes. Tests that must tell old contents from the 0xFF a load leaves
// behind fill it themselves afterwards.
DeviceState deviceOf(int memSize) {
    DeviceState s;
    s.MemSize = memSize;
    s.resetBuffer();
    return s;
}

// The line end follows the last line as well, so a text without a final one has to be put together
// by hand.
std::string lines(std::initializer_list<std::string> ls, const char* eol = "\r\n") {
    std::string out;
    for (const auto& l : ls)
        out += l + eol;
    return out;
}

// The initialisers below are positional, so the order of these fields matters.
struct LoadCase {
    const char* name;
    int memSize;
    std::string text;
    std::map<std::size_t, int> expected;  // every other byte stays 0xFF
    // Data bytes whose address lies past the end of the buffer; they are counted, not stored.
    std::size_t beyond;
    std::size_t badLines;
    // Counted from 1, blank and skipped lines included; 0 when no line is bad.
    std::size_t firstBadLine;
};

// rec takes type, offset and data and gives a record with a correct checksum; a record that must
// be wrong is written out as a literal. In a correct one the bytes add up to 0 modulo 256:
// 04+00+10+00+A1+B2+C3+D4+02 is 0x300 in the lower-case case. Lines that do not begin with the
// colon, even by one leading blank, are skipped without being counted as bad, and so is a
// well-formed record of unknown type.
std::vector<LoadCase> loadCases() {
    // Linear base 0x0001 is shifted by 16 bits to 0x10000; segment base 0x1000 is multiplied by 16
    // to the same address. In the wrapping case 0x0FFF gives 0xFFF0, so offsets 0xFFFE and 0xFFFF
    // land at 0x1FFEE and 0x1FFEF, and the third byte wraps to offset 0 at 0xFFF0. In the last
    // case the single base byte 01 is taken as 0x0001, so the next record goes to 0x10000 although
    // the line counts as bad.
    return {
        {"one record",
         8,
         lines({rec(0, 0x10, {1, 2, 3}), ":00000001FF"}),
         {{0x10, 1}, {0x11, 2}, {0x12, 3}},
         0,
         0,
         0},
        // The part of the record that fits is stored; the later line inside the buffer too.
        {"record at 0x00F8 into 256 bytes",
         8,
         lines({rec(0, 0xF8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
                rec(0, 0x20, {0x55}), ":00000001FF"}),
         {{0xF8, 0},
          {0xF9, 1},
          {0xFA, 2},
          {0xFB, 3},
          {0xFC, 4},
          {0xFD, 5},
          {0xFE, 6},
          {0xFF, 7},
          {0x20, 0x55}},
         8,
         0,
         0},
        {"record wholly beyond the buffer",
         7,
         lines({rec(0, 0x80, {1, 2}), rec(0, 0, {9})}),
         {{0, 9}},
         2,
         0,
         0},
        // The byte after an odd-length record keeps what an earlier record put there.
        {"odd byte count",
         8,
         lines({rec(0, 0x10, {0x11, 0x22, 0x33, 0x44}), rec(0, 0x10, {0xAA, 0xBB, 0xCC})}),
         {{0x10, 0xAA}, {0x11, 0xBB}, {0x12, 0xCC}, {0x13, 0x44}},
         0,
         0,
         0},
        {"later records overwrite earlier ones",
         8,
         lines({rec(0, 0, {1, 2}), rec(0, 1, {7}), rec(0, 0, {5})}),
         {{0, 5}, {1, 7}},
         0,
         0,
         0},
        {"end record does not end the reading",
         8,
         lines({":00000001FF", rec(0, 0x40, {0x42})}),
         {{0x40, 0x42}},
         0,
         0,
         0},
        {"zero linear base changes nothing",
         8,
         lines({rec(4, 0, {0, 0}), rec(0, 0x30, {0x12})}),
         {{0x30, 0x12}},
         0,
         0,
         0},
        {"zero segment base changes nothing",
         8,
         lines({rec(2, 0, {0, 0}), rec(0, 0x30, {0x12})}),
         {{0x30, 0x12}},
         0,
         0,
         0},
        {"linear base 0x10000 in a 128 KiB device",
         17,
         lines({rec(4, 0, {0, 1}), rec(0, 0x0010, {0xA1, 0xA2})}),
         {{0x10010, 0xA1}, {0x10011, 0xA2}},
         0,
         0,
         0},
        {"linear base back to 0",
         17,
         lines({rec(4, 0, {0, 1}), rec(0, 0, {1}), rec(4, 0, {0, 0}), rec(0, 0, {2})}),
         {{0x10000, 1}, {0, 2}},
         0,
         0,
         0},
        {"segment base 0x1000 reaches 0x10000",
         17,
         lines({rec(2, 0, {0x10, 0x00}), rec(0, 0x0020, {0xB1})}),
         {{0x10020, 0xB1}},
         0,
         0,
         0},
        // A segment address wraps inside its 64 KiB; a plain offset runs on past 0xFFFF.
        {"segment offset wraps",
         17,
         lines({rec(2, 0, {0x0F, 0xFF}), rec(0, 0xFFFE, {1, 2, 3})}),
         {{0x1FFEE, 1}, {0x1FFEF, 2}, {0xFFF0, 3}},
         0,
         0,
         0},
        {"offset past 0xFFFF without address records",
         17,
         lines({rec(0, 0xFFFF, {1, 2})}),
         {{0xFFFF, 1}, {0x10000, 2}},
         0,
         0,
         0},
        {"linear base beyond a 256-byte device",
         8,
         lines({rec(4, 0, {0, 1}), rec(0, 0, {1, 2, 3}), rec(4, 0, {0, 0}), rec(0, 0, {4})}),
         {{0, 4}},
         3,
         0,
         0},
        {"start addresses are skipped",
         8,
         lines({rec(3, 0, {0, 0, 0x38, 0}), rec(5, 0, {0, 0, 0, 0xCD}), rec(0, 0, {6})}),
         {{0, 6}},
         0,
         0,
         0},
        {"lower-case digits",
         8,
         lines({":04001000a1b2c3d402"}),
         {{0x10, 0xA1}, {0x11, 0xB2}, {0x12, 0xC3}, {0x13, 0xD4}},
         0,
         0,
         0},
        {"blank and other lines are skipped",
         8,
         lines({"", "; comment", " :0100000011EE", "garbage", rec(0, 1, {0x22})}),
         {{1, 0x22}},
         0,
         0,
         0},
        {"trailing blanks are fine", 8, lines({rec(0, 2, {0x33}) + "  \t"}), {{2, 0x33}}, 0, 0, 0},
        // Malformed records still load, digits that are missing or not hexadecimal as 0.
        {"wrong checksum loads and is reported",
         8,
         lines({rec(0, 0, {1}), ":0100010099FF", ":0100020077FF"}),
         {{0, 1}, {1, 0x99}, {2, 0x77}},
         0,
         2,
         2},
        {"unknown type is skipped",
         8,
         lines({rec(0x20, 0, {1, 2}), rec(0, 4, {9})}),
         {{4, 9}},
         0,
         0,
         0},
        // With one good data record, malformed ones still load, digits that are missing or not
        // hexadecimal as 0.
        {"non-hex digit counts as 0",
         8,
         lines({"", ":02003000G1x2", rec(0, 0x40, {7}), ":00000001FF"}),
         {{0x30, 0x01}, {0x31, 0x02}, {0x40, 7}},
         0,
         1,
         2},
        {"short line: missing bytes are 0",
         8,
         lines({":0300200011", rec(0, 0x40, {7})}),
         {{0x20, 0x11}, {0x21, 0x00}, {0x22, 0x00}, {0x40, 7}},
         0,
         1,
         1},
        {"short line: a lone last digit is the low digit",
         8,
         lines({":03002000112", rec(0, 0x40, {7})}),
         {{0x20, 0x11}, {0x21, 0x02}, {0x22, 0x00}, {0x40, 7}},
         0,
         1,
         1},
        {"short line: lone digit of the address",
         8,
         lines({":0100F", rec(0, 0x40, {7})}),
         {{0x0F, 0x00}, {0x40, 7}},
         0,
         1,
         1},
        {"mark alone", 8, lines({":", rec(0, 0x40, {7})}), {{0x40, 7}}, 0, 1, 1},
        {"bad end record is counted",
         8,
         lines({rec(0, 0x40, {7}), ":00000001FE"}),
         {{0x40, 7}},
         0,
         1,
         2},
        {"data after the checksum",
         8,
         lines({rec(0, 0, {1}) + "00", rec(0, 0x40, {7})}),
         {{0, 1}, {0x40, 7}},
         0,
         1,
         1},
        {"extended address with a wrong length",
         17,
         lines({":0100000401FA", rec(0, 0, {5})}),
         {{0x10000, 5}},
         0,
         1,
         1},
    };
}

TEST(HexLoad, Cases) {
    for (const auto& c : loadCases()) {
        SCOPED_TRACE(c.name);
        DeviceState s = deviceOf(c.memSize);
        std::fill(s.DataBuf.begin(), s.DataBuf.end(), 0x5A);  // the old contents must go
        const HexLoadResult r = LoadHexText(c.text, s);
        ASSERT_TRUE(r.loaded);
        ASSERT_EQ(s.DataBuf.size(), std::size_t{1} << c.memSize);
        // Mismatches are counted in full but only the first four are printed, so a wrong base in a
        // 128 KiB case does not flood the log.
        std::size_t wrong = 0;
        for (std::size_t a = 0; a < s.DataBuf.size(); ++a) {
            // An address missing from the map must read 0xFF, which also catches bytes stored in
            // the wrong place.
            auto it = c.expected.find(a);
            const int want = it == c.expected.end() ? 0xFF : it->second;
            if (s.DataBuf[a] != want && ++wrong <= 4)
                ADD_FAILURE() << "byte 0x" << std::hex << a << " is 0x" << int{s.DataBuf[a]}
                              << ", expected 0x" << want;
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(r.bytesBeyond, c.beyond);
        EXPECT_EQ(r.badLines, c.badLines);
        EXPECT_EQ(r.firstBadLine, c.firstBadLine);
        // The text in the result has to match what the device computes from the buffer just
        // loaded.
        EXPECT_EQ(r.checkSumText, s.CheckSumText());
        // Only a clean load has the plain message; the wordings with counts are checked in
        // MessagesNameWhatWasWrong.
        if (c.beyond == 0 && c.badLines == 0) {
            EXPECT_EQ(r.message, kHexOpenDone);
        }
    }
}

// Not an image: without one well-formed data record the buffer, and so the grid and the
// checksum, stay as they were.
TEST(HexLoad, NoDataRecordKeepsTheBuffer) {
    // Arbitrary bytes followed by a colon with digits that are not hexadecimal. The string is
    // built from a range, so zero bytes stay in it.
    const std::string binary = [] {
        const auto b = test::randomBytes(600, 5);
        return std::string(b.begin(), b.end()) + ":xyz\n";
    }();
    // The short line :0300200011 also appears in the load cases, where it stores its bytes because
    // a good record stands beside it. Here nothing well-formed carries data, so it must not touch
    // the buffer.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"only the end record", lines({":00000001FF"})},
        {"a text file", "Dear reader,\nthis is no image.\n"},
        {"a binary image", binary},
        {"only other record types",
         lines({rec(4, 0, {0, 0}), rec(0x20, 0, {1, 2}), rec(5, 0, {0, 0, 0, 0})})},
        {"only malformed data records", lines({":0300200011", ":0100000099FF", ":"})},
        {"bad end record", lines({":00000001FE"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceState s = deviceOf(8);
        std::fill(s.DataBuf.begin(), s.DataBuf.end(), 0x5A);
        // Called before CheckSum is copied, so that a change made by the call itself is not
        // mistaken for one made by the refused load.
        s.CheckSumText();
        const std::int32_t sumBefore = s.CheckSum;
        // The third argument is the name that the refusal quotes.
        const HexLoadResult r = LoadHexText(c.text, s, "notes.txt");
        EXPECT_FALSE(r.loaded);
        EXPECT_EQ(r.message, "ファイルに有効な Intel HEX のデータレコードがありません: notes.txt");
        EXPECT_TRUE(r.checkSumText.empty());
        EXPECT_EQ(s.DataBuf, std::vector<std::uint8_t>(256, 0x5A));
        EXPECT_EQ(s.CheckSum, sumBefore);
    }
    // From a file the message names the path.
    test::TempDir dir;
    test::writeFile(dir / "readme.txt", "no records here\n");
    DeviceState s = deviceOf(8);
    const HexLoadResult r = LoadHexFile((dir / "readme.txt").string(), s);
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.message, NoHexRecordsText((dir / "readme.txt").string()));
    // The line above compares with the function that words the message; this one checks that the
    // name really is in it.
    EXPECT_NE(r.message.find("readme.txt"), std::string::npos);
}

TEST(HexLoad, MessagesNameWhatWasWrong) {
    DeviceState s = deviceOf(8);
    // Offset 0xFC plus six bytes runs to 0x101, so four bytes fit and two are beyond.
    EXPECT_EQ(LoadHexText(lines({rec(0, 0xFC, {1, 2, 3, 4, 5, 6})}), s).message,
              "ファイルオープン完了。デバイスの容量 (256 バイト) を超えるデータ 2 "
              "バイトを無視しました。");
    EXPECT_EQ(
        LoadHexText(lines({"", "", ":0100000000FE", ":0100000000FE", rec(0, 0, {1})}), s).message,
        "ファイルオープン完了。チェックサムまたは書式に誤りのある行が 2 行あります (最初は "
        "3 行目)。");
    // Both reports in one message, the surplus first. The record at 0x100 stores nothing in 256
    // bytes, yet as a well-formed data record it is enough for a load.
    EXPECT_EQ(LoadHexText(lines({":0100000000FE", rec(0, 0x100, {1})}), s).message,
              "ファイルオープン完了。デバイスの容量 (256 バイト) を超えるデータ 1 "
              "バイトを無視しました。チェックサムまたは書式に誤りのある行が 1 行あります "
              "(最初は 1 行目)。");
}

TEST(HexLoad, LineEndsAndLineNumbers) {
    // The third line has a wrong checksum: 01+01+FF+00 leaves 1 modulo 256. Its data byte is 0xFF,
    // so address 1 reads 0xFF after the load. The blank second line must still be counted.
    const std::string body[] = {rec(0, 0, {1}), "", ":01000100FF00", rec(0, 2, {3})};
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        // The last line counts whether or not a line end follows it, so both forms give four
        // lines.
        for (bool finalEol : {true, false}) {
            std::string text;
            for (std::size_t i = 0; i < 4; ++i) {
                text += body[i];
                if (i < 3 || finalEol) text += eol;
            }
            DeviceState s = deviceOf(4);
            const HexLoadResult r = LoadHexText(text, s);
            // For a one-character line end, eol[1] is the terminating zero and prints as 0.
            SCOPED_TRACE(testing::Message()
                         << "eol " << int(eol[0]) << int(eol[1]) << " final " << finalEol);
            EXPECT_EQ(r.lines, 4u);
            EXPECT_EQ(r.badLines, 1u);
            EXPECT_EQ(r.firstBadLine, 3u);
            EXPECT_EQ(s.DataBuf[0], 1);
            EXPECT_EQ(s.DataBuf[1], 0xFF);
            EXPECT_EQ(s.DataBuf[2], 3);
        }
    }
    // CR CR is two line ends, LF CR too; only CR LF is one.
    DeviceState s = deviceOf(4);
    EXPECT_EQ(LoadHexText(":00000001FF\r\r:00000001FF\n\r:00000001FF", s).lines, 5u);
}

TEST(HexLoad, FileMatchesTextAcrossReadChunks) {
    // Line ends and records that straddle the reader's 64 KiB chunks.
    test::TempDir dir;
    // A chunk ends after offset 65535. Padding of 65535 puts CR at the end of one chunk and LF at
    // the start of the next; 65534 ends the pair exactly at the boundary, and 65536 puts both in
    // the next chunk. With 65533 the first record's colon is the last byte of the chunk, and with
    // 65520 the record starts at 65522 and is cut in the middle.
    for (std::size_t pad : {65533u, 65534u, 65535u, 65536u, 65520u}) {
        // The padding is one long line without a colon at its start, so it is skipped and adds
        // nothing to badLines.
        std::string text(pad, 'x');
        text += "\r\n";
        // 64 records of four bytes, each byte equal to its own address; with the padding line that
        // makes 65 lines. A lost or shifted record shows up at once in the last loop.
        for (unsigned a = 0; a < 0x100; a += 4)
            text += rec(0, a, {int(a), int(a + 1), int(a + 2), int(a + 3)}) + "\r\n";
        test::writeFile(dir / "pad.hex", text);
        DeviceState fromFile = deviceOf(8), fromText = deviceOf(8);
        const HexLoadResult rf = LoadHexFile((dir / "pad.hex").string(), fromFile);
        const HexLoadResult rt = LoadHexText(text, fromText);
        SCOPED_TRACE(pad);
        ASSERT_TRUE(rf.loaded);
        EXPECT_EQ(rf.lines, 65u);
        EXPECT_EQ(rf.lines, rt.lines);
        EXPECT_EQ(rf.badLines, 0u);
        EXPECT_EQ(fromFile.DataBuf, fromText.DataBuf);
        for (std::size_t a = 0; a < 0x100; ++a)
            ASSERT_EQ(fromFile.DataBuf[a], a);
    }
}

TEST(HexLoad, OverlongRecordIsReportedNotRead) {
    DeviceState s = deviceOf(8);
    // A complete record with 5000 digits after its checksum. Its data byte is still stored and the
    // line counts as bad. The second record is the well-formed one that lets the load go ahead,
    // and it shows that reading resumes at the right place.
    std::string text = rec(0, 0, {1}) + std::string(5000, '0') + "\n" + rec(0, 1, {2});
    const HexLoadResult r = LoadHexText(text, s);
    EXPECT_EQ(r.badLines, 1u);
    EXPECT_EQ(r.firstBadLine, 1u);
    EXPECT_EQ(s.DataBuf[0], 1);
    EXPECT_EQ(s.DataBuf[1], 2);
}

TEST(HexLoad, UnreadableFileLeavesTheBufferAlone) {
    test::TempDir dir;
    // A path that does not exist and a directory.
    for (const auto& path : {dir / "missing.hex", dir.path()}) {
        DeviceState s = deviceOf(8);
        std::fill(s.DataBuf.begin(), s.DataBuf.end(), 0x12);
        const HexLoadResult r = LoadHexFile(path.string(), s);
        EXPECT_FALSE(r.loaded);
        EXPECT_EQ(r.message, kHexOpenFailed);
        // The message is the fixed text, so the system's reason is reported only here.
        EXPECT_FALSE(r.osError.empty());
        EXPECT_EQ(s.DataBuf, std::vector<std::uint8_t>(256, 0x12));
    }
}

TEST(HexLoad, BufferTakesTheDeviceSize) {
    // The load replaces a buffer of another size by one of 2^MemSize bytes.
    DeviceState s;
    // resetBuffer is left out on purpose, so the 4096-byte buffer disagrees with MemSize until the
    // load.
    s.MemSize = 7;
    s.DataBuf.assign(4096, 0);
    const HexLoadResult r = LoadHexText(lines({rec(0, 0, {0})}), s);
    EXPECT_EQ(s.DataBuf.size(), 128u);
    // One byte is 0 and the other 127 are 0xFF: 127 * 255 = 32385 = 0x7E81. Summing the old 4096
    // zero bytes, or a buffer of the wrong size, would give another value.
    EXPECT_EQ(r.checkSumText, "CheckSum:7E81");
}

}  // namespace
}  // namespace zanto
