// The device definition file the program ships, checked against the chips' datasheet facts.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/DeviceFile.h"
#include "buffer/DeviceGeometry.h"

namespace zanto {
namespace {

// kChips fills these members by position, so their order matters there. A zero marks a value the
// family does not have: 24Cxx parts (family 2) leave addrBits at 0, 93Cxx parts (family 3) leave
// page and wordAddrBytes at 0.
struct ChipFacts {
    int family;
    int bytes;
    int page;           // 24Cxx page write size
    int wordAddrBytes;  // 24Cxx word-address bytes
    int addrBits;       // 93Cxx address bits (x8)
};

// From the datasheets of the parts.
const std::map<std::string, ChipFacts> kChips = {
    {"24C01", {2, 128, 8, 1, 0}},        {"24C02", {2, 256, 8, 1, 0}},
    {"24C04", {2, 512, 16, 1, 0}},       {"24C08", {2, 1024, 16, 1, 0}},
    {"24C16", {2, 2048, 16, 1, 0}},      {"24C32", {2, 4096, 32, 2, 0}},
    {"24C64", {2, 8192, 32, 2, 0}},      {"24C128", {2, 16384, 64, 2, 0}},
    {"24C256", {2, 32768, 64, 2, 0}},    {"24C512", {2, 65536, 128, 2, 0}},
    {"24C1024", {2, 131072, 256, 2, 0}}, {"93C46", {3, 128, 0, 0, 7}},
    {"93C56", {3, 256, 0, 0, 9}},        {"93C66", {3, 512, 0, 0, 9}},
    {"93C76", {3, 1024, 0, 0, 11}},      {"93C86", {3, 2048, 0, 0, 11}},
};

// A file that cannot be opened gives an empty string and no error, which is why SetUp asserts on
// raw. Binary mode keeps the line ends as they are.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sizes are shown in bits: 128 bytes are 1024 bits, so (1Kbit); 65536 bytes give (512Kbit); 131072
// bytes reach 1048576 bits and switch to (1Mbit).
std::string capacityText(int bytes) {
    int bits = bytes * 8;
    if (bits >= 1024 * 1024) return "(" + std::to_string(bits / (1024 * 1024)) + "Mbit)";
    return "(" + std::to_string(bits / 1024) + "Kbit)";
}

class ShippedDeviceFile : public ::testing::Test {
protected:
    void SetUp() override {
        raw = readBytes(ZANTO_SOURCE_DIR "/data/zanto.ini");
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on raw
        // having content.
        ASSERT_FALSE(raw.empty());
        table = LoadDeviceFile(ZANTO_SOURCE_DIR "/data/zanto.ini");
    }
    std::string raw;
    DeviceTable table;
};

TEST_F(ShippedDeviceFile, IsStrictCp932WithCrLf) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\n') {
            ASSERT_TRUE(i > 0 && raw[i - 1] == '\r') << "bare LF at " << i;
        }
        if (raw[i] == '\r') {
            ASSERT_TRUE(i + 1 < raw.size() && raw[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
    iconv_t cd = iconv_open("UTF-8", "CP932");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Three output bytes per input byte are enough: a half-width kana grows from one byte to
    // three, and a two-byte character needs three at most.
    std::string out(raw.size() * 3, '\0');
    char* in = raw.data();
    std::size_t inLeft = raw.size();
    char* o = out.data();
    std::size_t oLeft = out.size();
    std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    // Saved first, because iconv_close may change errno.
    int err = errno;
    iconv_close(cd);
    EXPECT_NE(r, static_cast<std::size_t>(-1)) << "undecodable byte, errno " << err;
    EXPECT_EQ(inLeft, 0u);
    // Shift-JIS, not UTF-8: the UTF-8 lead bytes of the kana would be E3.
    EXPECT_EQ(raw.find("\xE3"), std::string::npos);
}

TEST_F(ShippedDeviceFile, VersionLine) {
    // With position 0, rfind can match only at the start, which makes this a prefix test.
    EXPECT_EQ(table.IniVersion.rfind("Ver ", 0), 0u) << table.IniVersion;
}

TEST_F(ShippedDeviceFile, EveryEntryMatchesItsChip) {
    // This count, the lookup of each name and the size of seen at the end work together: a part
    // listed twice in place of another would keep the count at 16 but leave only 15 names in seen.
    ASSERT_EQ(table.entryCount(), static_cast<int>(kChips.size()));
    std::map<std::string, int> seen;
    for (int i = 0; i < table.entryCount(); ++i) {
        const DeviceEntry& row = table.DevTable[static_cast<std::size_t>(i)];
        SCOPED_TRACE(row.Name);
        auto it = kChips.find(row.Name);
        ASSERT_NE(it, kChips.end()) << "unknown part";
        ++seen[row.Name];
        const ChipFacts& chip = it->second;

        DeviceState s;
        std::string why;
        ASSERT_TRUE(ApplyDeviceRow(table, i, s, why)) << why;
        EXPECT_EQ(s.DevFamily, chip.family);
        // MemSize is an exponent: 7 stands for 128 bytes, 17 for 131072.
        EXPECT_EQ(1 << s.MemSize, chip.bytes);
        EXPECT_EQ(row.ListText, capacityText(chip.bytes));
        if (chip.family == 2) {
            EXPECT_EQ(s.PageSize, chip.page);
            EXPECT_EQ(s.AddrMode24, chip.wordAddrBytes);
            // One word-address byte leaves bits 10..8 to the select byte: 2 KiB at most.
            if (s.AddrMode24 == 1) {
                EXPECT_LE(chip.bytes, 2048);
            }
            EXPECT_EQ(chip.bytes % s.PageSize, 0);
        } else {
            EXPECT_EQ(s.AddrBits93, chip.addrBits);
            EXPECT_GE(s.AddrBits93, s.MemSize) << "every byte must be addressable";
        }
        for (std::size_t f = 7; f <= 12; ++f)
            EXPECT_FALSE(row.field(f).empty()) << "field " << f;
        // In UTF-8 each byte of a non-ASCII character is 0x80 or above. The cast below is needed
        // because char may be signed.
        bool japanese = false;
        for (char c : row.DevNote)
            japanese |= static_cast<unsigned char>(c) >= 0x80;
        EXPECT_TRUE(japanese) << "note: " << row.DevNote;
        for (std::size_t f = 13; f < DeviceEntry::kFields; ++f)
            EXPECT_TRUE(row.field(f).empty());
    }
    EXPECT_EQ(seen.size(), kChips.size());
}

TEST_F(ShippedDeviceFile, BuildCopiesItBesideThePrograms) {
    // Comparing raw bytes also catches a stale copy or one with converted line ends.
    EXPECT_EQ(readBytes(ZANTO_BIN_DIR "/zanto.ini"), raw);
}

}  // namespace
}  // namespace zanto
