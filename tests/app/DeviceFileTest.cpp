/*
 * Follows device-file bytes on their way into a DeviceTable, and from a chosen row into a
 * DeviceState. A table of small inputs goes through ParseDeviceFile and is compared by way of
 * rowsOf, while SplitEntryLine and ExpandTabs are also tested on their own. Later tests go to the
 * limits on rows, tokens and file size, feed in random bytes, and load files from disk to see what
 * is cut, counted or refused. The input bytes are read as CP932, whereas the resulting texts are
 * UTF-8.
 */
#include "app/DeviceFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "buffer/DeviceGeometry.h"
#include "support/Files.h"

namespace zanto {
namespace {

using Fields = std::vector<std::string>;

// The leading fields of every row; checks that the fields after them are empty.
std::vector<Fields> rowsOf(const DeviceTable& t) {
    std::vector<Fields> rows;
    for (const DeviceEntry& r : t.DevTable) {
        // Trimming starts from the last field, so an empty field between two filled ones stays in
        // the result and shows up in the comparison.
        std::size_t n = DeviceEntry::kFields;
        while (n > 0 && r.field(n - 1).empty())
            --n;
        Fields fields;
        for (std::size_t i = 0; i < n; ++i)
            fields.push_back(r.field(i));
        rows.push_back(std::move(fields));
    }
    return rows;
}

// The top bits of a lead byte give the length: 0xE3 (1110 0011) asks for two continuation bytes. A
// stray continuation byte such as 0x80 gets length 0 and fails, as does a sequence cut short by
// the end of the string. An empty string passes.
bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

struct ParseCase {
    const char* name;
    std::string bytes;
    std::string version;
    std::vector<Fields> rows;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. A failing case is then reported by name and sizes, not by its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name << ": " << c.bytes.size() << " bytes, " << c.rows.size() << " entries";
}

class ParseDeviceFileTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDeviceFileTest, ReadsItemsAndEntries) {
    const ParseCase& c = GetParam();
    DeviceTable t = ParseDeviceFile(c.bytes);
    EXPECT_EQ(t.IniVersion, c.version);
    EXPECT_EQ(rowsOf(t), c.rows);
    EXPECT_EQ(t.entryCount(), static_cast<int>(c.rows.size()));
}

// Each name becomes part of a test name, so it must be unique and hold only letters, digits or
// underscores. In InvalidCp932BecomesReplacement 0x81 cannot take the blank as its trail byte: it
// becomes U+FFFD alone and the blank still separates, which gives A with U+FFFD, then B. Likewise
// the CR after 0x82 still ends its line. That literal is split because \x20B would be read as one
// escape.
const ParseCase kParseCases[] = {
    {"Empty", "", "", {}},
    {"VersionNeverAnEntry", "Ver 1.0 24C01 (1K) 2 7 8\r\n", "Ver 1.0 24C01 (1K) 2 7 8", {}},
    {"VersionWithSemicolonStillVersion", "; Ver 2.0\r\n", "; Ver 2.0", {}},
    {"LastVersionWins",
     "Ver 1\r\nA 1\r\n; comment Ver 2 here\r\n",
     "; comment Ver 2 here",
     {{"A", "1"}}},
    {"VersionIsCaseSensitive", "ver 1\r\nVER 2\r\n", "", {{"ver", "1"}, {"VER", "2"}}},
    {"VersionTrimmedAndTabsExpanded", "  Ver\t1  \r\n", "Ver        1", {}},
    {"CommaSplitsIntoTwoEntries", "A,B\r\n", "", {{"A"}, {"B"}}},
    {"SemicolonAnywhereSkips", "A 1 2 7 ;\r\n;x\r\nB 1 ;2\r\nC\r\n", "", {{"C"}}},
    {"BlankAndBlankOnlyLinesSkipped", "\r\n   \r\n\t\r\nA\r\n\r\n", "", {{"A"}}},
    {"FiveTokensFillFieldsZeroToFour", "A B 2 7 8\r\n", "", {{"A", "B", "2", "7", "8"}}},
    {"EqualsSignOwnToken", "A=B  C\r\n", "", {{"A", "=", "B", "C"}}},
    {"TabsSeparateAfterExpansion", "A\t(1K)\t2\r\n", "", {{"A", "(1K)", "2"}}},
    {"QuotedItemKeepsCommas", "\"A,B C\"\r\n", "", {{"A,B", "C"}}},
    {"LeadingBlanksBeforeQuoteSkipped", "   \"X Y\"\r\n", "", {{"X", "Y"}}},
    {"TextAfterClosingQuoteDropped", "\"A\" 1 2,B\r\n", "", {{"A"}, {"B"}}},
    {"UnterminatedQuoteEndsAtLineEnd", "\"A 1\r\nB 2\r\n", "", {{"A", "1"}, {"B", "2"}}},
    {"QuotedVersion", "\"Ver 1, 2\"\r\n", "Ver 1, 2", {}},
    {"LfOnlyLikeCrLf", "Ver 1\nA 1 2\n\nB 3\n", "Ver 1", {{"A", "1", "2"}, {"B", "3"}}},
    {"LoneCrEndsLine", "A 1\rB 2\r", "", {{"A", "1"}, {"B", "2"}}},
    {"NoFinalLineEnd", "A 1", "", {{"A", "1"}}},
    {"TrailingCommaAddsNothing", "A,\r\nB\r\n", "", {{"A"}, {"B"}}},
    {"Cp932Decoded",
     "\x83\x65\x83\x58\x83\x67 \xB1\xB2 \\~\r\n",
     "",
     {{"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\xEF\xBD\xB1\xEF\xBD\xB2", "\\~"}}},
    {"InvalidCp932BecomesReplacement",
     "A\x81\x20"
     "B \x82\r\nC\r\n\x82",
     "",
     {{"A\xEF\xBF\xBD", "B", "\xEF\xBF\xBD"}, {"C"}, {"\xEF\xBF\xBD"}}},
    // The trail byte of a double-byte character may be a backslash; it stays inside the kanji.
    {"DoubleByteWithBackslashTrail", "\x95\x5C 1\r\n", "", {{"\xE8\xA1\xA8", "1"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseDeviceFileTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SplitEntryLine, Tokens) {
    // In these cases the first equals sign of a text is a token by itself and a later one stays
    // with its neighbour: A==B gives A, = and =B.
    struct Case {
        std::string text;
        Fields tokens;
    } cases[] = {
        {"", {}},
        {"    ", {}},
        {"A", {"A"}},
        {"  A   B  ", {"A", "B"}},
        {"A=B  C", {"A", "=", "B", "C"}},
        {"A==B", {"A", "=", "=B"}},
        {"=", {"="}},
        {"A =B= C", {"A", "=", "B=", "C"}},
        // Only the blank separates; a tab that reaches the tokenizer stays in its token.
        {"A\tB C", {"A\tB", "C"}},
    };
    for (const Case& c : cases) {
        auto slots = SplitEntryLine(c.text);
        ASSERT_EQ(slots.size(), 65u);
        Fields got;
        for (const auto& s : slots)
            if (!s.empty()) got.push_back(s);
        EXPECT_EQ(got, c.tokens) << "text: [" << c.text << "]";
        // The loop above skips empty slots, so a gap between tokens would go unnoticed there. It
        // would push a token to an index past the expected count, where this loop finds it.
        for (std::size_t i = c.tokens.size(); i < slots.size(); ++i)
            EXPECT_TRUE(slots[i].empty()) << c.text << " slot " << i;
    }
}

// The hundred tokens t0 to t99 overrun the 65 slots, so t64 is the last one kept. The overlong
// line must still make one entry.
TEST(SplitEntryLine, KeepsSixtyFiveTokensDropsTheRest) {
    std::string line;
    for (int i = 0; i < 100; ++i)
        line += "t" + std::to_string(i) + " ";
    auto slots = SplitEntryLine(line);
    EXPECT_EQ(slots[0], "t0");
    EXPECT_EQ(slots[64], "t64");

    DeviceTable t = ParseDeviceFile(line + "\r\n");
    ASSERT_EQ(t.entryCount(), 1);
    EXPECT_EQ(t.DevTable[0].field(19), "t19");
}

TEST(ExpandTabs, EveryTabIsEightBlanks) {
    EXPECT_EQ(ExpandTabs(""), "");
    EXPECT_EQ(ExpandTabs("\t"), std::string(8, ' '));
    // Tabs do not run to the next tab stop: after ab, a stop at column 8 would add six blanks, but
    // eight are expected.
    EXPECT_EQ(ExpandTabs("ab\tc\t\t"), "ab" + std::string(8, ' ') + "c" + std::string(16, ' '));
    EXPECT_EQ(ExpandTabs("no tabs"), "no tabs");
}

TEST(DeviceTableListLines, PadsNameToNineCharactersThenField1) {
    DeviceTable t = ParseDeviceFile(
        "abc (x)\r\n"
        "ABCDEFGHIJKL (2K)\r\n"
        "NINECHARS (y)\r\n"
        "\x83\x65\x83\x58\x83\x67 (z)\r\n"  // three double-byte characters
        "NoField1\r\n");
    // Padding counts characters, not bytes: the three kana take nine bytes in UTF-8 yet still get
    // six blanks. A name of nine or more characters is neither cut nor followed by a blank.
    EXPECT_EQ(t.listLines(), (std::vector<std::string>{
                                 "abc      (x)",
                                 "ABCDEFGHIJKL(2K)",
                                 "NINECHARS(y)",
                                 "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88      (z)",
                                 "NoField1 ",
                             }));
}

TEST(DeviceTableListLines, TwoEntriesSelectSecond) {
    DeviceTable t = ParseDeviceFile("A 1 2 7\r\nB 1 3 8\r\n");
    EXPECT_EQ(t.listLines(), (std::vector<std::string>{"A        1", "B        1"}));
    DeviceState s;
    std::string why;
    // Row 1 is the second list line, so list position and row index must agree. Counting its
    // tokens from 0, token 2 sets DevFamily to 3 and token 3 sets MemSize to 8.
    ASSERT_TRUE(ApplyDeviceRow(t, 1, s, why)) << why;
    EXPECT_EQ(s.DevFamily, 3);
    EXPECT_EQ(s.MemSize, 8);
}

TEST(ParseDeviceFileLimits, EntriesPastTheHundredAndFirstIgnored) {
    std::string file;
    for (int i = 0; i < 500; ++i)
        file += "E" + std::to_string(i) + " (x) 2 7\r\n";
    // Reading must go on after the table is full, or this version would be lost. The ignored rows
    // are 500 - 101 = 399.
    file += "Ver after\r\n";
    DeviceTable t = ParseDeviceFile(file);
    ASSERT_EQ(t.entryCount(), 101);
    EXPECT_EQ(t.DevTable[100].Name, "E100");
    EXPECT_EQ(t.listLines().size(), 101u);
    EXPECT_EQ(t.IniVersion, "Ver after");
    // Said once, with the count: comments, blank lines and the version line are no rows.
    EXPECT_EQ(t.IgnoredRows, 399);
    EXPECT_EQ(t.ignoredNote(), "デバイス定義ファイルの 101 件を超える 399 行を無視しました。");
    EXPECT_EQ(ParseDeviceFile("A 2 8\r\n; c\r\n\r\nVer 1\r\n").ignoredNote(), "");
}

TEST(ParseDeviceFileLimits, MegabyteLines) {
    DeviceTable one = ParseDeviceFile(std::string(1 << 20, 'x') + "\r\nB\r\n");
    ASSERT_EQ(one.entryCount(), 2);
    EXPECT_EQ(one.DevTable[0].Name.size(), std::size_t{1} << 20);

    std::string many;
    for (int i = 0; i < (1 << 19); ++i)
        many += "a ";
    // These 524288 tokens form a single line without a line end, which still makes one entry from
    // its first tokens.
    DeviceTable t = ParseDeviceFile(many);
    ASSERT_EQ(t.entryCount(), 1);
    EXPECT_EQ(t.DevTable[0].field(19), "a");
}

TEST(ParseDeviceFileLimits, RandomBytesNeverBreakTheTable) {
    std::mt19937 rng(12345);
    // Weighted towards the bytes the reader reacts to.
    const std::string special = "\r\n,\"; =\tV";
    for (int round = 0; round < 300; ++round) {
        std::string bytes(rng() % 4000, '\0');
        for (char& c : bytes) {
            // The low two bits choose the source and higher bits choose the byte, so about one
            // byte in four comes from special. The fixed seed gives the same inputs in every run.
            unsigned r = rng();
            c = (r & 3) == 0 ? special[(r >> 2) % special.size()] : static_cast<char>(r >> 8);
        }
        DeviceTable t = ParseDeviceFile(bytes);
        ASSERT_LE(t.entryCount(), 101);
        ASSERT_TRUE(validUtf8(t.IniVersion));
        for (const DeviceEntry& r : t.DevTable) {
            EXPECT_FALSE(r.Name.empty());
            for (std::size_t i = 0; i < DeviceEntry::kFields; ++i) {
                const std::string& f = r.field(i);
                ASSERT_TRUE(validUtf8(f));
                EXPECT_EQ(f.find(' '), std::string::npos);
            }
        }
        for (const std::string& line : t.listLines())
            ASSERT_TRUE(validUtf8(line));
    }
}

TEST(LoadDeviceFile, LargeFileIsCutOffAndSaysHowMuch) {
    // Sparse: 17 MiB of zero bytes that take no room on the disk.
    test::TempDir dir;
    const auto path = dir / "zanto.ini";
    test::writeFile(path, "");
    std::filesystem::resize_file(path, kMaxDeviceFileBytes + (1u << 20));
    DeviceTable t = LoadDeviceFile(path.string());
    ASSERT_EQ(t.entryCount(), 1);
    // Zero bytes hold no line end and no blank, so everything read ends up in one name, whose
    // length shows how many bytes were kept.
    EXPECT_EQ(t.DevTable[0].Name.size(), kMaxDeviceFileBytes);
    EXPECT_EQ(t.IgnoredBytes, 1u << 20);
    EXPECT_EQ(t.LoadError, "");
    EXPECT_EQ(t.ignoredNote(),
              "デバイス定義ファイルの 16777216 バイトを超える 1048576 バイトを無視しました。");

    // A file of exactly the limit loses nothing.
    std::filesystem::resize_file(path, kMaxDeviceFileBytes);
    EXPECT_EQ(LoadDeviceFile(path.string()).IgnoredBytes, 0u);
}

// A pipe would block the start for ever and a device never ends: neither is read.
TEST(LoadDeviceFile, WhatIsNoRegularFileIsRefusedAtOnce) {
    test::TempDir dir;
    const auto fifo = dir / "zanto.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string kind;
    } cases[] = {{fifo.string(), "名前付きパイプ"},
                 {"/dev/zero", "キャラクタデバイス"},
                 {dir.path().string(), "フォルダ"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string want = "デバイス定義ファイルを読み込めません: " + c.path +
                                 " (通常のファイルではありません (" + c.kind + "))";
        const DeviceTable t = LoadDeviceFile(c.path);
        EXPECT_EQ(t.entryCount(), 0);
        EXPECT_EQ(t.LoadError, want);
        EXPECT_EQ(DeviceFileRefusal(c.path), want);
    }
    test::writeFile(dir / "ok.ini", "A 2 8\r\n");
    EXPECT_EQ(DeviceFileRefusal((dir / "ok.ini").string()), "");
    EXPECT_EQ(LoadDeviceFile((dir / "ok.ini").string()).LoadError, "");
    // A missing file is refused as well; the empty string is the answer for a file that can be
    // loaded.
    EXPECT_NE(DeviceFileRefusal((dir / "missing.ini").string()), "");
}

TEST(LoadDeviceFile, MissingFileGivesEmptyTable) {
    DeviceTable t = LoadDeviceFile("/nonexistent/zanto.ini");
    EXPECT_EQ(t.entryCount(), 0);
    EXPECT_EQ(t.IniVersion, "");
}

}  // namespace
}  // namespace zanto
