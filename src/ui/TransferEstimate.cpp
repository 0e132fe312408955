/*
 * Works out progress and time left from successive byte counts, and turns seconds into the
 * window's texts. Reports given to update() are grouped into phases, and a phase's rate comes from
 * its first and last report. With a plan, phase 0 is the write and phase 1 the read; the write's
 * seconds per line byte predict the read until it has a rate of its own. start() has to come
 * before plan(), since it resets everything.
 */
#include "TransferEstimate.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace zanto {

void TransferEstimate::start(double now) {
    *this = TransferEstimate();
    m_running = true;
    m_start = now;
    m_lastTime = now;
}

void TransferEstimate::plan(std::int64_t writeBytes, std::int64_t readBytes,
                            double readLinePerByte) {
    m_planned = writeBytes > 0 && readBytes > 0 && readLinePerByte > 0;
    m_planWrite = writeBytes;
    m_planRead = readBytes;
    m_readLinePerByte = readLinePerByte;
}

void TransferEstimate::update(double now, std::int64_t done, std::int64_t total,
                              std::int64_t lineBytes) {
    if (!m_running) start(now);
    // The very first report also opens a phase, taking m_phase from -1 to 0. A repeated count does
    // not; it only lengthens the measured span.
    if (!m_haveFirst || total != m_total || done < m_done) {
        // The write's own line rate stays for the read that follows it.
        if (m_phase == 0) {
            // Both values have to be taken before m_phase and the first-report fields change:
            // lineSeconds() measures only in phase 0, and m_lastTime is still the write's last
            // report.
            m_lineSeconds = lineSeconds();
            m_phaseSeconds = m_lastTime - m_firstTime;
        }
        ++m_phase;
        m_haveFirst = true;
        m_firstTime = now;
        m_firstDone = done;
        m_firstLine = lineBytes;
    }
    m_lastTime = now;
    m_done = done;
    m_total = total;
    m_lastLine = lineBytes;
}

std::optional<double> TransferEstimate::lineSeconds() const {
    // Without line counts both fields stay -1, so there is no line rate and a planned read cannot
    // be predicted.
    if (m_phase == 0 && m_firstLine >= 0 && m_lastLine > m_firstLine && m_lastTime > m_firstTime)
        return (m_lastTime - m_firstTime) / static_cast<double>(m_lastLine - m_firstLine);
    return m_phase > 0 ? m_lineSeconds : std::nullopt;
}

std::optional<double> TransferEstimate::readSeconds(std::int64_t bytes) const {
    const std::optional<double> line = lineSeconds();
    if (!line) return std::nullopt;
    // For example, 1000 bytes at 1.5 line bytes each and 0.001 s per line byte give 1.5 s.
    return static_cast<double>(bytes) * m_readLinePerByte * *line;
}

std::optional<double> TransferEstimate::remaining(double now) const {
    if (!m_running || !m_haveFirst || m_total <= 0) return std::nullopt;
    const bool writing = m_planned && m_phase == 0;
    const bool reading = m_planned && m_phase == 1;
    std::optional<double> left;
    const double span = m_lastTime - m_firstTime;
    const auto moved = static_cast<double>(m_done - m_firstDone);
    if (m_done >= m_total)
        left = 0.0;
    else if (span > 0 && moved > 0)
        left = static_cast<double>(m_total - m_done) * span / moved;
    else if (reading)
        left = readSeconds(m_total - m_done);
    // During the write the read's time is added; while that is unknown there is no estimate,
    // rather than one covering the write alone.
    if (writing && left) {
        const std::optional<double> read = readSeconds(m_planRead);
        if (!read) return std::nullopt;
        *left += *read;
    }
    if (!left) return std::nullopt;
    // Between two reports (a page in its write cycle) the count goes on down.
    return std::max(0.0, *left - std::max(0.0, now - m_lastTime));
}

double TransferEstimate::fraction() const {
    if (m_total <= 0) return 0.0;
    const double bytes = static_cast<double>(m_done) / static_cast<double>(m_total);
    if (!m_planned || m_phase > 1) return bytes;
    // The write's seconds a byte against the read's, once both are known.
    const double span = m_lastTime - m_firstTime;
    const auto moved = static_cast<double>(m_done - m_firstDone);
    std::optional<double> write;
    if (m_phase == 0 && span > 0 && moved > 0)
        write = span / moved * static_cast<double>(m_planWrite);
    else if (m_phase == 1)
        write = m_phaseSeconds;
    const std::optional<double> read = readSeconds(m_planRead);
    const double whole = static_cast<double>(m_planWrite + m_planRead);
    // Without both times progress goes by bytes: with 100 to write and 100 to read, half the read
    // gives 150 / 200 = 0.75.
    if (!write || !read || *write + *read <= 0) {
        const double done = static_cast<double>(m_done + (m_phase == 1 ? m_planWrite : 0));
        return std::min(1.0, done / whole);
    }
    // With a 10 s write and a 30 s read, half the write gives 5 / 40 = 0.125 and half the read 25
    // / 40 = 0.625.
    const double part = m_phase == 0 ? *write * bytes : *write + *read * bytes;
    return std::min(1.0, part / (*write + *read));
}

QString durationText(double seconds) {
    const auto whole = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    const long long h = whole / 3600;
    const long long m = whole / 60 % 60;
    const long long s = whole % 60;
    // From an hour up the seconds are dropped: 7545 s splits into 2, 5 and 45 and shows as 2時間05分.
    if (h > 0) {
        return QCoreApplication::translate("TransferEstimate", "%1時間%2分")
            .arg(h)
            .arg(m, 2, 10, QChar(u'0'));
    }
    if (m > 0) {
        return QCoreApplication::translate("TransferEstimate", "%1分%2秒")
            .arg(m)
            .arg(s, 2, 10, QChar(u'0'));
    }
    return QCoreApplication::translate("TransferEstimate", "%1秒").arg(s);
}

QString elapsedText(double seconds) {
    // Rounded down first because durationText() rounds to the nearest second: 59.9 s elapsed still
    // shows 59秒.
    return QCoreApplication::translate("TransferEstimate", "経過 %1")
        .arg(durationText(std::floor(seconds)));
}

QString remainingText(std::optional<double> seconds) {
    if (!seconds) return QCoreApplication::translate("TransferEstimate", "残り --");
    // Counting up to the next second: "0秒" only once the transfer has nothing left.
    return QCoreApplication::translate("TransferEstimate", "残り %1")
        .arg(durationText(std::ceil(*seconds)));
}

QString barText(double elapsed, std::optional<double> remaining) {
    return elapsedText(elapsed) + QStringLiteral("  ") + remainingText(remaining);
}

}  // namespace zanto
