/*
 * Checks how one row of a parsed device list becomes the geometry in DeviceState. ParseDeviceFile
 * builds the table; ApplyDeviceRow picks a row by index, checks its numbers and either fills the
 * state and returns true, or returns false with the reason in why. The fixture parses one list of
 * good and bad rows, so its tests refer to a row by number. The last test parses a small list for
 * each case and compares the whole message.
 */
#include "buffer/DeviceGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace zanto {
namespace {

class ApplyDeviceRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        table = ParseDeviceFile(
            "24C02 (2Kbit) 2 8 8 1 0 note 5V 1M 2K 5ms 400k\r\n"    // 0
            "93C46 (1Kbit) 3 7 0 0 7 \x83\x6D\x81\x5B\x83\x67\r\n"  // 1, note ノート
            "Short 1 2 7 8\r\n"                                     // 2
            "Bad (x) 2 x7 8 1 0\r\n"                                // 3
            "Small (x) 2 3 8 1 0\r\n"                               // 4
            "Big (x) 2 18 8 1 0\r\n"                                // 5
            "NoPage (x) 2 8 0 1 0\r\n"                              // 6
            "Bits (x) 3 8 0 0 99\r\n"                               // 7
            "Other (x) 7 8 0 0 0 n\r\n"                             // 8
            "Plus (x) +3 9 0 0 -1\r\n"                              // 9
            "Huge (x) 2 99999999999 8 1 0\r\n"                      // 10
            "Signed (x) +3 9 0 0 +9\r\n");                          // 11
        // Values that no good row holds, so a field left untouched shows up after a success, and
        // an overwritten one after a refusal.
        state.DevFamily = 9;
        state.MemSize = 9;
        state.DevNote = "old";
    }
    DeviceTable table;
    DeviceState state;
    std::string why;
};

TEST_F(ApplyDeviceRowTest, CopiesGeometry) {
    ASSERT_TRUE(ApplyDeviceRow(table, 0, state, why)) << why;
    EXPECT_EQ(state.DevFamily, 2);
    EXPECT_EQ(state.MemSize, 8);
    EXPECT_EQ(state.PageSize, 8);
    EXPECT_EQ(state.AddrMode24, 1);
    EXPECT_EQ(state.AddrBits93, 0);
    EXPECT_EQ(state.DevNote, "note");
    EXPECT_TRUE(state.DataBuf.empty()) << "the buffer is left to the caller";

    ASSERT_TRUE(ApplyDeviceRow(table, 1, state, why)) << why;
    EXPECT_EQ(state.DevFamily, 3);
    EXPECT_EQ(state.AddrBits93, 7);
    EXPECT_EQ(state.DevNote, "ノート");
}

TEST_F(ApplyDeviceRowTest, MissingFieldsReadAsZero) {
    // Fields go by position: after the name "Short", the "1" fills the place that "(x)" has in
    // other rows. Family, MemSize and PageSize are then 2, 7 and 8, and the line ends before the
    // rest.
    ASSERT_TRUE(ApplyDeviceRow(table, 2, state, why)) << why;
    EXPECT_EQ(state.DevFamily, 2);
    EXPECT_EQ(state.MemSize, 7);
    EXPECT_EQ(state.PageSize, 8);
    EXPECT_EQ(state.AddrMode24, 0);
    EXPECT_EQ(state.AddrBits93, 0);
    EXPECT_EQ(state.DevNote, "");
}

TEST_F(ApplyDeviceRowTest, OtherFamilyAndSignedNumbersAccepted) {
    ASSERT_TRUE(ApplyDeviceRow(table, 8, state, why)) << why;
    EXPECT_EQ(state.DevFamily, 7);
    ASSERT_TRUE(ApplyDeviceRow(table, 11, state, why)) << why;
    EXPECT_EQ(state.DevFamily, 3);
    EXPECT_EQ(state.AddrBits93, 9);
}

TEST_F(ApplyDeviceRowTest, RefusesUnusableRowsAndKeepsState) {
    // Row 3 is not a number, 4 and 5 lie just outside 4 to 17, 6 has a zero page size in family 2,
    // 7 and 9 have unusable address bits, and 10 is too big for an int. The table has rows 0 to
    // 11, so -1, 12 and 1000 name no row.
    for (int index : {3, 4, 5, 6, 7, 9, 10, -1, 12, 1000}) {
        DeviceState before = state;
        why.clear();
        EXPECT_FALSE(ApplyDeviceRow(table, index, state, why)) << "row " << index;
        EXPECT_FALSE(why.empty()) << "row " << index;
        EXPECT_EQ(state.DevFamily, before.DevFamily);
        EXPECT_EQ(state.MemSize, before.MemSize);
        EXPECT_EQ(state.DevNote, before.DevNote);
    }
}

TEST_F(ApplyDeviceRowTest, ReasonNamesTheField) {
    ASSERT_FALSE(ApplyDeviceRow(table, 3, state, why));
    EXPECT_NE(why.find("MemSize"), std::string::npos) << why;
    EXPECT_NE(why.find("x7"), std::string::npos) << why;
}

// A refusal quotes the name and the field as readable text: a NUL or another control byte would
// cut or garble the message, a huge name would bury it.
TEST(ApplyDeviceRowText, QuotedNamesAreCleanAndShort) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string huge(10u << 20, 'N');
    // The first file is built with its length, 16, because a plain literal would end at the NUL. A
    // long quote is cut to 39 characters and an ellipsis, 40 in all.
    const struct {
        const char* what;
        std::string file;
        std::string want;
    } cases[] = {
        {"NUL in the name", std::string("A\0B (x) 2 99 8\r\n", 16),
         "A" + fffd + "B: デバイス定義の MemSize が範囲外です (4～17): 99"},
        {"control bytes in the field", "Chip (x) 2 \x01\x1b\x7f 8\r\n",
         "Chip: デバイス定義の MemSize (項目 3) が数値ではありません: " + fffd + fffd + fffd},
        {"huge name", huge + " (x) 2 99 8\r\n",
         std::string(39, 'N') + "…: デバイス定義の MemSize が範囲外です (4～17): 99"},
        {"huge field", "Chip (x) 2 8 " + huge + "\r\n",
         "Chip: デバイス定義の PageSize (項目 4) が数値ではありません: " + std::string(39, 'N') +
             "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DeviceTable t = ParseDeviceFile(c.file);
        // The odd bytes must not split or drop the line, or row 0 would not be the one meant.
        ASSERT_EQ(t.entryCount(), 1);
        DeviceState s;
        std::string why;
        EXPECT_FALSE(ApplyDeviceRow(t, 0, s, why));
        EXPECT_EQ(why, c.want);
    }
}

}  // namespace
}  // namespace zanto
