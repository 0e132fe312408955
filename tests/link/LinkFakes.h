#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "link/SerialPort.h"
#include "support/FakeClock.h"
#include "support/RecordingHost.h"

namespace zanto::test {

// The memo texts of the connection check: the block range limit with bus commands (A: 4096
// bytes) and without (B: 256 bytes), and the note that byte access has none.
inline const std::string kNoticeA =
    "パフォーマンスの関係で、アクセスサイズを[AllRead]=４０９６バイト,[AllWrite]="
    "４０９６バイトに制限"
    "しています。";
inline const std::string kNoticeB =
    "パフォーマンスの関係で、アクセスサイズを[AllRead]=２５６バイト,[AllWrite]="
    "２５６バイトに制限して"
    "います。";
inline const std::string kNoticeC = "[ByteRead],[ByteWrite]は制限がありません。";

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
