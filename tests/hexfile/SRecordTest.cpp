/*
 * Checks that S-record text is written exactly as expected and that loading it fills a device
 * buffer, reports damaged lines and refuses files without usable data. Expected records come from
 * the shared test support or are spelled out, so the writer is not compared with itself. Load
 * tests start from a buffer full of 0x5A: bytes the file does not cover must become 0xFF after a
 * load, while a refused load must leave the 0x5A in place. The last test covers how a path's
 * extension selects the format.
 */
#include "hexfile/SRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HexTestUtil.h"
#include "buffer/DeviceState.h"
#include "hexfile/BinImage.h"

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// MemSize is the power of two of the capacity: 4 gives 16 bytes, 8 gives 256. resetBuffer must
// come before the fill, which only overwrites the bytes already there.
DeviceState deviceOf(int memSize) {
    DeviceState s;
    s.MemSize = memSize;
    s.resetBuffer();
    std::fill(s.DataBuf.begin(), s.DataBuf.end(), 0x5A);  // the old contents must go on a load
    return s;
}

// Splits the text at CR LF and drops the line ends. A last line without its CR LF fails the test
// and is left out of the result.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // Going on would set at to npos + 2, which wraps round to 1, and the loop would start over
        // near the beginning.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(SrecSave, SixteenBytesGiveHeaderOneRecordAndEnd) {
    // The count 0x13 is 2 address bytes, 16 data bytes and the checksum. The checksum is the
    // complement of the sum's low byte: 0x13 plus 0 to 15 (0x78) is 0x8B, which gives 0x74.
    Bytes data(16);
    for (int i = 0; i < 16; ++i)
        data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(linesOf(FormatSrecText(data)),
              (std::vector<std::string>{"S0030000FC", "S1130000000102030405060708090A0B0C0D0E0F74",
                                        "S9030000FC"}));
}

