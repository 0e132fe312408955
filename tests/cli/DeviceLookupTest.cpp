/*
 * Checks the way from a device name or number to a chip ready for access: loading the table,
 * finding the entry, and filling the state with its parameters and a fresh buffer. The fixture
 * loads the source tree's zanto.ini before each test; a test then sets opts.device and lets
 * setupDevice write into state. Each test starts with new options and state, but both carry over
 * between the calls inside one test.
 */
#include "cli/DeviceLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace zanto::cli {

namespace {

class DeviceLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        opts.iniPath = ZANTO_SOURCE_DIR "/data/zanto.ini";
        table = loadDeviceTable(opts);
        // Index 11 is looked up below; a failed ASSERT in SetUp keeps the test body from running
        // on a shorter table.
        ASSERT_GT(table.entryCount(), 11);
    }
    CliOptions opts;
    DeviceTable table;
    DeviceState state;
};

// Case is ignored, but the whole name must match, so 24C0 finds nothing. An index must be all
// digits and inside the table, whose last entry is 15.
TEST_F(DeviceLookupTest, FindsByNameOrIndex) {
    EXPECT_EQ(findDevice(table, "24C02"), 1);
    EXPECT_EQ(findDevice(table, "24c1024"), 10);
    EXPECT_EQ(findDevice(table, "93C46"), 11);
    EXPECT_EQ(findDevice(table, "3"), 3);
    EXPECT_EQ(findDevice(table, "0"), 0);
    EXPECT_EQ(findDevice(table, "16"), std::nullopt);
    EXPECT_EQ(findDevice(table, "-1"), std::nullopt);
    EXPECT_EQ(findDevice(table, "3x"), std::nullopt);
    EXPECT_EQ(findDevice(table, "24C0"), std::nullopt);
    EXPECT_EQ(findDevice(table, ""), std::nullopt);
}

TEST_F(DeviceLookupTest, NameWinsOverIndex) {
    // The third row is named 0, so "0" gives index 2 and not row A; no row is named 1, so "1"
    // falls back to the index.
    DeviceTable t = ParseDeviceFile("A 1 2 7\r\nB 1 2 8\r\n0 1 2 9\r\n");
    EXPECT_EQ(findDevice(t, "0"), 2);
    EXPECT_EQ(findDevice(t, "1"), 1);
}

TEST_F(DeviceLookupTest, SetsUpAWholeChipByDefault) {
    opts.device = "24c16";
    EXPECT_EQ(setupDevice(opts, table, state), 4);
    EXPECT_EQ(state.DevFamily, 2);
    EXPECT_EQ(state.MemSize, 11);
    EXPECT_EQ(state.PageSize, 16);
    EXPECT_EQ(state.AddrMode24, 1);
    // Sizes are powers of two: 11 means 2048 bytes, and AccessSize equal to MemSize means the
    // whole chip.
    EXPECT_EQ(state.AccessSize, 11);
    ASSERT_EQ(state.DataBuf.size(), 2048u);
    EXPECT_TRUE(std::all_of(state.DataBuf.begin(), state.DataBuf.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));
}

TEST_F(DeviceLookupTest, SizeLimitsTheBlockButNotBeyondTheChip) {
    opts.device = "24C256";
    opts.sizeBytes = 64;
    setupDevice(opts, table, state);
    // 64 bytes is 2 to the 6th.
    EXPECT_EQ(state.AccessSize, 6);
    EXPECT_EQ(state.DataBuf.size(), 32768u) << "the buffer is always the whole chip";

    opts.device = "93C46";
    opts.sizeBytes = 131072;
    setupDevice(opts, table, state);
    // 131072 is 2 to the 17th, but the 93C46 holds only 2 to the 7th, so the access size stops at
    // 7.
    EXPECT_EQ(state.AccessSize, 7);
    EXPECT_EQ(state.AddrBits93, 7);
}

TEST_F(DeviceLookupTest, SelectingAgainDiscardsTheBuffer) {
    opts.device = "24C01";
    setupDevice(opts, table, state);
    state.DataBuf[3] = 0;
    setupDevice(opts, table, state);
    EXPECT_EQ(state.DataBuf[3], 0xFF);
}

TEST_F(DeviceLookupTest, UsageErrors) {
    auto message = [&](const CliOptions& o, const DeviceTable& t) -> std::string {
        try {
            setupDevice(o, t, state);
        } catch (const UsageError& e) {
            return e.message;
        }
        return "";
    };
    EXPECT_NE(message(opts, table).find("--device"), std::string::npos);
    opts.device = "27C256";
    EXPECT_NE(message(opts, table).find("27C256"), std::string::npos);

    // The row parses without complaint; its MemSize of 20 is refused only when the device is set
    // up.
    DeviceTable bad = ParseDeviceFile("X (x) 2 20 8 1 0\r\n");
    opts.device = "X";
    EXPECT_NE(message(opts, bad).find("MemSize"), std::string::npos);

    CliOptions missing;
    missing.iniPath = "/nonexistent/zanto.ini";
    EXPECT_THROW(loadDeviceTable(missing), UsageError);
    missing.iniPath = ZANTO_SOURCE_DIR "/data";
    EXPECT_THROW(loadDeviceTable(missing), UsageError) << "a folder is not a device file";
}

}  // namespace
}  // namespace zanto::cli
