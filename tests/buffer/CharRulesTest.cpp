/*
 * Checks the rules that turn a byte into a cell's text, and the way back from typed text to a
 * byte. showsItself decides whether a byte appears as its own character, charText gives that
 * character or kDot, rowText joins the texts of a row, and singleByteCode reverses the mapping.
 * The tests pin hand-picked bytes and also sweep all 256 under the Edit rule, once against iconv
 * and once as a round trip. GridRebuild, Refresh and Edit disagree on some bytes, so an
 * expectation holds for the rule it names and not for the others.
 */
#include "buffer/CharRules.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace zanto {
namespace {

const std::string kDot = "\xEF\xBD\xA5";  // ･

// The byte decoded by the system's code page 932 converter, as an independent reference.
std::string cp932(std::uint8_t b) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    char in[1] = {static_cast<char>(b)};
    // One byte of this code page becomes at most three bytes of UTF-8, so eight are ample. iconv
    // moves op past what it wrote, which is why the result ends at op and not at a NUL.
    char out[8] = {};
    char* ip = in;
    char* op = out;
    std::size_t il = 1, ol = sizeof out;
    std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // A lead byte on its own, such as 0xE0, is an incomplete sequence: iconv returns -1 and the
    // result is empty.
    if (r == static_cast<std::size_t>(-1)) return {};
    return std::string(out, op);
}

struct Boundary {
    std::uint8_t byte;
    bool grid;
    bool refresh;
    bool edit;
};

TEST(CharRules, WhichBytesShowAsThemselves) {
    // The bytes sit on both sides of each change: 0x1F and 0x20, 0x7E to 0x80, 0x9F and 0xA0, 0xDF
    // and 0xE0. 0x22 and 0x2C are hidden under GridRebuild alone, while Refresh shows nothing
    // above 0x7E.
    const Boundary cases[] = {
        {0x00, false, false, false}, {0x1F, false, false, false}, {0x20, false, true, true},
        {0x21, true, true, true},    {0x22, false, true, true},   {0x2B, true, true, true},
        {0x2C, false, true, true},   {0x2D, true, true, true},    {0x41, true, true, true},
        {0x7E, true, true, true},    {0x7F, true, false, true},   {0x80, false, false, false},
        {0x9F, false, false, false}, {0xA0, true, false, true},   {0xA1, true, false, true},
        {0xA5, true, false, true},   {0xB1, true, false, true},   {0xDF, true, false, true},
        {0xE0, false, false, false}, {0xFF, false, false, false},
    };
    for (const Boundary& c : cases) {
        EXPECT_EQ(showsItself(CharRule::GridRebuild, c.byte), c.grid) << int(c.byte);
        EXPECT_EQ(showsItself(CharRule::Refresh, c.byte), c.refresh) << int(c.byte);
        EXPECT_EQ(showsItself(CharRule::Edit, c.byte), c.edit) << int(c.byte);
    }
}

TEST(CharRules, TextsOfNotableBytes) {
    EXPECT_EQ(charText(CharRule::GridRebuild, 0x20), kDot);
    EXPECT_EQ(charText(CharRule::GridRebuild, 0x2C), kDot);
    EXPECT_EQ(charText(CharRule::GridRebuild, 0x22), kDot);
    EXPECT_EQ(charText(CharRule::GridRebuild, 0x21), "!");
    EXPECT_EQ(charText(CharRule::GridRebuild, 0x7E), "~");
    EXPECT_EQ(charText(CharRule::GridRebuild, 0x5C), "\\");
    EXPECT_EQ(charText(CharRule::GridRebuild, 0xB1), "\xEF\xBD\xB1");  // ｱ
    EXPECT_EQ(charText(CharRule::GridRebuild, 0xDF), "\xEF\xBE\x9F");  // ﾟ
    // showsItself is true for this byte although its text equals kDot, so comparing a text with
    // kDot cannot tell whether the byte is shown.
    EXPECT_EQ(charText(CharRule::GridRebuild, 0xA5), kDot) << "its own character is the dot";
    EXPECT_EQ(charText(CharRule::Refresh, 0xB1), kDot);
    EXPECT_EQ(charText(CharRule::Edit, 0xB1), "\xEF\xBD\xB1");
    EXPECT_EQ(charText(CharRule::Refresh, 0x20), " ");
    EXPECT_EQ(charText(CharRule::Edit, 0x80), kDot);
    EXPECT_NE(charText(CharRule::Edit, 0x7F), kDot);
    EXPECT_NE(charText(CharRule::Edit, 0xA0), kDot);
}

TEST(CharRules, TableAgreesWithTheCodePage) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        if (b == 0x7F || b == 0xA0) continue;  // no visible character; drawn by stand-ins
        if (!showsItself(CharRule::Edit, byte)) continue;
        EXPECT_EQ(charText(CharRule::Edit, byte), cp932(byte)) << b;
    }
}

TEST(CharRules, EveryShownCharacterReadsBackAsItsByte) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        if (!showsItself(CharRule::Edit, byte)) continue;
        // This holds only while no two shown bytes share a text; of two that did, one would read
        // back as the other.
        EXPECT_EQ(singleByteCode(charText(CharRule::Edit, byte)), std::optional(byte)) << b;
    }
}

TEST(CharRules, SingleByteCodeOfTypedText) {
    EXPECT_EQ(singleByteCode("A"), std::optional<std::uint8_t>(0x41));
    EXPECT_EQ(singleByteCode("AB"), std::optional<std::uint8_t>(0x41)) << "first character";
    EXPECT_EQ(singleByteCode("\xEF\xBD\xB1x"), std::optional<std::uint8_t>(0xB1));
    EXPECT_EQ(singleByteCode(kDot), std::optional<std::uint8_t>(0xA5));
    // The earlier stand-in of 0x7F still reads back as it.
    EXPECT_EQ(singleByteCode("\xE2\x90\xA1"), std::optional<std::uint8_t>(0x7F));
    EXPECT_EQ(singleByteCode("\t"), std::optional<std::uint8_t>(0x09));
    EXPECT_EQ(singleByteCode(""), std::nullopt);
    EXPECT_EQ(singleByteCode("\xE6\xBC\xA2"), std::nullopt) << "kanji takes two bytes";
    EXPECT_EQ(singleByteCode("\xEF\xBC\xA1"), std::nullopt) << "full-width A";
    EXPECT_EQ(singleByteCode("\xEF\xBD"), std::nullopt) << "cut-off sequence";
    EXPECT_EQ(singleByteCode("\xC3\xA9"), std::nullopt) << "not in the code page";
}

TEST(CharRules, RowText) {
    std::vector<std::uint8_t> row(16, 0xFF);
    std::string dots;
    for (int i = 0; i < 16; ++i)
        dots += kDot;
    EXPECT_EQ(rowText(CharRule::GridRebuild, row), dots);
    row[0] = 'H';
    row[1] = 'i';
    row[2] = ' ';
    row[15] = 0xB1;
    // Each dot is three bytes of UTF-8, so substr(0, 12 * 3) is twelve dots, for cells 3 to 14.
    // The separate kDot is the space in cell 2, which the Edit rule below shows as a space.
    EXPECT_EQ(rowText(CharRule::GridRebuild, row),
              "Hi" + kDot + dots.substr(0, 12 * 3) + "\xEF\xBD\xB1");
    EXPECT_EQ(rowText(CharRule::Edit, row), "Hi " + dots.substr(0, 12 * 3) + "\xEF\xBD\xB1");
    EXPECT_EQ(rowText(CharRule::Edit, {}), "");
}

}  // namespace
}  // namespace zanto
