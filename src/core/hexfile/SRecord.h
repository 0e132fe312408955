#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hexfile/IntelHex.h"

namespace zanto {

struct DeviceState;

// Loads a Motorola S-record file into a fresh buffer of 2^MemSize bytes of 0xFF, which replaces
// DataBuf once the whole file is read, and reports it in the shape of the Intel HEX load. Data
// records S1, S2 and S3 (16-, 24- and 32-bit addresses) are stored in file order; the header
// (S0), counts (S5, S6) and end records (S7 to S9) are checked, not used, and do not end the
// reading; lines that do not start with "S" are skipped. A record with a wrong checksum, bad
// digits, a short line or a count too small for its address, and an S4 record, still loads what
// it carries (bad digits as 0) and is reported as a bad line. Data beyond the buffer is skipped
// and counted. A file without one well-formed data record is refused, the buffer as it was.
HexLoadResult LoadSrecFile(const std::string& path, DeviceState& state);
// The same from text already in memory; `name` is the file name the messages give.
HexLoadResult LoadSrecText(std::string_view text, DeviceState& state, std::string_view name = {});

// The refusal of a file that holds no S-record data record.
std::string NoSrecRecordsText(std::string_view name);

// The file text for a buffer: an S0 header without data, 16-byte data records from address 0
// with the shortest address that fits the buffer (S1 up to 64 KiB, S2 up to 16 MiB, S3 above),
// the matching end record (S9, S8, S7) with start address 0, CR LF line ends.
std::string FormatSrecText(std::span<const std::uint8_t> data);

// Writes DataBuf as an S-record file through the save of SaveHexFile (atomic, owner and links
// kept, a pipe or a device refused).
HexSaveResult SaveSrecFile(const std::string& path, const DeviceState& state);

}  // namespace zanto