TEST(SrecSave, ShortestAddressThatFitsAndItsEndRecord) {
    // The highest record address decides the type. For 0x10000 bytes it is 0xFFF0, which still
    // fits the two bytes of S1; for 0x20000 it is 0x1FFF0, which needs the three bytes of S2. The
    // end record goes with it, S9 for S1 and S8 for S2, and the longer address changes its count
    // to 4 and its checksum to FB.
    const struct {
        std::size_t size;
        char dataType;
        int addressBytes;
        const char* end;
    } cases[] = {
        {256, '1', 2, "S9030000FC"},
        {0x10000, '1', 2, "S9030000FC"},
        {0x20000, '2', 3, "S804000000FB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const Bytes data = test::randomBytes(c.size, static_cast<unsigned>(c.size));
        const auto lines = linesOf(FormatSrecText(data));
        // One line for each 16 bytes plus header and end: 256 bytes give 18 lines. This is an
        // assertion because the loop below indexes the lines.
        ASSERT_EQ(lines.size(), c.size / 16 + 2);
        EXPECT_EQ(lines.front(), "S0030000FC");
        EXPECT_EQ(lines.back(), c.end);
        // Every data record, built independently, in address order.
        for (std::size_t r = 0; r < c.size / 16; ++r) {
            const std::span<const std::uint8_t> block(data.data() + r * 16, 16);
            ASSERT_EQ(lines[r + 1], test::srecRecord(c.dataType, static_cast<std::uint32_t>(r * 16),
                                                     c.addressBytes, block))
                << r;
        }
    }
}

TEST(SrecLoad, RoundTripOfEverySizeThroughFiles) {
    test::TempDir dir;
    // From 16 bytes to 128 KiB, so the sizes lie on both sides of the change from two to three
    // address bytes.
    for (int memSize = 4; memSize <= 17; ++memSize) {
        SCOPED_TRACE(memSize);
        DeviceState out = deviceOf(memSize);
        out.DataBuf = test::randomBytes(out.DataBuf.size(), 30u + static_cast<unsigned>(memSize));
        const std::string path = (dir.path() / "image.s19").string();
        ASSERT_EQ(FormatForPath(path), ImageFormat::Srec);
        ASSERT_TRUE(SaveImageFile(path, out, ImageFormat::Srec).saved);
        // A second state full of 0x5A, so the comparison can succeed only with data that came
        // through the file.
        DeviceState in = deviceOf(memSize);
        const ImageLoadResult r = LoadImageFile(path, in, ImageFormat::Srec);
        ASSERT_TRUE(r.loaded) << r.message;
        EXPECT_EQ(r.message, kHexOpenDone);
        EXPECT_EQ(r.badLines, 0u);
        EXPECT_EQ(in.DataBuf, out.DataBuf);
        EXPECT_EQ(r.checkSumText, out.CheckSumText());
    }
}

// One input text and what its load must report. bytes lists sample addresses, not the whole
// buffer; firstBadLine counts from 1 and is 0 when no line is bad.
struct LoadCase {
    const char* what;
    std::string text;
    int memSize;
    bool loaded;
    std::vector<std::pair<std::size_t, int>> bytes;  // address, value after the load
    std::size_t bytesBeyond;
    std::size_t badLines;
    std::size_t firstBadLine;
};

TEST(SrecLoad, ReportsAsTheIntelHexLoadDoes) {
    using test::srec;
    const std::string end = srec('9', 0, {}) + "\r\n";
    // The right checksum here is E7, from 05 + 10 + 01 + 02 = 0x18. The last digit is replaced by
    // one that surely differs, giving E0, and the data stay intact.
    std::string badSum = srec('1', 0x10, {1, 2});
    badSum[badSum.size() - 1] = badSum.back() == '0' ? '1' : '0';
    // Index 8 is the first data digit: two characters of type, two of count and four of address
    // come before it. The bad digit counts as 0, so 0xAB loads as 0x0B.
    std::string badDigit = srec('1', 0x20, {0xAB, 0xCD});
    badDigit[8] = 'G';  // the high digit of 0xAB
    // Two cases worth tracing: in 16 bytes, four bytes from 0x0E leave two outside and the S3 byte
    // adds one, so bytesBeyond is 3. S1050001 promises two data bytes at address 1 but has none,
    // so addresses 1 and 2 become 0 and address 3 stays 0xFF.
    const LoadCase cases[] = {
        {"S1, S2, S3 at their addresses",
         srec('0', 0, {'h', 'd', 'r'}) + "\n" + srec('1', 0x0010, {0x11, 0x12}) + "\n" +
             srec('2', 0x000020, {0x21}) + "\n" + srec('3', 0x00000030, {0x31, 0x32, 0x33}) + "\n" +
             end,
         8,
         true,
         {{0x10, 0x11},
          {0x11, 0x12},
          {0x12, 0xFF},
          {0x20, 0x21},
          {0x30, 0x31},
          {0x32, 0x33},
          {0x00, 0xFF}},
         0,
         0,
         0},
        {"lower-case digits, a later record overwrites, records after the end still load",
         "s1 is not a record\r\n" + srec('1', 0, {0xAA}) + "\r\n" + end +
             "S1040000bb40\r\nnot a record\r\n\r\n" + srec('1', 1, {0xCC}),
         4,
         true,
         {{0, 0xBB}, {1, 0xCC}, {2, 0xFF}},
         0,
         0,
         0},
        {"a wrong checksum loads and is reported",
         srec('1', 0, {7}) + "\n" + badSum + "\n",
         8,
         true,
         {{0, 7}, {0x10, 1}, {0x11, 2}},
         0,
         1,
         2},
        {"a bad digit counts 0",
         srec('1', 0, {7}) + "\n" + srec('5', 1, {}) + "\n" + badDigit + "\n",
         8,
         true,
         {{0x20, 0x0B}, {0x21, 0xCD}},
         0,
         1,
         3},
        {"data beyond the buffer is skipped and counted",
         srec('1', 0x0E, {1, 2, 3, 4}) + "\n" + srec('3', 0x01000000, {9}),
         4,
         true,
         {{0x0E, 1}, {0x0F, 2}},
         3,
         0,
         0},
        {"a short line (its missing digits as 0), an S4, a count too small for the address",
         srec('1', 0, {1, 2, 3}) + "\nS1050001\nS4030000FC\nS2030000FC\n",
         4,
         true,
         {{0, 1}, {1, 0}, {2, 0}, {3, 0xFF}},
         0,
         3,
         2},
        {"no data record", srec('0', 0, {'x'}) + "\n" + end, 8, false, {}, 0, 0, 0},
        {"only broken data records", badSum + "\n", 8, false, {}, 0, 1, 1},
        {"an Intel HEX file",
         test::rec(0, 0, {1, 2, 3}) + "\n:00000001FF\n",
         8,
         false,
         {},
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceState s = deviceOf(c.memSize);
        const Bytes before = s.DataBuf;
        const HexLoadResult r = LoadSrecText(c.text, s, "x.s19");
        EXPECT_EQ(r.loaded, c.loaded);
        EXPECT_EQ(r.bytesBeyond, c.bytesBeyond);
        EXPECT_EQ(r.badLines, c.badLines);
        EXPECT_EQ(r.firstBadLine, c.firstBadLine);
        // A refused load must be without effect: the old 0x5A bytes stay, and the message names
        // the file passed in.
        if (!c.loaded) {
            EXPECT_EQ(s.DataBuf, before);
            EXPECT_EQ(r.message, NoSrecRecordsText("x.s19"));
            continue;
        }
        // The message must agree with the counts in the result, so it is built from the expected
        // counts by the same function the report uses.
        EXPECT_EQ(r.message,
                  LoadReportText(s.DataBuf.size(), c.bytesBeyond, c.badLines, c.firstBadLine));
        for (const auto& [address, value] : c.bytes)
            EXPECT_EQ(s.DataBuf[address], value) << std::hex << address;
    }
}

TEST(SrecLoad, UnreadablePathsLeaveTheBufferAlone) {
    test::TempDir dir;
    DeviceState s = deviceOf(8);
    const Bytes before = s.DataBuf;
    // The second path is an existing folder, so opening has to refuse more than missing files.
    for (const std::string& path : {(dir.path() / "missing.s19").string(), dir.path().string()}) {
        const HexLoadResult r = LoadSrecFile(path, s);
        EXPECT_FALSE(r.loaded) << path;
        EXPECT_EQ(r.message, OpenRefusedText(path));
        EXPECT_EQ(s.DataBuf, before);
    }
}

TEST(ImageFormat, SrecordExtensions) {
    // Upper and lower case count the same, and a folder's extension does not matter.
    for (const char* path : {"a.s19", "a.S28", "x/y.s37", "a.srec", "A.MOT", "dir.hex/a.srec"})
        EXPECT_EQ(FormatForPath(path), ImageFormat::Srec) << path;
    // Only the last extension of the file name counts: "a.s19.hex" is not an S-record file, nor is
    // a bare "s19" without a dot.
    for (const char* path : {"a.s19.hex", "s19", "a.s", "a.s20", "dir.s19/a"})
        EXPECT_NE(FormatForPath(path), ImageFormat::Srec) << path;
}

}  // namespace
}  // namespace zanto
