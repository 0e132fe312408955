#pragma once

// Test plumbing for the 93Cxx tests: a serial tap that records every command on the line (and
// can cut the line), and a decoder that turns the recorded port commands back into Microwire
// frames. The fake clock and the recording main window come from the shared test support.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "link/SerialPort.h"
#include "support/FakeClock.h"
#include "support/FakePort.h"
#include "support/RecordingHost.h"

namespace zanto::test {

// Sits between the link and the board: records each write (one command) and can cut the line
// after a given number of commands, from then on passing nothing either way.
class TapPort final : public ForwardingPort {
public:
    TapPort(SerialPort& inner, FakeClock& clock) : ForwardingPort(inner), m_clock(clock) {}

    void write(const std::vector<std::uint8_t>& bytes) override {
        if (cutAfter >= 0 && static_cast<long>(writes.size()) >= cutAfter) cut = true;
        if (cutWhen && !cut && cutWhen(bytes)) cut = true;
        writes.push_back(bytes);
        if (!cut) m_inner.write(bytes);
    }
    std::size_t bytesWaiting() override { return cut ? 0 : m_inner.bytesWaiting(); }
    std::vector<std::uint8_t> readAll() override {
        if (cut) return {};
        std::vector<std::uint8_t> reply = m_inner.readAll();
        if (mangle && !writes.empty()) mangle(writes.back(), reply);
        return reply;
    }
    bool waitForBytes(int timeoutMs) override {
        if (!cut) return m_inner.waitForBytes(timeoutMs);
        m_clock.t += timeoutMs / 1000.0;
        ++silentWaits;
        return false;
    }

    // Every command written since the last clear.
    std::vector<std::vector<std::uint8_t>> writes;
    long cutAfter = -1;  // cut the line before write number cutAfter (counted from the clear)
    // Cut the line before the first command for which this says true.
    std::function<bool(const std::vector<std::uint8_t>&)> cutWhen;
    bool cut = false;
    long silentWaits = 0;
    // Rewrites the reply to the last command, as a line or a board fault would.
    std::function<void(const std::vector<std::uint8_t>& command, std::vector<std::uint8_t>& reply)>
        mangle;

    void clear() {
        writes.clear();
        cutAfter = -1;
        cutWhen = nullptr;
        cut = false;
    }

private:
    FakeClock& m_clock;
};

// Counts of the commands in a recorded stretch of the line.
struct CommandCounts {
    int portWrites = 0, portReads = 0, dirs = 0, sendBits93 = 0, getByte93 = 0, other = 0;
    int total() const { return portWrites + portReads + dirs + sendBits93 + getByte93 + other; }
};

inline CommandCounts countCommands(const std::vector<std::vector<std::uint8_t>>& writes) {
    CommandCounts c;
    for (const auto& w : writes) {
        if (w.size() == 4 && w[0] == 'm' && w[1] == 'w') {
            ++c.portWrites;
        } else if (w.size() == 3 && w[0] == 'm' && w[1] == 'r') {
            ++c.portReads;
        } else if (w.size() == 4 && w[0] == 'm' && w[1] == 't') {
            ++c.dirs;
        } else if (w.size() == 4 && w[0] == '0') {
            ++c.sendBits93;
        } else if (w.size() == 1 && w[0] == '8') {
            ++c.getByte93;
        } else {
            ++c.other;
        }
    }
    return c;
}

using Command = std::vector<std::uint8_t>;

inline bool isCsWrite(const Command& w, bool high) {
    return w.size() == 4 && w[0] == 'm' && w[1] == 'w' && w[2] == 'c' &&
           ((w[3] & 0x08) != 0) == high;
}

// The commands of each chip-select frame, from the write that raises CS to the one that drops it.
inline std::vector<std::vector<Command>> commandFrames(const std::vector<Command>& writes) {
    std::vector<std::vector<Command>> frames;
    bool inFrame = false;
    for (const auto& w : writes) {
        if (!inFrame && isCsWrite(w, true)) {
            frames.emplace_back();
            inFrame = true;
        }
        if (inFrame) frames.back().push_back(w);
        if (inFrame && isCsWrite(w, false)) inFrame = false;
    }
    return frames;
}

// Bits of `value`, `count` of them, most significant first.
inline std::vector<int> bitsOf(unsigned value, int count) {
    std::vector<int> bits;
    for (int i = count - 1; i >= 0; --i)
        bits.push_back((value >> i) & 1u);
    return bits;
}

inline std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace zanto::test
