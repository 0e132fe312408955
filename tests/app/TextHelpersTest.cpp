#include "app/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace zanto {
namespace {

struct DigitCase {
    const char* text;
    int value;
};

TEST(HexDigitValue, DigitsAndEverythingElse) {
    const DigitCase cases[] = {
        {"0", 0},
        {"7", 7},
        {"9", 9},
        {"A", 10},
        {"C", 12},
        {"F", 15},
        // Exact comparison: lower case, other letters, blanks and longer texts give 0.
        {"a", 0},
        {"f", 0},
        {"G", 0},
        {" ", 0},
        {"", 0},
        {"AB", 0},
        {"1 ", 0},
        {":", 0},
        {"@", 0},
        {"/", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexDigitValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(HexToValue, PaddingCaseAndNonDigits) {
    const DigitCase cases[] = {
        {"", 0},
        {"0", 0},
        {"A", 10},
        {"FF", 255},
        {"ff", 255},
        {"fF", 255},
        {"100", 256},
        {"FFFF", 65535},
        {"ffff", 65535},
        {"1234", 0x1234},
        // Only the last four characters of a longer text count.
        {"12345", 0x2345},
        {"ABCDEF", 0xCDEF},
        {"FFFF0000", 0},
        // A non-digit counts as the digit 0 and stops nothing.
        {"1G", 16},
        {"G1", 1},
        {"Z", 0},
        {"1 2", 0x102},
        {":10", 0x010},
        {"g0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexToValue(c.text), c.value) << '"' << c.text << '"';
}

struct ChecksumCase {
    const char* record;
    const char* expected;
};

TEST(AddRecordChecksum, AppendsTwoUpperCaseDigits) {
    const ChecksumCase cases[] = {
        {":00000001", ":00000001FF"},
        {":", ":00"},
        {"", "00"},
        {":10000000000102030405060708090A0B0C0D0E0F",
         ":10000000000102030405060708090A0B0C0D0E0F78"},
        {":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00"},
        {":10001000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         ":10001000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF0"},
        {":020000040001", ":020000040001F9"},
        // A checksum below 0x10 keeps its leading zero.
        {":01000000F5", ":01000000F50A"},
        // Lower-case and non-hexadecimal pairs are read the way HexToValue reads them.
        {":ff", ":ff01"},
        {":1G", ":1GF0"},
        // An even length leaves a single last character that counts with its own value.
        {":0", ":000"},
        {":0101F", ":0101FEF"},
        {":000", ":00000"},
    };
    for (const auto& c : cases) {
        std::string rec = c.record;
        AddRecordChecksum(rec);
        EXPECT_EQ(rec, c.expected) << '"' << c.record << '"';
    }
}

TEST(QuotedName, ControlBytesAndBadUtf8BecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"24C02", "24C02"},
        {"", ""},
        {std::string("a\0b", 3), "a" + r + "b"},
        {"tab\there", "tab" + r + "here"},
        {"\r\n\x1b\x7f", r + r + r + r},
        {"\xEF\xBD\xB1\xEF\xBD\xB2", "\xEF\xBD\xB1\xEF\xBD\xB2"},  // half-width kana stay
        {"\xE3\x83", r + r},                                       // a cut sequence
        {"\xC0\xAF", r + r},                                       // an overlong form
        {"\xED\xA0\x80", r + r + r},                               // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},                       // past U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // four bytes are fine
        {"\xFF", r},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedName(c.in), c.out) << c.in;
}

TEST(QuotedName, LongTextsAreShortenedByCharacters) {
    const std::string kana = "\xEF\xBD\xB1";  // one character, three bytes
    std::string forty, fortyOne;
    for (int i = 0; i < 40; ++i)
        forty += kana;
    fortyOne = forty + "x";
    EXPECT_EQ(QuotedName(forty), forty);
    std::string cut;
    for (int i = 0; i < 39; ++i)
        cut += kana;
    EXPECT_EQ(QuotedName(fortyOne), cut + "…");
    EXPECT_EQ(QuotedName(std::string(10u << 20, 'x')), std::string(39, 'x') + "…");
    EXPECT_EQ(QuotedName("abcdef", 3), "ab…");
    EXPECT_EQ(QuotedName("abc", 3), "abc");
    EXPECT_EQ(QuotedName(std::string(5, '\0'), 3), "\xEF\xBF\xBD\xEF\xBF\xBD…");
}

TEST(EnglishCount, OneTakesTheSingular) {
    EXPECT_EQ(EnglishCount(1, "byte"), "1 byte");
    EXPECT_EQ(EnglishCount(0, "byte"), "0 bytes");
    EXPECT_EQ(EnglishCount(2048, "byte"), "2048 bytes");
    EXPECT_EQ(EnglishCount(-1, "line"), "-1 lines");
    EXPECT_EQ(EnglishCount(1, "entry", "entries"), "1 entry");
    EXPECT_EQ(EnglishCount(3, "entry", "entries"), "3 entries");
}

}  // namespace
}  // namespace zanto
