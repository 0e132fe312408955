#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "app/Host.h"

namespace zanto {
class SettingsStore;
struct DeviceState;
}  // namespace zanto

namespace zanto::cli {

// The main window as a terminal sees it: panel 1 messages become lines on stderr, panel 3
// progress is shown on stderr when it changes (redrawn in place on a terminal), the size list
// and the grid's current cell are plain state.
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

    // The current cell for an address: row = address / 16 + 1, column = address % 16 + 1.
    void setGridCell(int row, int col) {
        m_row = row;
        m_col = col;
    }
    std::string currentCellText() const { return m_cellText; }
    // Also print panel 2 (port and connection state) as it is set.
    void setShowPanel2(bool on) { m_showPanel2 = on; }
    // Ends a progress line still open on the terminal.
    void finish();

private:
    void line(const std::string& text);

    DeviceState& m_device;
    SettingsStore& m_settings;
    std::FILE* m_err;
    bool m_tty;
    bool m_progressOpen = false;
    bool m_showPanel2 = false;
    std::map<int, std::string> m_panels;
    std::string m_memo;
    std::string m_cellText;
    int m_row = 1;
    int m_col = 1;
};

}  // namespace zanto::cli
