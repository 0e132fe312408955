#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zanto {

// Elapsed time and time left of one block transfer, from the rate measured so far. The time
// before the first progress report (port open, connection check, power on) is counted in the
// elapsed time but not in the rate, and a done count that goes back or a new total (a verify
// after a write) starts a new measurement, so the estimate follows the part that runs now.
class TransferEstimate {
public:
    // A transfer begins at `now` (seconds of any steady clock).
    void start(double now);
    // A command of two transfers follows: `writeBytes` written, then `readBytes` read back at
    // `readLinePerByte` line bytes a byte. The time left then covers both: the read is reckoned
    // from the seconds a line byte took in the write until the read has a rate of its own.
    void plan(std::int64_t writeBytes, std::int64_t readBytes, double readLinePerByte);
    // `done` of `total` bytes at `now`; `lineBytes`, when known (>= 0), is the link's count of
    // bytes on the line.
    void update(double now, std::int64_t done, std::int64_t total, std::int64_t lineBytes = -1);
    // How far the whole command is, 0..1: by bytes, or with a plan by the time each part takes.
    double fraction() const;

    bool running() const { return m_running; }
    double elapsed(double now) const { return m_running ? now - m_start : 0.0; }
    // Seconds left at the measured rate: none until bytes have moved over a measurable time.
    std::optional<double> remaining(double now) const;
    std::int64_t done() const { return m_done; }
    std::int64_t total() const { return m_total; }

private:
    // Seconds a line byte took in the write, when measured.
    std::optional<double> lineSeconds() const;
    // Seconds left of a read of `bytes` still to come.
    std::optional<double> readSeconds(std::int64_t bytes) const;

    bool m_running = false;
    bool m_planned = false;
    std::int64_t m_planWrite = 0;
    std::int64_t m_planRead = 0;
    double m_readLinePerByte = 0;
    int m_phase = -1;           // the measurement running: 0 the write of a plan, 1 its read, ...
    double m_phaseSeconds = 0;  // of the write, measured when the read began
    std::int64_t m_firstLine = -1;
    std::int64_t m_lastLine = -1;
    std::optional<double> m_lineSeconds;  // kept from the write
    double m_start = 0;
    // The first report of the current measurement.
    double m_firstTime = 0;
    std::int64_t m_firstDone = 0;
    bool m_haveFirst = false;
    double m_lastTime = 0;
    std::int64_t m_done = 0;
    std::int64_t m_total = 0;
};

// A duration as the window shows it, in whole seconds: "45秒", "1分20秒", "2時間05分".
QString durationText(double seconds);
// "経過 1分20秒" / "残り 1分20秒"; without an estimate "残り --".
QString elapsedText(double seconds);
QString remainingText(std::optional<double> seconds);
// The transfer bar's text: "経過 1分20秒  残り 2分05秒".
QString barText(double elapsed, std::optional<double> remaining);

}  // namespace zanto
