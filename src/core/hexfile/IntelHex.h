#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zanto {

struct DeviceState;

// Texts of the File menu's load and save commands (status panel 1 and the dialogs).
inline constexpr const char* kHexPleaseWait = "しばらくお待ちください。";
inline constexpr const char* kHexOpenFailed = "ファイルをオープンできませんでした。";
inline constexpr const char* kHexLoading = "ファイルをロードしています..........";
inline constexpr const char* kHexOpenDone = "ファイルオープン完了";
inline constexpr const char* kHexOpenFilter = "Hexファイル|*.HEX|全てのファイル|*.*|";
inline constexpr const char* kHexOpenPreset = "*.HEX";
inline constexpr const char* kHexSaveFilter = "Hexファイル|*.hex|全てのファイル|*.*|";
inline constexpr const char* kHexDefaultExt = "HEX";
inline constexpr const char* kHexSaveCancelled = "ファイル保存をキャンセルしました。";
inline constexpr const char* kHexOverwriteText = "ファイルが存在します。上書きしますか？";
inline constexpr const char* kHexOverwriteTitle = "上書き保存";
inline constexpr const char* kHexSaving = "ファイルに保存中..... ";
inline constexpr const char* kHexSaveDone = "ファイルに保存終了。 ";

// What a load did. When `loaded` is false the buffer was left as it was.
struct HexLoadResult {
    bool loaded = false;
    std::string message;           // for status panel 1
    std::string checkSumText;      // CheckSumText of the new buffer (empty when not loaded)
    std::string osError;           // why the file could not be read (empty when it could)
    std::size_t lines = 0;         // lines read
    std::size_t bytesStored = 0;   // data bytes placed in the buffer (overwrites counted)
    std::size_t bytesBeyond = 0;   // data bytes addressed beyond the buffer, skipped
    std::size_t badLines = 0;      // records with a wrong checksum, bad digits or missing fields
    std::size_t firstBadLine = 0;  // line number (from 1) of the first of them, 0 when none
    std::size_t extent = 0;        // one past the highest address a byte was stored at
};

// Loads an Intel HEX file into a fresh buffer of 2^MemSize bytes of 0xFF, which replaces
// DataBuf once the whole file is read. Data records (00) are stored in file order, records 02
// and 04 set the base address, all other types are skipped (01 does not end the reading).
// Malformed records still load, with their bad digits counted as 0, and are reported. A file
// without one well-formed data record is not an image: the buffer stays as it was and the
// message says so (NoHexRecordsText). A path that is not a regular file is refused unopened.
HexLoadResult LoadHexFile(const std::string& path, DeviceState& state);
// The same from text already in memory; `name` is the file name the messages give.
HexLoadResult LoadHexText(std::string_view text, DeviceState& state, std::string_view name = {});

// The panel 1 report of a load that replaced the buffer: kHexOpenDone, then what was dropped.
std::string LoadReportText(std::size_t bufferSize, std::size_t bytesBeyond, std::size_t badLines,
                           std::size_t firstBadLine);
// The refusal of a file that holds no Intel HEX data record.
std::string NoHexRecordsText(std::string_view name);
// Panel 1 when a file to load cannot be opened: kHexOpenFailed, or for a pipe, a device and the
// like a text that names the path and says it is not a regular file.
std::string OpenRefusedText(const std::string& path);

// The file text for a buffer: 16-byte data records from address 0, CR LF line ends, an extended
// linear address record (04) before the first record of every 64 KiB segment above the first,
// then ":00000001FF".
std::string FormatHexText(std::span<const std::uint8_t> data);

struct HexSaveResult {
    bool saved = false;
    std::string message;  // for status panel 1
    std::string osError;  // why the file could not be written (empty when it was)
};

// Writes DataBuf as an Intel HEX file, through WriteWholeFile (app/Files.h): a failed save leaves
// any old file as it was, an existing file keeps its owner, group, mode and hard links, and a
// pipe or a device is refused.
HexSaveResult SaveHexFile(const std::string& path, const DeviceState& state);
// The same save of any file contents, with the same result and texts.
HexSaveResult SaveBytesFile(const std::string& path, std::string_view contents);

}  // namespace zanto
