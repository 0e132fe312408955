#pragma once

// The test support's serial ports: a fake with a harmless default for every call (a test sets
// only what it looks at, and may script a board that answers each write), and a base for ports
// that sit in front of another one and pass everything on.

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "link/SerialPort.h"
#include "support/FakeClock.h"

namespace zanto::test {

class FakePort : public SerialPort {
public:
    // Waits that find nothing move `clock` by their time-out, as a real port would block.
    explicit FakePort(FakeClock* clock = nullptr) : m_clock(clock) {}

    void setPortNumber(int n) override { number = n; }
    bool open() override {
        ++opens;
        if (!openOk) return false;
        if (broken.count(number) != 0) {
            error = failWith;
            m_errorFromOpen = true;
            return false;
        }
        // What a failed open left behind is gone once an open works.
        if (m_errorFromOpen) error = PortError::None;
        m_errorFromOpen = false;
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
        if (m_clock != nullptr) m_clock->t += timeoutMs / 1000.0;
        if (onWait) onWait();
        if (onPoll) onPoll();
        return !input.empty();
    }
    PortError lastError() const override { return error; }
    std::string errorText() const override { return errorMessage; }
    std::string deviceName() const override { return deviceOf ? deviceOf(number) : device; }
    std::string accessGroup() const override { return group; }

    void queue(const std::vector<std::uint8_t>& bytes) {
        input.insert(input.end(), bytes.begin(), bytes.end());
    }
    void queue(const std::string& text) {
        queue(std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // The board: sees every write and may queue reply bytes.
    std::function<void(const std::vector<std::uint8_t>&, FakePort&)> respond;
    std::function<void()> onWait;  // after a look that found nothing
    std::function<void()> onPoll;  // at every look at the queue: bytes arriving over time
    std::deque<std::uint8_t> input;
    std::vector<std::vector<std::uint8_t>> writes;

    int number = 0;
    bool openOk = true;    // false: every open fails, the error left as it is
    std::set<int> broken;  // port numbers whose open fails with failWith
    PortError failWith = PortError::NotFound;
    bool opened = false;
    bool dtr = false;
    bool rts = false;
    int opens = 0, closes = 0, discards = 0, waits = 0;
    PortError error = PortError::None;
    std::string errorMessage = "scripted";
    std::string device = "/dev/scripted";
    std::function<std::string(int number)> deviceOf;  // when set, the name per port number
    std::string group;

private:
    FakeClock* m_clock;
    bool m_errorFromOpen = false;
};

// Passes every call on to `inner`; a tap or fault injector overrides what it changes.
class ForwardingPort : public SerialPort {
public:
    explicit ForwardingPort(SerialPort& inner) : m_inner(inner) {}

    void setPortNumber(int n) override { m_inner.setPortNumber(n); }
    bool open() override { return m_inner.open(); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    void setDtr(bool on) override { m_inner.setDtr(on); }
    void setRts(bool on) override { m_inner.setRts(on); }
    void discardInput() override { m_inner.discardInput(); }
    void write(const std::vector<std::uint8_t>& bytes) override { m_inner.write(bytes); }
    std::size_t bytesWaiting() override { return m_inner.bytesWaiting(); }
    std::vector<std::uint8_t> readAll() override { return m_inner.readAll(); }
    bool waitForBytes(int timeoutMs) override { return m_inner.waitForBytes(timeoutMs); }
    PortError lastError() const override { return m_inner.lastError(); }
    std::string errorText() const override { return m_inner.errorText(); }
    std::string deviceName() const override { return m_inner.deviceName(); }
    std::string accessGroup() const override { return m_inner.accessGroup(); }

protected:
    SerialPort& m_inner;
};

}  // namespace zanto::test
