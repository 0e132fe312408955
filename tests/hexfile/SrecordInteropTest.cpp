// Intel HEX and S-record files must agree with srecord's srec_cat, a widely used converter, both
// ways.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HexTestUtil.h"
#include "buffer/DeviceState.h"
#include "hexfile/IntelHex.h"
#include "hexfile/SRecord.h"

namespace zanto {
namespace {

// Fixture for tests that pass files between the program's own code and srec_cat. Files lie in
// m_dir; path() names them for the shell, while C++ calls use m_dir / name without quotes.
class SrecCat : public testing::Test {
protected:
    void SetUp() override {
        // A missing tool fails the test instead of skipping it, and the fatal assertion in SetUp
        // keeps the test body from running.
        ASSERT_EQ(std::system("srec_cat -VERSion >/dev/null 2>&1"), 0)
            << "srec_cat is missing (package srecord, installed by scripts/setup)";
    }

    // Runs srec_cat with the arguments; expects success without any warning.
    void srecCat(const std::string& args) {
        // Each run overwrites this file, so the checks below see the messages of this run only.
        const std::string err = (m_dir / "stderr.txt").string();
        const int rc = std::system(("srec_cat " + args + " 2>'" + err + "'").c_str());
        EXPECT_EQ(rc, 0) << "srec_cat " << args << "\n" << test::readFile(err);
        // A warning can leave the exit status at 0, so stderr has to be empty as well.
        EXPECT_EQ(test::readFile(err), "") << "srec_cat " << args;
    }

    // The quotes are part of the result, since it is pasted into a shell command.
    std::string path(const std::string& name) const { return "'" + (m_dir / name).string() + "'"; }

    test::TempDir m_dir;
};

TEST_F(SrecCat, ReadsEveryFileWeWrite) {
    // 16 bytes to 128 KiB. At 17 the addresses no longer fit the 16 bits of an Intel HEX data
    // record, so the file needs extended address records too.
    for (int memSize : {4, 7, 8, 12, 15, 16, 17}) {
        SCOPED_TRACE(memSize);
        DeviceState s;
        s.MemSize = memSize;
        // DataBuf is assigned directly and must have 1 << MemSize bytes to match the device.
        s.DataBuf = test::randomBytes(std::size_t{1} << memSize, 100u + memSize);
        ASSERT_TRUE(SaveHexFile((m_dir / "ours.hex").string(), s).saved);
        srecCat(path("ours.hex") + " -intel -o " + path("back.bin") + " -binary");
        // The string is only a container for raw bytes; they are converted to unsigned before the
        // comparison with DataBuf.
        const std::string back = test::readFile(m_dir / "back.bin");
        EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), s.DataBuf);
    }
}

// Options added to the end of the srec_cat command, and the power of two of the image size. Shared
// by the Intel HEX and the S-record test.
struct WrittenBySrecCat {
    const char* options;
    int memSize;
};

TEST_F(SrecCat, FilesItWritesLoadIntoTheSameBuffer) {
    // The block sizes test record lengths the program does not choose itself. With 7, 256 bytes
    // give 36 full records and a last one of 4; 255 is the most a record's one-byte count can
    // hold. Address length 2 is used with 64 KiB at most, as more would not fit.
    const WrittenBySrecCat cases[] = {
        {"", 8},
        {"", 16},
        {"", 17},
        {"-output_block_size=7", 8},
        {"-output_block_size=255", 17},
        {"-output_block_size=1", 12},
        {"--address-length=2", 16},
        {"--address-length=3", 17},
        {"--address-length=4", 17},
        {"-crlf", 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.options << " memSize " << c.memSize);
        const auto image = test::randomBytes(std::size_t{1} << c.memSize, 7u + c.memSize);
        test::writeFile(m_dir / "image.bin", std::string(image.begin(), image.end()));
        srecCat(path("image.bin") + " -binary -o " + path("theirs.hex") + " -intel " + c.options);
        // Only MemSize is set, so the comparison with the image also requires the load to give
        // DataBuf its full size.
        DeviceState s;
        s.MemSize = c.memSize;
        const HexLoadResult r = LoadHexFile((m_dir / "theirs.hex").string(), s);
        ASSERT_TRUE(r.loaded);
        // The plain message without any report: equal data alone would not show that every line
        // was accepted.
        EXPECT_EQ(r.message, kHexOpenDone);
        EXPECT_EQ(r.badLines, 0u);
        EXPECT_EQ(s.DataBuf, image);
    }
}

TEST_F(SrecCat, SparseFileLeavesTheGapsErased) {
    // 0x20000 bytes, the capacity of MemSize 17, so nothing in this test falls outside the buffer.
    const auto image = test::randomBytes(0x20000, 5);
    test::writeFile(m_dir / "image.bin", std::string(image.begin(), image.end()));
    // Two pieces: one across the 64 KiB boundary, one near the end.
    srecCat(path("image.bin") + " -binary -crop 0xFF00 0x10100 0x1FFF0 0x20000 -o " +
            path("sparse.hex") + " -intel");
    DeviceState s;
    s.MemSize = 17;
    const HexLoadResult r = LoadHexFile((m_dir / "sparse.hex").string(), s);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.badLines, 0u);
    for (std::size_t a = 0; a < image.size(); ++a) {
        // The same ranges as in the -crop option, whose upper ends are exclusive: 0x100FF is the
        // last byte kept of the first piece and 0x10100 must already be 0xFF.
        const bool kept = (a >= 0xFF00 && a < 0x10100) || a >= 0x1FFF0;
        // An assertion, so that a wrong load stops at its first address instead of reporting up to
        // 131072 of them.
        ASSERT_EQ(s.DataBuf[a], kept ? image[a] : 0xFF) << std::hex << a;
    }
}

