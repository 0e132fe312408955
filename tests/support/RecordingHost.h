#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/Host.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"

namespace zanto::test {

// A main window that remembers what the code under test did to it. Given a DeviceState,
// selecting a size line does what CmbSize_Click does (AccessSize = index + 4, and the index saved
// as "AccessSize" when settings are given too), and a grid fill takes a copy of the buffer.
class RecordingHost : public Host {
public:
    RecordingHost() = default;
    explicit RecordingHost(DeviceState& state) : m_state(&state) {}
    RecordingHost(DeviceState& state, SettingsStore& settings)
        : m_state(&state), m_settings(&settings) {}

    void setPanel(int panel, const std::string& text) override {
        panels[panel] = text;
        if (record) log.emplace_back(panel, text);
    }
    std::string panelText(int panel) const override {
        auto it = panels.find(panel);
        return it == panels.end() ? std::string() : it->second;
    }
    void setMemo(const std::string& text) override { memo = text; }
    std::string memoText() const override { return memo; }
    void processEvents() override {
        ++events;
        if (onEvents) onEvents();
    }
    void selectSizeIndex(int index) override {
        if (onSelect) onSelect();
        if (record) sizeSelections.push_back(index);
        if (m_state != nullptr) m_state->AccessSize = index + 4;
        if (m_settings != nullptr)
            m_settings->save("Settings", "AccessSize", std::to_string(index));
    }
    int gridRow() const override { return row; }
    int gridCol() const override { return col; }
    void setCurrentCellText(const std::string& text) override {
        if (record) cellTexts.push_back(text);
    }
    void gridFill() override {
        ++gridFills;
        if (record && m_state != nullptr) shownBuffer = m_state->DataBuf;
    }
    void refreshModifyPanel() override { ++panelRefreshes; }
    void setBusy(bool busy) override {
        if (record) busyLog.push_back(busy);
    }
    std::string portListText(int index) const override { return std::to_string(index + 1); }
    void progress(std::int64_t done, std::int64_t total) override {
        lastProgress = {done, total};
        ++progressCalls;
    }
    void transferPlan(std::int64_t writeBytes, std::int64_t readBytes,
                      double readLineBytesPerByte) override {
        plans.push_back({writeBytes, readBytes, readLineBytesPerByte});
    }
    bool cancelRequested() override {
        ++cancelPolls;
        return cancelWhen && cancelWhen();
    }

    // The texts one panel received, in order (since the log was last cleared).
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
    // Puts the current cell on the byte at `address`.
    void selectAddress(int address) {
        row = address / 16 + 1;
        col = address % 16 + 1;
    }

    // Off: only the latest texts and the counts are kept, no histories or copies (a benchmark
    // running many transfers through one host).
    bool record = true;
    std::map<int, std::string> panels;
    std::vector<std::pair<int, std::string>> log;  // every panel text, in order
    std::string memo;
    int events = 0;
    std::function<void()> onEvents;  // runs at every processEvents, as window events would
    std::function<void()> onSelect;  // runs at every size selection, before it takes effect
    std::vector<int> sizeSelections;
    int row = 1;
    int col = 1;
    std::vector<std::string> cellTexts;
    int gridFills = 0;
    std::vector<std::uint8_t> shownBuffer;  // what the grid shows since its last fill
    int panelRefreshes = 0;
    std::vector<bool> busyLog;
    std::pair<std::int64_t, std::int64_t> lastProgress{0, 0};
    int progressCalls = 0;
    struct Plan {
        std::int64_t writeBytes;
        std::int64_t readBytes;
        double readLineBytesPerByte;
    };
    std::vector<Plan> plans;  // every Host::transferPlan
    int cancelPolls = 0;
    std::function<bool()> cancelWhen;  // asked at every cancel poll

private:
    DeviceState* m_state = nullptr;
    SettingsStore* m_settings = nullptr;
};

// Consecutive repeats folded into one: the sequence of texts a user saw change.
inline std::vector<std::string> changes(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts)
        if (out.empty() || out.back() != t) out.push_back(t);
    return out;
}

}  // namespace zanto::test
