#include "buffer/DeviceState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zanto {
namespace {

TEST(DeviceState, FreshBufferChecksums) {
    struct Case {
        int memSize;
        const char* text;
        std::int32_t sum;
    } cases[] = {
        {7, "CheckSum:7F80", 128 * 255},     {8, "CheckSum:FF00", 256 * 255},
        {9, "CheckSum:FE00", 512 * 255},     {16, "CheckSum:0000", 65536 * 255},
        {17, "CheckSum:0000", 131072 * 255}, {4, "CheckSum:0FF0", 16 * 255},
    };
    // CheckSum holds the full sum while the text shows its low 16 bits: 512 * 255 is 0x1FE00 and
    // reads FE00.
    for (const Case& c : cases) {
        DeviceState s;
        s.MemSize = c.memSize;
        s.resetBuffer();
        ASSERT_EQ(s.DataBuf.size(), std::size_t{1} << c.memSize);
        EXPECT_TRUE(std::all_of(s.DataBuf.begin(), s.DataBuf.end(),
                                [](std::uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(s.CheckSumText(), c.text) << c.memSize;
        EXPECT_EQ(s.CheckSum, c.sum);
    }
}

// Images larger than any chip (zanto-cli diff loads up to 16 MiB) sum past what an int holds:
// the digits stay the sum's low 16 bits, and nothing overflows.
TEST(DeviceState, ChecksumOfAnImageLargerThanAnyChip) {
    DeviceState s;
    s.MemSize = 24;
    s.resetBuffer();
    s.DataBuf[5] = 0xFE;  // 16 MiB of 0xFF less one: 0xFF000000 - 1
    EXPECT_EQ(s.CheckSumText(), "CheckSum:FFFF");
    EXPECT_EQ(s.CheckSum, 0x7EFFFFFF);
}

TEST(DeviceState, ChecksumFollowsTheBytes) {
    DeviceState s;
    s.MemSize = 8;
    s.resetBuffer();
    s.DataBuf[17] = 0x00;
    EXPECT_EQ(s.CheckSumText(), "CheckSum:FE01");
    std::fill(s.DataBuf.begin(), s.DataBuf.end(), 0);
    EXPECT_EQ(s.CheckSumText(), "CheckSum:0000");
    EXPECT_EQ(s.CheckSum, 0);
    s.DataBuf[0] = 0x0A;
    EXPECT_EQ(s.CheckSumText(), "CheckSum:000A") << "four upper-case digits, leading zeros";
    s.DataBuf[1] = 0xF0;
    EXPECT_EQ(s.CheckSumText(), "CheckSum:00FA");
    s.DataBuf[2] = 0x01;
    EXPECT_EQ(s.CheckSumDigits(), "00FB") << "the digits alone, as zanto-cli prints them";
    EXPECT_EQ(s.CheckSum, 0xFB);
}

// zanto-cli diff and checksum load images larger than any chip: their sum passes 2^31 and wraps,
// the digits still the low 16 bits.
TEST(DeviceState, ChecksumOfAnImagePastTwoGigaSumWraps) {
    DeviceState s;
    s.DataBuf.assign(std::size_t{1} << 24, 0xFF);  // 0xFF000000
    EXPECT_EQ(s.CheckSumDigits(), "0000");
    s.DataBuf[0] = 0xFE;
    EXPECT_EQ(s.CheckSumText(), "CheckSum:FFFF");
    EXPECT_EQ(s.CheckSum & 0xFFFF, 0xFFFF);
}

TEST(DeviceState, ResetDiscardsEdits) {
    DeviceState s;
    s.MemSize = 7;
    s.resetBuffer();
    s.DataBuf[5] = 0x12;
    s.resetBuffer();
    EXPECT_EQ(s.DataBuf[5], 0xFF);
    // A new MemSize is followed by resetBuffer(), which resizes DataBuf to match.
    s.MemSize = 9;
    s.resetBuffer();
    EXPECT_EQ(s.DataBuf.size(), 512u);
}

TEST(DeviceState, NoDeviceMeansNoBuffer) {
    DeviceState s;
    EXPECT_EQ(s.CheckSumText(), "CheckSum:0000");
    // Exponents outside the accepted range must leave the buffer empty rather than reach a shift
    // or a huge allocation.
    for (int bad : {-1, 31, 64}) {
        s.MemSize = bad;
        s.resetBuffer();
        EXPECT_TRUE(s.DataBuf.empty()) << bad;
    }
}

}  // namespace
}  // namespace zanto
