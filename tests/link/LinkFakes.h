#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Host.h"
#include "link/Clock.h"
#include "link/SerialPort.h"

namespace zanto::test {

// Time that moves only when the code under test sleeps or waits.
class FakeClock final : public Clock {
public:
    double now() override { return t; }
    void sleepMs(int ms) override {
        t += ms / 1000.0;
        sleptMs += ms;
    }
    double t = 86399.5;  // half a second before midnight: nothing may depend on the time of day
    long sleptMs = 0;
};

// Records the panels and the memo as a main window would show them.
class RecordingHost final : public Host {
public:
    void setPanel(int panel, const std::string& text) override {
        panels[panel] = text;
        log.push_back("panel" + std::to_string(panel) + "=" + text);
    }
    std::string panelText(int panel) const override {
        auto it = panels.find(panel);
        return it == panels.end() ? std::string() : it->second;
    }
    void setMemo(const std::string& text) override {
        memo = text;
        log.push_back("memo=" + text);
    }
    std::string memoText() const override { return memo; }
    void processEvents() override {
        ++events;
        if (onEvents) onEvents();
    }
    void selectSizeIndex(int) override {}
    int gridRow() const override { return 1; }
    int gridCol() const override { return 1; }
    void setCurrentCellText(const std::string&) override {}
    void gridFill() override {}
    void refreshModifyPanel() override {}
    void setBusy(bool) override {}
    std::string portListText(int index) const override { return std::to_string(index + 1); }

    std::map<int, std::string> panels;
    std::string memo;
    std::vector<std::string> log;
    int events = 0;
    std::function<void()> onEvents;
};

// A port whose board is a script: `respond` sees every write and may queue reply bytes.
class ScriptedPort final : public SerialPort {
public:
    explicit ScriptedPort(FakeClock& clock) : m_clock(clock) {}

    void setPortNumber(int n) override { number = n; }
    bool open() override {
        ++opens;
        if (!openOk) return false;
        opened = true;
        return true;
    }
    void close() override {
        ++closes;
        opened = false;
    }
    bool isOpen() const override { return opened; }
    void setDtr(bool on) override { dtr = on; }
    void setRts(bool on) override { rts = on; }

    void discardInput() override {
        ++discards;
        input.clear();
    }
    void write(const std::vector<std::uint8_t>& bytes) override {
        writes.push_back(bytes);
        if (respond) respond(bytes, *this);
    }
    std::size_t bytesWaiting() override {
        if (onPoll) onPoll();
        return input.size();
    }
    std::vector<std::uint8_t> readAll() override {
        std::vector<std::uint8_t> out(input.begin(), input.end());
        input.clear();
        return out;
    }
    bool waitForBytes(int timeoutMs) override {
        ++waits;
        if (onPoll) onPoll();
        if (!input.empty()) return true;
        // Nothing there: the real port would block for the whole slice.
        m_clock.t += timeoutMs / 1000.0;
        if (onWait) onWait();
        if (onPoll) onPoll();
        return !input.empty();
    }
    PortError lastError() const override { return error; }
    std::string errorText() const override { return "scripted"; }
    std::string deviceName() const override { return "/dev/scripted"; }
    std::string accessGroup() const override { return group; }

    void queue(const std::vector<std::uint8_t>& bytes) {
        input.insert(input.end(), bytes.begin(), bytes.end());
    }
    void queue(const std::string& text) {
        queue(std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    std::function<void(const std::vector<std::uint8_t>&, ScriptedPort&)> respond;
    std::function<void()> onWait;  // after a look that found nothing
    std::function<void()> onPoll;  // at every look at the queue: bytes arriving over time
    std::deque<std::uint8_t> input;
    std::vector<std::vector<std::uint8_t>> writes;
    int number = 0;
    bool openOk = true;
    bool opened = true;
    bool dtr = false;
    bool rts = false;
    int opens = 0, closes = 0, discards = 0, waits = 0;
    PortError error = PortError::None;
    std::string group;

private:
    FakeClock& m_clock;
};

inline std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

}  // namespace zanto::test
