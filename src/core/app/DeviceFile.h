#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// One entry line of the device definition file: fields 0..19 (empty when the line was short).
using DevRow = std::array<std::string, 20>;

// The device definition file "zanto.ini" as read at start-up. All texts are UTF-8.
struct DeviceTable {
    static constexpr int kMaxRows = 101;
    static constexpr int kTokenSlots = 65;

    std::vector<DevRow> DevTable;    // the entries read, in file order, at most kMaxRows
    std::string IniVersion;          // the last version line, empty when there was none
    int IgnoredRows = 0;             // entry lines after the first kMaxRows, not read
    std::uint64_t IgnoredBytes = 0;  // bytes of the file past kMaxDeviceFileBytes, not read
    std::string LoadError;           // why the file could not be read at all, empty when it could

    int entryCount() const { return static_cast<int>(DevTable.size()); }
    // Device list lines: field 0 padded with blanks to at least 9 characters, then field 1.
    std::vector<std::string> listLines() const;
    // One line saying what of the file was left unread (rows past the limit, bytes past the size
    // cap); empty when everything was read.
    std::string ignoredNote() const;
};

// Reads and decodes (code page 932) the file; a file that cannot be read gives an empty table
// with LoadError set. Only the first kMaxDeviceFileBytes bytes are read. A path that is not a
// regular file (a pipe, a device) is refused without waiting on it.
inline constexpr std::size_t kMaxDeviceFileBytes = std::size_t{16} << 20;
DeviceTable LoadDeviceFile(const std::string& path);
// Why the device file at `path` cannot be used, for the start-up box and zanto-cli: empty when it
// is a readable regular file; a text naming the path otherwise.
std::string DeviceFileRefusal(const std::string& path);
// The same from the file's raw bytes.
DeviceTable ParseDeviceFile(std::string_view cp932Bytes);

std::string ExpandTabs(std::string_view text);
std::array<std::string, DeviceTable::kTokenSlots> SplitEntryLine(std::string_view text);

}  // namespace zanto
