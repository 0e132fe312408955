/*
 * Turns byte buffers into Intel HEX text and compares the result, first in memory and then on
 * disk. The early cases give vectors to FormatHexText and check record layout, addresses and
 * checksums digit by digit. The later ones write with SaveHexFile and then read the file back as
 * raw text or through LoadHexFile. The last group makes the save fail and requires that whatever
 * was at the path stays and that the result names the path and a reason. Cases that rest on file
 * modes go through saveAsUnprivileged, which may run the save in a child process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HexTestUtil.h"
#include "app/TextHelpers.h"
#include "buffer/DeviceState.h"
#include "hexfile/IntelHex.h"

namespace zanto {
namespace {

namespace fs = std::filesystem;

// Only text ended by CR LF becomes a line, so a lone LF stays inside its line. After the loop
// `start` lies just past the last CR LF and must equal the text size, which catches a missing
// final line end. Empty text gives no lines and passes.
std::vector<std::string> splitCrLf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        out.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return out;
}

// MemSize keeps its default here, so the text these tests expect follows from the bytes in DataBuf
// alone.
DeviceState deviceWith(std::vector<std::uint8_t> data) {
    DeviceState s;
    s.DataBuf = std::move(data);
    return s;
}

TEST(HexSave, SixteenCountingBytes) {
    std::vector<std::uint8_t> data(16);
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<std::uint8_t>(i);
    // The checksum is the two's complement of the byte sum: 0x10 for the count plus 0x78 for 0 to
    // 15 gives 0x88, and 0x100 - 0x88 = 0x78.
    EXPECT_EQ(FormatHexText(data),
              ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
              ":00000001FF\r\n");
}

// Blocks holding nothing but 0xFF must not be skipped. Sixteen of them sum to 0xFF0, and the count
// 0x10 brings that to 0x1000, so the first checksum is 00. The second record adds 0x10 for its
// address and ends in F0.
TEST(HexSave, ErasedBlocksAreWritten) {
    const std::vector<std::uint8_t> data(32, 0xFF);
    EXPECT_EQ(FormatHexText(data),
              ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r\n"
              ":10001000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF0\r\n"
              ":00000001FF\r\n");
}

TEST(HexSave, ByteAndAddressDigitsKeepLeadingZeros) {
    std::vector<std::uint8_t> data(0x1240, 0x0A);
    const auto ls = splitCrLf(FormatHexText(data));
    // 0x1240 bytes make 0x124 records of 16 bytes plus the end record. Index 0x123 is therefore
    // the last data record, at address 0x1230.
    ASSERT_EQ(ls.size(), 0x125u);
    EXPECT_EQ(ls[0x123].substr(0, 9), ":10123000");
    EXPECT_EQ(ls[0x123].substr(9, 32), "0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A");
}

TEST(HexSave, Device256GivesSeventeenLines) {
    const auto data = test::randomBytes(256, 7);
    const auto ls = splitCrLf(FormatHexText(data));
    ASSERT_EQ(ls.size(), 17u);
    const char* hex = "0123456789ABCDEF";
    for (std::size_t r = 0; r < 16; ++r) {
        const std::string& l = ls[r];
        // One colon, 2 count digits, 4 address digits, 2 type digits, 32 data digits and 2
        // checksum digits make 43. Data therefore starts at column 9, and the first 41 characters
        // are the record without its checksum.
        ASSERT_EQ(l.size(), 43u);
        std::string addr = "00";
        addr += hex[r];
        addr += '0';
        EXPECT_EQ(l.substr(0, 9), ":10" + addr + "00");
        for (std::size_t i = 0; i < 16; ++i) {
            const int b = data[r * 16 + i];
            EXPECT_EQ(l[9 + 2 * i], hex[b >> 4]);
            EXPECT_EQ(l[10 + 2 * i], hex[b & 15]);
        }
        // The checksum is the one AddRecordChecksum gives for the record.
        std::string body = l.substr(0, 41);
        AddRecordChecksum(body);
        EXPECT_EQ(body, l);
    }
    EXPECT_EQ(ls[16], ":00000001FF");
}

TEST(HexSave, AddressRecordsOnlyAbove64KiB) {
    // Sizes from 16 bytes to exactly 64 KiB fit 16-bit addresses, so the upper limit 16 is the
    // largest size without an address record. The line count is one per 16 bytes plus the end
    // record.
    for (int memSize = 4; memSize <= 16; ++memSize) {
        const std::string text =
            FormatHexText(std::vector<std::uint8_t>(std::size_t{1} << memSize));
        EXPECT_EQ(text.find(":02000004"), std::string::npos) << memSize;
        EXPECT_EQ(splitCrLf(text).size(), (std::size_t{1} << memSize) / 16 + 1);
    }
    const std::vector<std::uint8_t> big(0x20000, 0x00);
    const auto ls = splitCrLf(FormatHexText(big));
    // 128 KiB gives 0x2000 data records, one address record for the second 64 KiB and the end
    // record. No address record is expected for the first 64 KiB.
    ASSERT_EQ(ls.size(), 0x2000u + 2);
    std::size_t ext = 0;
    for (const auto& l : ls)
        ext += l.rfind(":02000004", 0) == 0;
    EXPECT_EQ(ext, 1u);
    // The last record below 64 KiB has address FFF0; then the upper half becomes 0001 and the
    // 16-bit address starts again at 0000. The checksum of the address record is 0x100 - (0x02 +
    // 0x04 + 0x01) = 0xF9.
    EXPECT_EQ(ls[0x0FFF], ":10FFF000" + std::string(32, '0') + "01");
    EXPECT_EQ(ls[0x1000], ":020000040001F9");
    EXPECT_EQ(ls[0x1001], ":10000000" + std::string(32, '0') + "F0");
    EXPECT_EQ(ls.back(), ":00000001FF");
}

TEST(HexSave, EveryChecksumIsTheOneAddRecordChecksumGives) {
    const auto ls = splitCrLf(FormatHexText(test::randomBytes(0x20000, 11)));
    ASSERT_EQ(ls.size(), 0x2000u + 2);
    std::size_t wrong = 0;
    for (const auto& l : ls) {
        std::string body = l.substr(0, l.size() - 2);
        AddRecordChecksum(body);
        // `wrong` grows only on a mismatch, because && stops earlier otherwise. Just the first
        // three are printed, so a general fault does not flood the log with thousands of lines.
        if (body != l && ++wrong <= 3) ADD_FAILURE() << l << " should be " << body;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(HexSave, RoundTripEveryDeviceSize) {
    test::TempDir dir;
    // Runs from 16 bytes to 128 KiB. Only 17 goes past 64 KiB, so it is the size that sends the
    // address record through both the writer and the loader.
    for (int memSize = 4; memSize <= 17; ++memSize) {
        SCOPED_TRACE(memSize);
        DeviceState out;
        out.MemSize = memSize;
        out.DataBuf = test::randomBytes(std::size_t{1} << memSize, static_cast<unsigned>(memSize));
        const std::string path = (dir / ("image" + std::to_string(memSize) + ".hex")).string();
        const HexSaveResult w = SaveHexFile(path, out);
        ASSERT_TRUE(w.saved) << w.message;
        EXPECT_EQ(w.message, kHexSaveDone);
        EXPECT_EQ(test::readFile(path), FormatHexText(out.DataBuf));

        DeviceState in;
        in.MemSize = memSize;
        const HexLoadResult r = LoadHexFile(path, in);
        ASSERT_TRUE(r.loaded);
        EXPECT_EQ(r.message, kHexOpenDone);
        EXPECT_EQ(r.badLines, 0u);
        EXPECT_EQ(r.bytesBeyond, 0u);
        EXPECT_EQ(in.DataBuf, out.DataBuf);
    }
}

TEST(HexSave, ReplacesTheWholeOldFileAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const fs::path path = dir / "old.hex";
    // The old content is far longer than the 58 characters of the new text, so any part of it left
    // behind would show in the comparison.
    test::writeFile(path, std::string(100000, 'x'));
    ::chmod(path.c_str(), 0640);
    const DeviceState s = deviceWith(std::vector<std::uint8_t>(16, 0xFF));
    const HexSaveResult r = SaveHexFile(path.string(), s);
    ASSERT_TRUE(r.saved) << r.message;
    EXPECT_EQ(test::readFile(path),
              ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r\n:00000001FF\r\n");
    // The mode 0640 set before the save must survive it, even if the save puts a new file in place
    // of the old one.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(HexSave, ThroughASymbolicLinkTheLinkStays) {
    test::TempDir dir;
    test::writeFile(dir / "real.hex", "old");
    // The link target is relative, so it resolves inside the temporary directory. A save that
    // renamed a new file onto the link's own path would turn the link into a regular file and
    // leave real.hex with "old".
    fs::create_symlink("real.hex", dir / "link.hex");
    const DeviceState s = deviceWith(std::vector<std::uint8_t>(16, 0));
    ASSERT_TRUE(SaveHexFile((dir / "link.hex").string(), s).saved);
    EXPECT_TRUE(fs::is_symlink(dir / "link.hex"));
    EXPECT_EQ(test::readFile(dir / "real.hex"), FormatHexText(s.DataBuf));
}

// Runs `save` in a child process without root's rights when the tests run as root, so that
// permission checks apply; returns what the child's save reported.
struct ChildResult {
    bool saved;
    // True only if the message contains the path and osError is not empty as well.
    bool messageNamesPath;
};

ChildResult saveAsUnprivileged(const std::function<HexSaveResult()>& save, const std::string& path,
                               const fs::path& chownDir) {
    if (::geteuid() != 0) {
        const HexSaveResult r = save();
        return {r.saved, r.message.find(path) != std::string::npos && !r.osError.empty()};
    }
    const uid_t nobody = 65534;
    // The iterator leaves out chownDir itself, which is why it gets its own chown below. The child
    // must own the folder: otherwise ReadOnlyFileIsNotReplaced could fail to save because of the
    // folder, and the file's mode would go untested.
    for (const auto& e : fs::recursive_directory_iterator(chownDir))
        EXPECT_EQ(::lchown(e.path().c_str(), nobody, nobody), 0);
    EXPECT_EQ(::chown(chownDir.c_str(), nobody, nobody), 0);
    ::chmod(chownDir.parent_path().c_str(), 0755);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to change first, since after setuid the process may no longer change it.
        // The child leaves by _exit so that it runs neither the destructor of the parent's TempDir
        // nor the rest of the test program.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(9);
        const HexSaveResult r = save();
        const bool names = r.message.find(path) != std::string::npos && !r.osError.empty();
        ::_exit((r.saved ? 1 : 0) | (names ? 2 : 0));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 9) << "could not drop root's rights";
    // Bit 0 carries `saved` and bit 1 `messageNamesPath`, so regular results are 0 to 3 and cannot
    // be confused with 9. A failed save with a proper message arrives as 2.
    return {(WEXITSTATUS(status) & 1) != 0, (WEXITSTATUS(status) & 2) != 0};
}

TEST(HexSave, ReadOnlyFolderKeepsTheOldFile) {
    test::TempDir dir;
    const fs::path folder = dir / "ro";
    fs::create_directory(folder);
    const fs::path path = folder / "image.hex";
    const std::string old = ":0100000042BD\r\n:00000001FF\r\n";
    test::writeFile(path, old);
    ::chmod(path.c_str(), 0666);  // the file itself could be written, the folder cannot
    ::chmod(folder.c_str(), 0555);
    const DeviceState s = deviceWith(test::randomBytes(256, 3));
    const ChildResult r =
        saveAsUnprivileged([&] { return SaveHexFile(path.string(), s); }, path.string(), folder);
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.messageNamesPath);
    EXPECT_EQ(test::readFile(path), old);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++entries;
    // One entry means that the old file is there and no temporary file stayed beside it.
    EXPECT_EQ(entries, 1u);
}

// On POSIX systems a rename needs write permission on the folder, not on the file it replaces. The
// save must therefore respect the file's own mode even though this folder would allow the
// replacement.
TEST(HexSave, ReadOnlyFileIsNotReplaced) {
    test::TempDir dir;
    const fs::path folder = dir / "rw";
    fs::create_directory(folder);
    const fs::path path = folder / "image.hex";
    test::writeFile(path, "keep");
    ::chmod(path.c_str(), 0444);
    const DeviceState s = deviceWith(test::randomBytes(64, 4));
    const ChildResult r =
        saveAsUnprivileged([&] { return SaveHexFile(path.string(), s); }, path.string(), folder);
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.messageNamesPath);
    EXPECT_EQ(test::readFile(path), "keep");
}

TEST(HexSave, PathsThatCannotBeWritten) {
    test::TempDir dir;
    test::writeFile(dir / "plain", "x");
    fs::create_directory(dir / "folder.hex");
    const std::vector<std::uint8_t> data(16, 1);
    // Three different causes: the parent folder does not exist, the parent is a regular file, and
    // the target itself is a folder.
    for (const fs::path& p :
         {dir / "missing" / "a.hex", dir / "plain" / "a.hex", dir / "folder.hex"}) {
        SCOPED_TRACE(p.string());
        const HexSaveResult r = SaveHexFile(p.string(), deviceWith(data));
        EXPECT_FALSE(r.saved);
        EXPECT_FALSE(r.osError.empty());
        EXPECT_EQ(r.message,
                  "ファイルを保存できませんでした: " + p.string() + " (" + r.osError + ")");
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.hex"));
    // Also shows that no temporary file was left or moved inside the folder.
    EXPECT_TRUE(fs::is_empty(dir / "folder.hex"));
}

// A pipe with no reader would block the save for ever; a device would get a file's text.
TEST(HexSave, PipeIsRefusedWithoutBlocking) {
    test::TempDir dir;
    const fs::path fifo = dir / "pipe.hex";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const DeviceState s = deviceWith(test::randomBytes(32, 9));
    for (const fs::path& p : {fifo, fs::path("/dev/null")}) {
        SCOPED_TRACE(p.string());
        const HexSaveResult r = SaveHexFile(p.string(), s);
        EXPECT_FALSE(r.saved);
        EXPECT_NE(r.osError.find("通常のファイルではありません"), std::string::npos) << r.osError;
        EXPECT_EQ(r.message,
                  "ファイルを保存できませんでした: " + p.string() + " (" + r.osError + ")");
    }
    // Both must keep their type, because replacing them by a rename would leave a regular file at
    // their path.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace zanto
