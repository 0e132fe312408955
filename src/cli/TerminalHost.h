#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/Host.h"
#include "link/Clock.h"

namespace zanto {
class SettingsStore;
struct DeviceState;
}  // namespace zanto

namespace zanto::cli {

// "45% 14848/32768 bytes, 0:12 left": a transfer's progress line. `elapsed` is the time the
// `done - startDone` bytes took; no estimate is given before any byte was measured.
std::string progressText(std::int64_t done, std::int64_t total, std::int64_t startDone,
                         double elapsed);

// The main window as a terminal sees it: panel 1 messages become lines on stderr, transfer
// progress a line on stderr (redrawn in place on a terminal), the size list and the grid's
// current cell are plain state.
class TerminalHost final : public Host {
public:
    TerminalHost(DeviceState& device, SettingsStore& settings, std::FILE* err = stderr);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    void setPanel(int panel, const std::string& text) override;
    std::string panelText(int panel) const override;
    void setMemo(const std::string& text) override { m_memo = text; }
    std::string memoText() const override { return m_memo; }
    void processEvents() override;
    // CmbSize_Click: the setting "AccessSize" holds the line index, AccessSize the exponent.
    void selectSizeIndex(int index) override;
    int gridRow() const override { return m_row; }
    int gridCol() const override { return m_col; }
    void setCurrentCellText(const std::string& text) override { m_cellText = text; }
    void gridFill() override {}
    void refreshModifyPanel() override {}
    void setBusy(bool) override {}
    std::string portListText(int index) const override;
    void progress(std::int64_t done, std::int64_t total) override;
    bool cancelRequested() override;

    // The current cell of an address is AddressCell(address) (buffer/GridColumns.h).
    void setGridCell(int row, int col) {
        m_row = row;
        m_col = col;
    }
    std::string currentCellText() const { return m_cellText; }
    // Also print panel 2 (port and connection state) as it is set.
    void setShowPanel2(bool on) { m_showPanel2 = on; }
    // Put before every line (the port, when several run at once).
    void setPrefix(const std::string& prefix) { m_prefix = prefix; }
    // The device path the port was given as: the texts that name the port ("COM1 : ...")
    // name it so, not the COM number it stands in for.
    void setPortPath(const std::string& path) { m_portPath = path; }
    // Whether progress is redrawn in place (default: whether the stream is a terminal).
    void setTerminal(bool on) { m_tty = on; }
    // No progress; status lines are kept back and printed only by showHeldLines().
    void setQuiet(bool on) { m_quiet = on; }
    // The status lines a quiet host kept back (a failure shows why it failed).
    void showHeldLines();
    // The time source of the progress estimate (default: the steady clock).
    void setClock(Clock& clock) { m_clock = &clock; }
    // Ends a progress line still open on the terminal.
    void finish();
    // A status line of the command's own (held back when quiet), and an error line (never);
    // core texts among them are shown in the chosen language.
    void status(const std::string& text);
    void error(const std::string& text);

private:
    void line(const std::string& text);

    DeviceState& m_device;
    SettingsStore& m_settings;
    std::FILE* m_err;
    bool m_tty;
    bool m_quiet = false;
    bool m_progressOpen = false;
    bool m_showPanel2 = false;
    std::string m_prefix;
    std::string m_portPath;
    std::vector<std::string> m_held;
    std::map<int, std::string> m_panels;
    std::string m_memo;
    std::string m_cellText;
    int m_row = 1;
    int m_col = 1;

    SteadyClock m_steady;
    Clock* m_clock = &m_steady;
    // The transfer the progress belongs to: a new one starts when the total changes or the
    // count goes back.
    bool m_progressSeen = false;
    std::int64_t m_total = 0;
    std::int64_t m_lastDone = 0;
    std::int64_t m_startDone = 0;
    double m_start = 0;
    double m_lastDraw = 0;
    int m_lastPercent = -1;
};

}  // namespace zanto::cli
