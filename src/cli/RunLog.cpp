/*
 * Keeps one production log open and locked for a run and hands out serial numbers beside it. The
 * constructor locks the file before reading it, so another run that takes the same lock cannot
 * make the scan stale; append() then writes through the same descriptor. One mutex guards the
 * error text, the line-end flag and the serial counter. startSerials() must come before
 * nextSerial(), which otherwise returns nothing.
 */
#include "cli/RunLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace zanto::cli {

namespace {

// Reads errno, so it must run before a call such as ::close() that may change it.
std::string osText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

RunLog::RunLog(const std::string& path) : m_path(path) {
    m_fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) throw std::runtime_error(osText("cannot open the log", path));
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        const std::string text = busy ? "the log " + path + " is in use by another run"
                                      : osText("cannot lock the log", path);
        ::close(m_fd);
        // The destructor does not run when the constructor throws, which is why the descriptor is
        // closed by hand first.
        throw std::runtime_error(text);
    }
    std::string text;
    char buf[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(m_fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string message = osText("cannot read the log", path);
            ::close(m_fd);
            throw std::runtime_error(message);
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    m_scan = ScanLog(text);
    m_needsLineEnd = m_scan.tornBytes != 0;
}

RunLog::~RunLog() {
    if (m_fd >= 0) ::close(m_fd);  // also releases the lock
}

bool RunLog::append(const std::string& line) {
    std::lock_guard lock(m_mutex);
    const std::string text = (m_needsLineEnd ? "\n" : "") + line;
    // One write: with O_APPEND the line lands whole after everything before it.
    ssize_t n;
    do {
        n = ::write(m_fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(text.size())) {
        // A short write sets no errno, so one is supplied for the message.
        if (n >= 0) errno = ENOSPC;
        m_error = osText("cannot write the log", m_path);
        // What did land is a torn line; the next line starts on a line of its own.
        if (n > 0) m_needsLineEnd = true;
        return false;
    }
    // Cleared before the sync: the line is whole in the file even if fsync() fails.
    m_needsLineEnd = false;
    if (::fsync(m_fd) != 0) {
        m_error = osText("cannot sync the log", m_path);
        return false;
    }
    return true;
}

std::string RunLog::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

void RunLog::startSerials(std::uint64_t first, std::uint64_t step) {
    std::lock_guard lock(m_mutex);
    m_next = first;
    m_step = step;
}

std::optional<std::uint64_t> RunLog::nextSerial() {
    std::lock_guard lock(m_mutex);
    const auto n = m_next;
    // Comparing against the maximum minus the step keeps the test itself from wrapping. First 5
    // and step 10 give 5, 15, 25; the last number that fits is still returned, then nothing.
    if (n)
        m_next = *n > std::numeric_limits<std::uint64_t>::max() - m_step
                     ? std::nullopt
                     : std::optional<std::uint64_t>(*n + m_step);
    return n;
}

}  // namespace zanto::cli
