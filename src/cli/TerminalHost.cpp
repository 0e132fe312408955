/*
 * Shows a command's messages and transfer progress on one output stream, as plain lines or, on a
 * terminal, as a line redrawn in place. A redrawn line has no newline, so m_progressOpen records
 * that the cursor still stands on it, and line(), error() and the destructor call finish() to end
 * it. Quiet mode drops progress and collects status lines in m_held until showHeldLines() prints
 * them.
 */
#include "cli/TerminalHost.h"

#include <unistd.h>

#include <QCoreApplication>

#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "cli/Interrupt.h"
#include "i18n/Language.h"

namespace zanto::cli {

namespace {

// Rounds down, so 100 appears only once done reaches total: 14848 of 32768 is 45.3 and gives 45.
int percentOf(std::int64_t done, std::int64_t total) {
    if (total <= 0) return 0;
    if (done >= total) return 100;
    return static_cast<int>(done * 100 / total);
}

std::string duration(double seconds) {
    // Rounds to the nearest second before splitting, so 59.6 becomes "1:00" and not "0:60".
    auto s = static_cast<long long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

}  // namespace

std::string progressText(std::int64_t done, std::int64_t total, std::int64_t startDone,
                         double elapsed) {
    std::string text = std::to_string(percentOf(done, total)) + "% " + std::to_string(done) + "/" +
                       std::to_string(total) + " bytes";
    // Bytes done before the timing began would inflate the rate, so they are left out. With
    // startDone 0, 14848 of 32768 bytes in 10 s is 1484.8 per second, and the remaining 17920 take
    // "0:12".
    const std::int64_t measured = done - startDone;
    if (done < total && measured > 0 && elapsed > 0) {
        const double rate = static_cast<double>(measured) / elapsed;
        text += ", " + duration(static_cast<double>(total - done) / rate) + " left";
    }
    return text;
}

TerminalHost::TerminalHost(DeviceState& device, SettingsStore& settings, std::FILE* err)
    : m_device(device), m_settings(settings), m_err(err), m_tty(::isatty(::fileno(err)) != 0) {}

TerminalHost::~TerminalHost() {
    finish();
}

void TerminalHost::setPanel(int panel, const std::string& japanese) {
    // Compared before the store, so that a panel 3 text set again unchanged is not printed twice.
    const bool changed = m_panels[panel] != japanese;
    m_panels[panel] = japanese;
    if (japanese.empty()) return;
    // Kept as the core wrote it; shown in the chosen language.
    std::string text = i18n::CoreText(japanese);
    // "COM" + the port's list text is how the connection check names the port.
    if (!m_portPath.empty() && text.rfind("COM" + m_portPath, 0) == 0) text.erase(0, 3);
    if (panel == 1 || (panel == 2 && m_showPanel2)) {
        line(text);
    } else if (panel == 3 && changed && !m_progressSeen && !m_quiet) {
        // Transfers that report their byte counts get the fuller line of progress().
        if (m_tty) {
            // \r goes back to the line's start and \x1b[K clears what a longer earlier text left
            // behind.
            std::fprintf(m_err, "\r%s%s\x1b[K", m_prefix.c_str(), text.c_str());
            m_progressOpen = true;
        } else {
            std::fprintf(m_err, "%s%s\n", m_prefix.c_str(), text.c_str());
        }
        std::fflush(m_err);
    }
}

std::string TerminalHost::panelText(int panel) const {
    auto it = m_panels.find(panel);
    return it == m_panels.end() ? std::string() : it->second;
}

void TerminalHost::processEvents() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void TerminalHost::selectSizeIndex(int index) {
    m_settings.save("Settings", "AccessSize", std::to_string(index));
    // Index 0 stands for exponent 4, a range of 16 bytes; index 3 for 7, 128 bytes.
    m_device.AccessSize = index + 4;
}

std::string TerminalHost::portListText(int index) const {
    // A given path wins over the index; without one, indexes 0 to 19 give "1" to "20" and others
    // an empty text.
    if (!m_portPath.empty()) return m_portPath;
    return index >= 0 && index < 20 ? std::to_string(index + 1) : std::string();
}

void TerminalHost::progress(std::int64_t done, std::int64_t total) {
    // Set even when nothing is drawn, as it also silences the panel 3 texts in setPanel().
    m_progressSeen = true;
    if (m_quiet || total <= 0) return;
    const double now = m_clock->now();
    if (total != m_total || done < m_lastDone) {
        m_total = total;
        m_startDone = done;
        m_start = now;
        m_lastDraw = now;
        // -1 matches no real percentage, so the first report of a transfer is always shown.
        m_lastPercent = -1;
    }
    m_lastDone = done;
    const int percent = percentOf(done, total);
    if (m_tty) {
        // In place: at each new percent, and often enough for the time left to count down.
        if (percent == m_lastPercent && now - m_lastDraw < 0.5) return;
        const std::string text = progressText(done, total, m_startDone, now - m_start);
        std::fprintf(m_err, "\r%s%s\x1b[K", m_prefix.c_str(), text.c_str());
        m_progressOpen = true;
    } else {
        // Into a log: a line at each tenth of the way, and at least once a minute on a long
        // transfer.
        if (m_lastPercent >= 0 && percent / 10 == m_lastPercent / 10 && now - m_lastDraw < 60) {
            // Moving from 41 to 49 stays silent and 50 prints. m_lastDraw is left alone here, so
            // the minute counts from the last printed line.
            m_lastPercent = percent;
            return;
        }
        const std::string text = progressText(done, total, m_startDone, now - m_start);
        std::fprintf(m_err, "%s%s\n", m_prefix.c_str(), text.c_str());
    }
    m_lastPercent = percent;
    m_lastDraw = now;
    std::fflush(m_err);
}

bool TerminalHost::cancelRequested() {
    return interruptRequested();
}

void TerminalHost::showHeldLines() {
    std::vector<std::string> held;
    // The list is emptied first and quiet switched off, or line() would put the texts back into
    // m_held.
    held.swap(m_held);
    const bool quiet = m_quiet;
    m_quiet = false;
    for (const std::string& text : held)
        line(text);
    m_quiet = quiet;
}

void TerminalHost::finish() {
    // Does nothing without an open line, so repeated calls add no blank lines.
    if (!m_progressOpen) return;
    std::fputc('\n', m_err);
    std::fflush(m_err);
    m_progressOpen = false;
}

void TerminalHost::status(const std::string& text) {
    line(i18n::CoreText(text));
}

void TerminalHost::error(const std::string& text) {
    finish();
    // Written directly, because line() would hold the text back on a quiet host.
    std::fprintf(m_err, "%s%s\n", m_prefix.c_str(), i18n::CoreText(text).c_str());
    std::fflush(m_err);
}

void TerminalHost::line(const std::string& text) {
    if (m_quiet) {
        m_held.push_back(text);
        return;
    }
    finish();
    std::fprintf(m_err, "%s%s\n", m_prefix.c_str(), text.c_str());
    std::fflush(m_err);
}

}  // namespace zanto::cli
