#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "production/ProductionLog.h"

namespace zanto::cli {

// The production log file of one run: opened for appending (made when missing), locked for the
// whole run so that no second run numbers chips from it meanwhile, and read once to continue
// it. Every line goes out in one write and is synced to the disk before append() returns, so
// a line is on the disk whole or, after a power cut, as a torn last line that the next run
// ignores.
class RunLog {
public:
    // Throws std::runtime_error naming the file and the OS text when it cannot be opened, read
    // or locked.
    explicit RunLog(const std::string& path);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    const std::string& path() const { return m_path; }
    // The log as it was when the run opened it.
    const LogScan& scan() const { return m_scan; }

    // Appends the line (with its line end) and syncs it; false, with the OS text in error(),
    // when it is not surely on the disk. Safe from several threads.
    bool append(const std::string& line);
    std::string error() const;

    // The serial numbers of this run: the first, then `step` after the last handed out. Nothing
    // once they would pass 2^64 - 1. Safe from several threads.
    void startSerials(std::uint64_t first, std::uint64_t step);
    std::optional<std::uint64_t> nextSerial();

private:
    std::string m_path;
    int m_fd = -1;
    LogScan m_scan;
    // A torn last line gets its line end before the next line, so that line stays whole.
    bool m_needsLineEnd = false;
    mutable std::mutex m_mutex;
    std::string m_error;
    std::optional<std::uint64_t> m_next;
    std::uint64_t m_step = 1;
};

}  // namespace zanto::cli
