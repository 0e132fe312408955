// Serial number fields: the option text, each encoding in both byte orders, what fits, and where
// a run's numbers start.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "production/SerialNumber.h"

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Parses an option the test expects to be valid. A failure is recorded with the parser's message,
// and a default field is returned so the caller can go on.
SerialField field(const std::string& text) {
    std::string error;
    const auto f = ParseSerialField(text, error);
    EXPECT_TRUE(f) << text << ": " << error;
    return f.value_or(SerialField{});
}

TEST(SerialNumber, EachEncodingAndByteOrderLaysOutTheNumber) {
    struct Case {
        const char* option;
        std::uint64_t value;
        Bytes bytes;
    };
    // Binary and high byte first are the defaults: 1001 is 0x3E9, so four bytes give 00 00 03 E9.
    // Short numbers are padded with zeros in front. With "le" whole bytes are reversed after
    // padding, never the two digits within a BCD byte: 123456 gives 56 34 12.
    const Case cases[] = {
        {"0x10:4", 1001, {0x00, 0x00, 0x03, 0xE9}},
        {"0x10:4:bin", 1001, {0x00, 0x00, 0x03, 0xE9}},
        {"0x10:4:bin:be", 0x12345678, {0x12, 0x34, 0x56, 0x78}},
        {"0x10:4:bin:le", 0x12345678, {0x78, 0x56, 0x34, 0x12}},
        {"16:4:le", 1001, {0xE9, 0x03, 0x00, 0x00}},
        {"0:1", 255, {0xFF}},
        {"0:8", std::numeric_limits<std::uint64_t>::max(), Bytes(8, 0xFF)},
        {"0:3:bcd", 123456, {0x12, 0x34, 0x56}},
        {"0:3:bcd:le", 123456, {0x56, 0x34, 0x12}},
        {"0:3:bcd", 42, {0x00, 0x00, 0x42}},
        {"0:6:ascii", 1001, {'0', '0', '1', '0', '0', '1'}},
        {"0:6:ascii:le", 1001, {'1', '0', '0', '1', '0', '0'}},
        {"0:4:le:ascii", 7, {'7', '0', '0', '0'}},  // the two parts in either order
        {"0:2:ascii", 0, {'0', '0'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const auto bytes = EncodeSerial(field(c.option), c.value);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, c.bytes);
    }
}

TEST(SerialNumber, ANumberTooLargeForTheFieldIsRefusedNotCut) {
    struct Case {
        const char* option;
        std::uint64_t max;
    };
    // A BCD byte holds two digits and an ASCII byte one, so two bytes reach 9999 and three reach
    // 999. An eight-byte binary field cannot be listed, because its maximum plus one would wrap to
    // 0.
    const Case cases[] = {
        {"0:1", 255},
        {"0:2", 65535},
        {"0:2:bcd", 9999},
        {"0:3:ascii", 999},
        {"0:9:bcd", 999999999999999999ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const SerialField f = field(c.option);
        EXPECT_EQ(SerialFieldMax(f), c.max);
        EXPECT_TRUE(EncodeSerial(f, c.max));
        EXPECT_FALSE(EncodeSerial(f, c.max + 1));
    }
}

TEST(SerialNumber, TheOptionTextIsCheckedWhole) {
    const SerialField f = field("0x7F0:2:bcd:le");
    EXPECT_EQ(f.address, 0x7F0u);
    EXPECT_EQ(f.bytes, 2);
    EXPECT_EQ(f.encoding, SerialEncoding::Bcd);
    EXPECT_FALSE(f.bigEndian);
    // The width limit depends on the encoding: nine bytes are too many for binary but fine for
    // BCD, which stops short of ten. Giving an encoding or a byte order twice is refused too, as
    // is an empty last part.
    for (const char* bad : {"", "16", "16:", ":4", "16:0", "16:9", "16:10:bcd", "16:20:ascii",
                            "16:4:hex", "16:4:be:le", "16:4:bin:bcd", "16:4:be:bin:le", "-1:4",
                            "16:-4", "16 :4", "0x1g:4", "16:4:"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(ParseSerialField(bad, error));
        EXPECT_NE(error.find("--serial"), std::string::npos);
    }
}

TEST(SerialNumber, ARunStartsAfterTheLogsHighestUnlessToldAHigherStart) {
    std::string error;
    // The arguments are the log's highest number, the requested start and the step. Without a
    // requested start the step is added to the highest, so 1041 with step 10 gives 1051; a
    // requested start is taken as it is.
    EXPECT_EQ(FirstSerial(std::nullopt, 1000, 1, error), 1000u);
    EXPECT_EQ(FirstSerial(1041, std::nullopt, 1, error), 1042u);
    EXPECT_EQ(FirstSerial(1041, std::nullopt, 10, error), 1051u);
    EXPECT_EQ(FirstSerial(1041, 5000, 1, error), 5000u);  // a jump forward is allowed
    // Never back onto a number the log holds.
    EXPECT_FALSE(FirstSerial(1041, 1041, 1, error));
    EXPECT_NE(error.find("1041"), std::string::npos);
    EXPECT_FALSE(FirstSerial(1041, 3, 1, error));
    // A new log has no number to continue from.
    EXPECT_FALSE(FirstSerial(std::nullopt, std::nullopt, 1, error));
    EXPECT_NE(error.find("--serial-start"), std::string::npos);
    // Adding the step to the largest 64-bit number would wrap to 0, so the run is refused.
    EXPECT_FALSE(FirstSerial(std::numeric_limits<std::uint64_t>::max(), std::nullopt, 1, error));
}

}  // namespace
}  // namespace zanto
