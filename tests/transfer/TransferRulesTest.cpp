// The rules both chip families share, each in one table.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "buffer/DeviceState.h"
#include "transfer/TransferRules.h"

namespace zanto {
namespace {

// Checks the rules for grid cells, block sizes, progress and message texts by calling them
// directly, without a window, port or chip. Most tests loop over a table that pairs inputs with
// expected results written out by hand, so a changed rule shows up as the one row that no longer
// matches. The loops use EXPECT checks, which let the remaining rows run after a failure. The
// tests share no state and can run in any order.
TEST(TransferRules, CellAddress) {
    struct Case {
        const char* what;
        int row, col;
        std::size_t size;
        std::optional<std::int32_t> address;
    };
    // Rows and columns count from 1, so the address is (row - 1) * 16 + (col - 1): row 3, column
    // 16 gives 2 * 16 + 15 = 47. Column 17 is treated as column 16. For the huge row the product
    // no longer fits in 32 bits, and a wrapped result must not pass as an address.
    const Case cases[] = {
        {"first byte", 1, 1, 256, 0},
        {"last byte of a row", 1, 16, 256, 15},
        {"second row", 2, 1, 256, 16},
        {"text column stands for the row's last byte", 3, 17, 256, 47},
        {"text column of the last row", 16, 17, 256, 255},
        {"last byte of the buffer", 16, 16, 256, 255},
        {"row past the buffer", 17, 1, 256, std::nullopt},
        {"header row", 0, 1, 256, std::nullopt},
        {"address column", 1, 0, 256, std::nullopt},
        {"past the text column", 1, 18, 256, std::nullopt},
        {"negative row", -5, 1, 256, std::nullopt},
        {"empty buffer", 1, 1, 0, std::nullopt},
        {"huge row does not wrap", 0x7FFFFFFF, 16, 256, std::nullopt},
        {"largest chip's last byte", 8192, 16, 131072, 131071},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CellAddress(c.row, c.col, c.size), c.address);
    }
}

// The cell an address goes to is the cell that names the address again.
TEST(TransferRules, AddressCellIsTheInverseOfCellAddress) {
    struct Case {
        std::int64_t address;
        GridCell cell;
    };
    // 0x1234 splits into row 0x123 + 1 = 0x124 and column 4 + 1 = 5.
    const Case cases[] = {
        {0, {1, 1}},          {15, {1, kByteColumns}},        {16, {2, 1}},
        {0x1234, {0x124, 5}}, {131071, {8192, kByteColumns}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(AddressCell(c.address), c.cell);
        // The size is 131072 so that the last address in the table, 131071, is still inside the
        // buffer.
        EXPECT_EQ(CellAddress(c.cell.row, c.cell.col, 131072), c.address);
    }
    // The text column stands for the same byte as the row's last byte cell.
    EXPECT_EQ(CellAddress(3, kTextColumn, 256), CellAddress(3, kByteColumns, 256));
}

TEST(TransferRules, ValidExponent) {
    for (const int e : {0, 4, 17, 30})
        EXPECT_TRUE(ValidExponent(e)) << e;
    // 31 is refused because 2^31 no longer fits in a signed 32-bit integer. The last value is the
    // smallest int, written as a subtraction because 2147483648 itself does not fit in an int.
    for (const int e : {-1, 31, 40, -2147483647 - 1})
        EXPECT_FALSE(ValidExponent(e)) << e;
}

TEST(TransferRules, BlockRange) {
    struct Case {
        const char* what;
        std::int32_t memSize, accessSize;
        bool valid;
        std::int32_t exponent;
        bool selects;
    };
    // Both sizes are exponents of two and the smaller one wins: 15 and 8 give 8, a block of 256
    // bytes ending at 255. The chip size counts as selected when it is not above the access size,
    // so a tie selects it too.
    const Case cases[] = {
        {"chip larger than the access size: the access size", 15, 8, true, 8, false},
        {"chip equal to the access size: the chip, selected again", 8, 8, true, 8, true},
        {"chip smaller than the access size: the chip", 7, 12, true, 7, true},
        {"smallest list line", 4, 4, true, 4, true},
        {"access size below the list still counts", 15, 2, true, 2, false},
        {"zero access size: one byte", 15, 0, true, 0, false},
        {"negative access size refused", 15, -1, false, 0, false},
        {"chip below the size list refused", 3, 8, false, 0, false},
        {"negative chip size refused", -1, 8, false, 0, false},
        {"chip size no buffer can have refused", 40, 40, false, 0, false},
        {"largest exponent", 30, 30, true, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BlockRange r = ChooseBlockRange(c.memSize, c.accessSize);
        EXPECT_EQ(r.valid, c.valid);
        // A refused range has no further promises, so the zeros in those rows are never compared.
        if (!c.valid) continue;
        EXPECT_EQ(r.exponent, c.exponent);
        EXPECT_EQ(r.selectsChipSize, c.selects);
        EXPECT_EQ(r.last, static_cast<std::int32_t>((std::int64_t{1} << c.exponent) - 1));
    }
}

TEST(TransferRules, ProgressPercentRoundsHalvesToEven) {
    struct Case {
        int a, last, percent;
    };
    // 1/200 is 0.5% and gives 0, 3/200 is 1.5% and gives 2, 5/200 is 2.5% and gives 2 again. A
    // last address of 0 counts as 100 instead of dividing by zero, and 1073741823 * 100 needs more
    // than 32 bits.
    for (const Case c : {Case{0, 15, 0}, Case{1, 15, 7}, Case{15, 15, 100}, Case{1, 200, 0},
                         Case{3, 200, 2}, Case{5, 200, 2}, Case{7, 200, 4}, Case{1, 8, 12},
                         Case{3, 8, 38}, Case{131071, 131071, 100}, Case{65535, 131071, 50},
                         Case{0, 0, 100}, Case{1073741823, 1073741823, 100}}) {
        EXPECT_EQ(ProgressPercent(c.a, c.last), c.percent) << c.a << "/" << c.last;
    }
}

TEST(TransferRules, Texts) {
    struct Case {
        std::string got, want;
    };
    // The second argument of HexAddressText is a minimum width, so 0x1FFFF keeps its five digits
    // at width 4. Elapsed seconds are cut, not rounded: 12.99 shows as 12. An address of -1 means
    // no byte was handled, and the address sentence is left out.
    const Case cases[] = {
        {HexByteText(0x0A), "0x0A"},
        {HexByteText(0xFF), "0xFF"},
        {HexByteText(0x00), "0x00"},
        {HexAddressText(0x12), "0x000012"},
        {HexAddressText(0x12, 1), "0x12"},
        {HexAddressText(0x1FFFF), "0x01FFFF"},
        {HexAddressText(0x1FFFF, 4), "0x1FFFF"},
        {ElapsedText(texts::kReadDone, 12.99), "読み出し終了。 (12sec)"},
        {ElapsedText(texts::kWriteDone, 0.2), "書き込み終了。 (0sec)"},
        {VerifyErrorText(3, 0x12), "ベリファイエラー。3 バイトが一致しません (最初は 0x000012)。"},
        {NotBlankText(1, 0x7F),
         "ブランクではありません。1 バイトが 0xFF ではありません (最初は 0x00007F)。"},
        {RewritesText(2, true), " (再書き込み 2 ページ)"},
        {RewritesText(1, false), " (再書き込み 1 バイト)"},
        {CancelledText(0x3F, true), "中止しました。最後に書き込んだアドレス: 0x00003F"},
        {CancelledText(5, false), "中止しました。最後に読み出したアドレス: 0x000005"},
        {CancelledText(-1, true), "中止しました。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(TransferRules, RepeatExponentAndPartNames) {
    std::vector<std::uint8_t> image(512);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);  // repeats every 256 bytes
    // The result is the exponent of the repeat length, 2^8 = 256. No shorter power of two fits,
    // because the factor 7 is odd.
    EXPECT_EQ(RepeatExponent(image, 9), 8);
    // Byte 300 should equal byte 44, so a single flipped bit ends the repetition.
    image[300] ^= 1;
    EXPECT_EQ(RepeatExponent(image, 9), -1);

    std::vector<std::uint8_t> every128(2048);
    for (std::size_t i = 0; i < every128.size(); ++i)
        every128[i] = static_cast<std::uint8_t>(i % 128);
    // This data also repeats every 256, 512 and 1024 bytes; the shortest length is the one
    // reported.
    EXPECT_EQ(RepeatExponent(every128, 11), 7);
    EXPECT_EQ(RepeatExponent(std::vector<std::uint8_t>(256, 0xFF), 8), -1);  // blank
    EXPECT_EQ(RepeatExponent(std::vector<std::uint8_t>(256, 0x00), 8), -1);  // filled
    EXPECT_EQ(RepeatExponent(image, 10), -1);                                // not the chip's size
    EXPECT_EQ(RepeatExponent(std::vector<std::uint8_t>(128, 1), 7), -1);     // nothing smaller

    struct Case {
        std::int32_t family;
        int exponent;
        const char* name;
    };
    // The exponent counts bytes while the 24C names count kilobits: 2^16 bytes are 512 kilobits,
    // hence 24C512. An exponent outside the family's range, or an unknown family, gives an empty
    // name.
    for (const Case c : {Case{kFamily24Cxx, 7, "24C01"}, Case{kFamily24Cxx, 8, "24C02"},
                         Case{kFamily24Cxx, 16, "24C512"}, Case{kFamily24Cxx, 17, "24C1024"},
                         Case{kFamily93Cxx, 7, "93C46"}, Case{kFamily93Cxx, 11, "93C86"},
                         Case{kFamily93Cxx, 12, ""}, Case{kFamily24Cxx, 6, ""}, Case{0, 8, ""}})
        EXPECT_EQ(PartName(c.family, c.exponent), c.name) << c.family << "/" << c.exponent;
    EXPECT_EQ(SmallerPartText(kFamily24Cxx, 8),
              "読み出したデータは 256 バイトごとに繰り返しています。ソケットのチップは 24C02 "
              "かもしれません。");
}

// With NDEBUG defined, EXPECT_DEBUG_DEATH simply runs the call and expects no death, so
// AddressCell(-1) must then return without ending the test program.
TEST(TransferRules, ANegativeAddressHasNoCell) {
    EXPECT_DEBUG_DEATH(AddressCell(-1), "");
}

}  // namespace
}  // namespace zanto