TEST_F(SrecCat, LargeFileIntoSmallDeviceReportsWhatDidNotFit) {
    const auto image = test::randomBytes(0x20000, 6);
    test::writeFile(m_dir / "image.bin", std::string(image.begin(), image.end()));
    srecCat(path("image.bin") + " -binary -o " + path("big.hex") + " -intel");
    DeviceState s;
    // 256 bytes of buffer for a file of 131072: the load still succeeds, keeps the start of the
    // image and counts the rest.
    s.MemSize = 8;
    const HexLoadResult r = LoadHexFile((m_dir / "big.hex").string(), s);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.bytesBeyond, 0x20000u - 256);
    EXPECT_EQ(s.DataBuf, std::vector<std::uint8_t>(image.begin(), image.begin() + 256));
    // The number the user reads must be the same count, 130816, as in bytesBeyond.
    EXPECT_NE(r.message.find(std::to_string(0x20000 - 256)), std::string::npos);
}

// Random images of 256 B to 128 KiB, written by us, read back by srec_cat as S-records: it
// takes every record and checksum, and gives the image exactly.
TEST_F(SrecCat, ReadsEverySrecordFileWeWrite) {
    for (int memSize : {8, 11, 15, 16, 17}) {
        SCOPED_TRACE(memSize);
        DeviceState s;
        s.MemSize = memSize;
        s.DataBuf = test::randomBytes(std::size_t{1} << memSize, 200u + memSize);
        ASSERT_TRUE(SaveSrecFile((m_dir / "ours.s19").string(), s).saved);
        // The format is given by -motorola and not by the file name, so srec_cat cannot fall back
        // on another one.
        srecCat(path("ours.s19") + " -motorola -o " + path("back.bin") + " -binary");
        const std::string back = test::readFile(m_dir / "back.bin");
        EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), s.DataBuf);
    }
}

// S1, S2 and S3 files srec_cat writes, with its header, count and end records and record sizes
// of its choice, load into the same image and report nothing.
TEST_F(SrecCat, SrecordFilesItWritesLoadIntoTheSameBuffer) {
    // An S-record's count byte covers address, data and checksum. With 250 data bytes and the
    // three address bytes that 128 KiB needs, it is 254, just under the limit of 255. The last
    // case puts a text into the header and a start address into the end record; neither may reach
    // the buffer or be reported.
    const WrittenBySrecCat cases[] = {
        {"", 8},
        {"", 16},
        {"", 17},
        {"--address-length=2", 12},
        {"--address-length=3", 8},
        {"--address-length=3", 17},
        {"--address-length=4", 17},
        {"-output_block_size=1", 10},
        {"-output_block_size=250", 17},
        {"-header=zanto-test -execution-start-address=0x100", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.options << " memSize " << c.memSize);
        const auto image = test::randomBytes(std::size_t{1} << c.memSize, 11u + c.memSize);
        test::writeFile(m_dir / "image.bin", std::string(image.begin(), image.end()));
        srecCat(path("image.bin") + " -binary -o " + path("theirs.srec") + " -motorola " +
                c.options);
        DeviceState s;
        s.MemSize = c.memSize;
        // Calls the S-record loader directly, so the extension plays no part in the result.
        const HexLoadResult r = LoadSrecFile((m_dir / "theirs.srec").string(), s);
        ASSERT_TRUE(r.loaded) << r.message;
        EXPECT_EQ(r.message, kHexOpenDone);
        EXPECT_EQ(r.badLines, 0u);
        EXPECT_EQ(s.DataBuf, image);
    }
}

// Both ways through one file each: ours to srec_cat's Intel HEX, and back through its S-records.
TEST_F(SrecCat, SrecordAndIntelHexConvertIntoEachOther) {
    // MemSize 17 makes both formats carry addresses above 16 bits through the conversion.
    DeviceState s;
    s.MemSize = 17;
    s.DataBuf = test::randomBytes(std::size_t{1} << 17, 77);
    ASSERT_TRUE(SaveSrecFile((m_dir / "ours.mot").string(), s).saved);
    srecCat(path("ours.mot") + " -motorola -o " + path("theirs.hex") + " -intel");
    // Each direction loads into a state of its own, so the second check cannot pass on data left
    // by the first.
    DeviceState viaHex;
    viaHex.MemSize = 17;
    ASSERT_TRUE(LoadHexFile((m_dir / "theirs.hex").string(), viaHex).loaded);
    EXPECT_EQ(viaHex.DataBuf, s.DataBuf);
    ASSERT_TRUE(SaveHexFile((m_dir / "ours.hex").string(), s).saved);
    // Starts again from s and not from viaHex, so a failure here points to this direction alone.
    srecCat(path("ours.hex") + " -intel -o " + path("theirs.s37") + " -motorola");
    DeviceState viaSrec;
    viaSrec.MemSize = 17;
    const HexLoadResult r = LoadSrecFile((m_dir / "theirs.s37").string(), viaSrec);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.badLines, 0u);
    EXPECT_EQ(viaSrec.DataBuf, s.DataBuf);
}

}  // namespace
}  // namespace zanto
