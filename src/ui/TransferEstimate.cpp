/*
 * Estimates a transfer's time left from the rate between the first and last report of the current
 * measurement, and turns seconds into the texts shown. update() starts the clock itself if start()
 * was not called.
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

void TransferEstimate::update(double now, std::int64_t done, std::int64_t total) {
    if (!m_running) start(now);
    // The first report is only the base point of the rate; a new total or a falling count sets a
    // new one, while m_start and so the elapsed time run on.
    if (!m_haveFirst || total != m_total || done < m_done) {
        m_haveFirst = true;
        m_firstTime = now;
        m_firstDone = done;
    }
    m_lastTime = now;
    m_done = done;
    m_total = total;
}

std::optional<double> TransferEstimate::remaining(double now) const {
    if (!m_running || !m_haveFirst || m_total <= 0) return std::nullopt;
    if (m_done >= m_total) return 0.0;
    const double span = m_lastTime - m_firstTime;
    const auto moved = static_cast<double>(m_done - m_firstDone);
    if (span <= 0 || moved <= 0) return std::nullopt;
    // With reports of 0 of 1000 bytes at 2 s and 400 at 6 s, this is 600 * 4 / 400 = 6 s; asked at
    // 7 s, the answer is 5.
    const double left = static_cast<double>(m_total - m_done) * span / moved;
    // Between two reports (a page in its write cycle) the count goes on down.
    return std::max(0.0, left - std::max(0.0, now - m_lastTime));
}

QString durationText(double seconds) {
    const auto whole = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    const long long h = whole / 3600;
    const long long m = whole / 60 % 60;
    const long long s = whole % 60;
    // From one hour up the seconds are dropped: 3725 s gives "1時間02分".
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
    // Rounded down, so a second counts only when it is complete: 59.6 s shows 59, not one minute.
    return QCoreApplication::translate("TransferEstimate", "経過 %1")
        .arg(durationText(std::floor(seconds)));
}

QString remainingText(std::optional<double> seconds) {
    if (!seconds) return QCoreApplication::translate("TransferEstimate", "残り --");
    // Counting up to the next second: "0秒" only once the transfer has nothing left.
    return QCoreApplication::translate("TransferEstimate", "残り %1")
        .arg(durationText(std::ceil(*seconds)));
}

}  // namespace zanto
