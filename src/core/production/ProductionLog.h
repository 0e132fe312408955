#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// One line of a production log (JSON lines). A chip with a serial number has two: "reserved",
// written and synced before the number goes to the chip, then its result ("ok", "failed" or
// "stopped"). A chip that failed before a number was reserved has only its result, without
// a serial.
struct LogEntry {
    std::string time;         // ISO 8601, UTC
    std::string host;         // the machine that ran it
    std::string port;         // as given to --port
    std::string device;       // field 0 of the device entry
    std::string imageSha256;  // of the image file, lower-case hex
    std::optional<std::uint64_t> serial;
    std::string serialBytes;  // the bytes stamped, "00 00 03 E9"
    std::string result;       // "reserved", "ok", "failed", "stopped"
    std::string reason;       // why it failed or stopped
    std::optional<std::int64_t> mismatches;
    std::optional<double> seconds;  // the chip's time, on a result
    std::string version;            // the program's
};

// The entry as one JSON object and its line end; the members in the order of LogEntry, the
// empty ones left out.
std::string FormatLogLine(const LogEntry& entry);

// One line (without its line end) read back; nothing when it is no log line: not one JSON
// object of strings, numbers, true, false and null, or without "result".
std::optional<LogEntry> ParseLogLine(std::string_view line);

// What a run needs to know of the log it continues.
struct LogScan {
    std::size_t lines = 0;                 // complete lines
    std::size_t badLines = 0;              // complete lines that are no log line
    std::size_t firstBadLine = 0;          // 1-based
    std::size_t completeBytes = 0;         // the bytes up to the end of the last complete line
    std::size_t tornBytes = 0;             // after it: a last line without its line end
    std::optional<std::uint64_t> highest;  // the highest serial of any line
    // Reserved numbers without a result line, in log order (their run ended before the chip
    // was done); each with its reservation line.
    std::vector<LogEntry> unfinished;
};

LogScan ScanLog(std::string_view text);

}  // namespace zanto
