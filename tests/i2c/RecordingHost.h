/*
 * Replaces the main window and the clock, so that operations can run without a GUI or real waiting
 * and be examined afterwards. Calls through the Host interface are stored in public members that a
 * test reads, presets or clears directly. Choosing a size and filling the grid also touch the
 * shared DeviceState and SettingsStore, which are held by reference and must outlive the host.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Host.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "link/Clock.h"

namespace zanto::test {

// A main window that remembers what the operations did to it.
class RecordingHost : public Host {
public:
    RecordingHost(DeviceState& state, SettingsStore& settings)
        : m_state(state), m_settings(settings) {}

    void setPanel(int panel, const std::string& text) override {
        // Valid panel numbers are 0 to 4 and are not checked. panels keeps just the latest text,
        // log keeps the whole sequence, and clearing one leaves the other as it was.
        panels[panel] = text;
        log.emplace_back(panel, text);
    }
    std::string panelText(int panel) const override { return panels[panel]; }
    void setMemo(const std::string& text) override { memo = text; }
    std::string memoText() const override { return memo; }
    void processEvents() override {
        ++eventsRun;
        if (onEvents) onEvents();
    }
    // CmbSize_Click: saves the line index as "AccessSize", then AccessSize = index + 4.
    void selectSizeIndex(int index) override {
        sizeSelections.push_back(index);
        m_state.AccessSize = index + 4;
        // The saved value is the index, not the size: index 3 saves "3" and sets AccessSize to 7.
        m_settings.save("Settings", "AccessSize", std::to_string(index));
    }
    int gridRow() const override { return row; }
    int gridCol() const override { return col; }
    void setCurrentCellText(const std::string& text) override { cellTexts.push_back(text); }
    void gridFill() override {
        ++gridFills;
        // A copy, so later changes to DataBuf don't show here until the next fill.
        shownBuffer = m_state.DataBuf;
    }
    void refreshModifyPanel() override { ++panelRefreshes; }
    void setBusy(bool busy) override { busyLog.push_back(busy); }
    std::string portListText(int index) const override { return std::to_string(index + 1); }

    // The texts one panel received, in order.
    std::vector<std::string> texts(int panel) const {
        std::vector<std::string> out;
        for (const auto& [p, t] : log)
            if (p == panel) out.push_back(t);
        return out;
    }
    bool showed(const std::string& text, int panel = 1) const {
        for (const auto& [p, t] : log)
            if (p == panel && t == text) return true;
        return false;
    }
    // Rows and columns count from 1, with 16 bytes to a row: address 0x42 (66) gives row 5, column
    // 3.
    void setAddress(int address) {
        row = address / 16 + 1;
        col = address % 16 + 1;
    }

    std::string panels[5];
    std::vector<std::pair<int, std::string>> log;
    std::string memo;
    int eventsRun = 0;
    std::function<void()> onEvents;
    std::vector<int> sizeSelections;
    int row = 1;
    int col = 1;
    std::vector<std::string> cellTexts;
    int gridFills = 0;
    std::vector<std::uint8_t> shownBuffer;  // what the grid shows since its last fill
    int panelRefreshes = 0;
    std::vector<bool> busyLog;

private:
    DeviceState& m_state;
    SettingsStore& m_settings;
};

// A clock that moves only when told to.
class FakeClock : public Clock {
public:
    double now() override { return t; }
    void sleepMs(int ms) override { t += ms / 1000.0; }
    double t = 1000.0;
};

}  // namespace zanto::test
