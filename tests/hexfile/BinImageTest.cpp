/*
 * Raw images are loaded into and saved from a DeviceState, and the buffer is checked together with
 * what the call reports. A test builds a device with a filled buffer, feeds it an image from
 * memory or from a file in a temporary directory, then compares the bytes, counts, message and
 * checksum text. LoadBinBytes serves as the yardstick for LoadBinFile, which must report the same
 * for the same content. Refused loads must leave the old fill in place.
 */
#include "hexfile/BinImage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HexTestUtil.h"
#include "buffer/DeviceState.h"

namespace zanto {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// MemSize is an exponent: 8 gives 256 bytes, 17 gives 131072. It is set before resetBuffer, which
// sizes the buffer by it. The default fill is neither 0x00 nor 0xFF, so a stale byte cannot pass
// for the 0xFF padding of a short image.
DeviceState deviceOf(int memSize, std::uint8_t fill = 0x5A) {
    DeviceState s;
    s.MemSize = memSize;
    s.resetBuffer();
    std::fill(s.DataBuf.begin(), s.DataBuf.end(), fill);  // the old contents must go on a load
    return s;
}

// Built from the iterator range, so zero bytes inside the image do not cut the string short when
// it is compared with a file's contents.
std::string asText(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Only the last extension of the last path component counts, in either case, and whatever is not
// .bin falls back to Hex. A name that is just ".bin" counts as Bin, although std::filesystem would
// see no extension there.
TEST(ImageFormat, FollowsTheExtension) {
    const struct {
        const char* path;
        ImageFormat format;
    } cases[] = {
        {"image.bin", ImageFormat::Bin},
        {"IMAGE.BIN", ImageFormat::Bin},
        {"a/b/x.Bin", ImageFormat::Bin},
        {".bin", ImageFormat::Bin},
        {"image.hex", ImageFormat::Hex},
        {"image.HEX", ImageFormat::Hex},
        {"image", ImageFormat::Hex},
        {"image.bin.hex", ImageFormat::Hex},
        {"image.binary", ImageFormat::Hex},
        {"bin", ImageFormat::Hex},
        {"", ImageFormat::Hex},
        {"dir.bin/image.txt", ImageFormat::Hex},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatForPath(c.path), c.format) << c.path;
}

// Save and load through files of every chip size: the file is exactly the buffer.
TEST(BinImage, RoundTripOfEverySize) {
    test::TempDir dir;
    // From 256 bytes to 128 KiB, doubling each time.
    for (int memSize = 8; memSize <= 17; ++memSize) {
        SCOPED_TRACE(memSize);
        DeviceState out = deviceOf(memSize);
        out.DataBuf = test::randomBytes(std::size_t{1} << memSize, static_cast<unsigned>(memSize));
        const std::string path = (dir / ("image" + std::to_string(memSize) + ".bin")).string();
        const ImageSaveResult w = SaveImageFile(path, out, FormatForPath(path));
        ASSERT_TRUE(w.saved) << w.message;
        EXPECT_EQ(w.message, kHexSaveDone);
        EXPECT_EQ(test::readFile(path), asText(out.DataBuf));

        // A fresh device, so that equality with the saved buffer can only come from the load.
        DeviceState in = deviceOf(memSize, 0x00);
        const ImageLoadResult r = LoadImageFile(path, in, FormatForPath(path));
        ASSERT_TRUE(r.loaded) << r.message;
        EXPECT_EQ(r.message, kHexOpenDone);
        EXPECT_EQ(in.DataBuf, out.DataBuf);
        EXPECT_EQ(r.bytesStored, out.DataBuf.size());
        EXPECT_EQ(r.bytesBeyond, 0u);
        EXPECT_EQ(r.checkSumText, out.CheckSumText());
    }
}

TEST(BinImage, LargerFileStoresWhatFitsAndReportsTheRest) {
    // 300 bytes against a 256-byte device: the first 256 are stored and 44 are counted as beyond.
    const Bytes file = test::randomBytes(300, 1);
    DeviceState s = deviceOf(8);
    const ImageLoadResult r = LoadBinBytes(file, s, "big.bin");
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(s.DataBuf, Bytes(file.begin(), file.begin() + 256));
    EXPECT_EQ(r.bytesStored, 256u);
    EXPECT_EQ(r.bytesBeyond, 44u);
    // Word for word the report of Intel HEX data beyond the device.
    EXPECT_EQ(r.message,
              "ファイルオープン完了。デバイスの容量 (256 バイト) を超えるデータ 44 "
              "バイトを無視しました。");
    EXPECT_EQ(r.checkSumText, s.CheckSumText());
}

TEST(BinImage, SmallerFileFillsFromZeroAndSaysHowMuch) {
    // The smallest file, a middling one and one byte short of full. With 100 bytes the message
    // must give 100 as read and 156 as remaining.
    for (std::size_t n : {1u, 100u, 255u}) {
        SCOPED_TRACE(n);
        const Bytes file = test::randomBytes(n, 2);
        DeviceState s = deviceOf(8);
        const ImageLoadResult r = LoadBinBytes(file, s, "small.bin");
        ASSERT_TRUE(r.loaded);
        for (std::size_t a = 0; a < 256; ++a)
            ASSERT_EQ(s.DataBuf[a], a < n ? file[a] : 0xFF) << a;
        EXPECT_EQ(r.bytesStored, n);
        EXPECT_EQ(r.bytesBeyond, 0u);
        EXPECT_EQ(r.message, "ファイルオープン完了。" + std::to_string(n) +
                                 " バイトを読み込みました (残りの " + std::to_string(256 - n) +
                                 " バイトは 0xFF)。");
    }
}

TEST(BinImage, FileMatchesBytesAcrossSizes) {
    // The file reader measures what lies past the buffer without keeping it.
    test::TempDir dir;
    // One byte, then one below, at and above the 256-byte capacity, then a file far larger than
    // the buffer, with 69744 bytes beyond it.
    for (std::size_t n : {1u, 255u, 256u, 257u, 70000u}) {
        SCOPED_TRACE(n);
        const Bytes file = test::randomBytes(n, 3);
        test::writeFile(dir / "x.bin", asText(file));
        DeviceState a = deviceOf(8), b = deviceOf(8);
        const ImageLoadResult fromFile = LoadBinFile((dir / "x.bin").string(), a);
        // The file's path is passed as the name too, so that a message quoting it would still be
        // equal for both loaders.
        const ImageLoadResult fromBytes = LoadBinBytes(file, b, (dir / "x.bin").string());
        EXPECT_TRUE(fromFile.loaded);
        EXPECT_EQ(a.DataBuf, b.DataBuf);
        EXPECT_EQ(fromFile.message, fromBytes.message);
        EXPECT_EQ(fromFile.bytesStored, fromBytes.bytesStored);
        EXPECT_EQ(fromFile.bytesBeyond, fromBytes.bytesBeyond);
    }
}

TEST(BinImage, RefusalsKeepTheBuffer) {
    test::TempDir dir;
    test::writeFile(dir / "empty.bin", "");
    // Opening a pipe for reading normally blocks until a writer appears, and this one has none, so
    // a loader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
    // A missing file and a directory get the fixed message; an empty file, a pipe and a device are
    // named with their path. /dev/zero never reaches an end, so it must be refused before it is
    // read to the end.
    const struct {
        fs::path path;
        std::string message;
    } cases[] = {
        {dir / "empty.bin", "ファイルが空です: " + (dir / "empty.bin").string()},
        {dir / "missing.bin", kHexOpenFailed},
        {dir.path(), kHexOpenFailed},
        {dir / "pipe.bin", "ファイルをオープンできませんでした: " + (dir / "pipe.bin").string() +
                               " (通常のファイルではありません (名前付きパイプ))"},
        {"/dev/zero",
         "ファイルをオープンできませんでした: /dev/zero (通常のファイルではありません "
         "(キャラクタデバイス))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        DeviceState s = deviceOf(8);
        const ImageLoadResult r = LoadBinFile(c.path.string(), s);
        EXPECT_FALSE(r.loaded);
        EXPECT_EQ(r.message, c.message);
        // The fill is intact over all 256 bytes, so nothing was cleared or partly stored before
        // the refusal.
        EXPECT_EQ(s.DataBuf, Bytes(256, 0x5A));
    }
}

TEST(BinImage, SaveRefusesWhatIsNoFile) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.bin");
    const DeviceState s = deviceOf(8);
    // A pipe, a directory, and a file whose parent directory does not exist.
    for (const fs::path& p : {dir / "pipe.bin", dir / "folder.bin", dir / "no" / "x.bin"}) {
        SCOPED_TRACE(p.string());
        const ImageSaveResult r = SaveBinFile(p.string(), s);
        EXPECT_FALSE(r.saved);
        // The system's wording may vary, so the test asks only that there is one and that the
        // message quotes it.
        EXPECT_FALSE(r.osError.empty());
        EXPECT_EQ(r.message,
                  "ファイルを保存できませんでした: " + p.string() + " (" + r.osError + ")");
    }
    // The refused save must not have replaced the pipe with a regular file.
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.bin"));
}

// The choice of format matters: the same buffer saved as Intel HEX is text that the raw loader
// would take byte for byte, and the raw file is no Intel HEX.
TEST(BinImage, FormatsAreNotMixedUp) {
    test::TempDir dir;
    DeviceState s = deviceOf(8);
    s.DataBuf = test::randomBytes(256, 4);
    ASSERT_TRUE(SaveImageFile((dir / "a.hex").string(), s, ImageFormat::Hex).saved);
    ASSERT_TRUE(SaveImageFile((dir / "a.bin").string(), s, ImageFormat::Bin).saved);
    EXPECT_EQ(test::readFile(dir / "a.hex"), test::hexImage(s.DataBuf));
    EXPECT_EQ(test::readFile(dir / "a.bin"), asText(s.DataBuf));
    // Starts with the 0x5A fill, so the comparison below proves that the text was decoded back to
    // the same 256 bytes.
    DeviceState back = deviceOf(8);
    EXPECT_TRUE(LoadImageFile((dir / "a.hex").string(), back, ImageFormat::Hex).loaded);
    EXPECT_EQ(back.DataBuf, s.DataBuf);
}

}  // namespace
}  // namespace zanto
