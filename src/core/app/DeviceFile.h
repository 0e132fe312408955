#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// One entry line of the device definition file, its fields 0..19 as the file gives them: one
// blank-free token each, empty where the line was short. A whole-number field is decimal text
// and counts as 0 when empty; ApplyDeviceRow (buffer/DeviceGeometry.h) reads them as numbers.
struct DeviceEntry {
    static constexpr std::size_t kFields = 20;

    std::string Name;        // 0: device name, the left part of its device list line
    std::string ListText;    // 1: put right after the padded name in the list line ("(2Kbit)")
    std::string DevFamily;   // 2: whole number, 2 = 24Cxx (I2C), 3 = 93Cxx (Microwire)
    std::string MemSize;     // 3: whole number, capacity exponent: the chip holds 2^n bytes
    std::string PageSize;    // 4: whole number, bytes per page write of a 24Cxx
    std::string AddrMode24;  // 5: whole number, 1 = one word-address byte, else two
    std::string AddrBits93;  // 6: whole number, address bits a 93Cxx takes after its opcode
    std::string DevNote;     // 7: text for panel 4 of the status bar
    std::string Vdd;         // 8: supply voltage, shown after "VDD:" ("1.8～5.5V")
    std::string Endurance;   // 9: write cycles, shown after "Endurance:"
    std::string Density;     // 10: organisation, shown after "Density:" ("256x8bit")
    std::string WriteSpeed;  // 11: write cycle time, shown after "WriteSpeed:" ("5ms")
    std::string ClockSpeed;  // 12: highest bus clock, shown after "ClockSpeed:" ("400kHz")
    std::array<std::string, 7> Unused;  // 13..19: kept as read, never used

    // Field `i` (0..19) by its place on the line.
    std::string& field(std::size_t i);
    const std::string& field(std::size_t i) const;
};

// Fields 0..12 in their order on the line, by the names the program gives them ("DevFamily" for
// field 2, "VDD" for field 8, as zanto-cli devices and the refusal texts show them).
struct DeviceField {
    const char* name;
    std::string DeviceEntry::*text;
};
inline constexpr DeviceField kDeviceFields[] = {
    {"Name", &DeviceEntry::Name},
    {"ListText", &DeviceEntry::ListText},
    {"DevFamily", &DeviceEntry::DevFamily},
    {"MemSize", &DeviceEntry::MemSize},
    {"PageSize", &DeviceEntry::PageSize},
    {"AddrMode24", &DeviceEntry::AddrMode24},
    {"AddrBits93", &DeviceEntry::AddrBits93},
    {"DevNote", &DeviceEntry::DevNote},
    {"VDD", &DeviceEntry::Vdd},
    {"Endurance", &DeviceEntry::Endurance},
    {"Density", &DeviceEntry::Density},
    {"WriteSpeed", &DeviceEntry::WriteSpeed},
    {"ClockSpeed", &DeviceEntry::ClockSpeed},
};

// The device definition file "zanto.ini" as read at start-up. All texts are UTF-8.
struct DeviceTable {
    static constexpr int kMaxRows = 101;
    static constexpr int kTokenSlots = 65;

    std::vector<DeviceEntry> DevTable;  // the entries read, in file order, at most kMaxRows
    std::string IniVersion;             // the last version line, empty when there was none
    int IgnoredRows = 0;                // entry lines after the first kMaxRows, not read
    std::uint64_t IgnoredBytes = 0;     // bytes of the file past kMaxDeviceFileBytes, not read
    std::string LoadError;  // why the file could not be read at all, empty when it could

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
