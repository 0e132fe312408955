#pragma once

// The chip commands over the simulated board on a timed full-duplex line (sim/LinePort): the
// clock is line time, an adapter latency and the board's receive buffer are set per rig, and
// the link runs strict or fast. For mode comparisons and the link benchmarks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "commands/ChipCommands.h"
#include "i2c/Access24.h"
#include "link/Link.h"
#include "microwire/Access93.h"
#include "sim/Board.h"
#include "sim/LinePort.h"
#include "support/Chips24.h"
#include "support/Chips93.h"
#include "support/RecordingHost.h"
#include "support/ReplyStyle.h"

namespace zanto::test {

struct LinkMode {
    bool fast = false;
    int window = 32;
    double latencyMs = 0;
};

// A host that notes when the connection check has named the board (panel 2), so a transfer's
// time can be told from the check's.
class CheckWatchingHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void setPanel(int panel, const std::string& text) override {
        RecordingHost::setPanel(panel, text);
        if (panel == 2 && onPanel2) onPanel2();
    }
    bool cancelRequested() override { return cancelWhen && cancelWhen(); }
    void progress(std::int64_t done, std::int64_t total) override {
        progressDone = done;
        (void)total;
    }
    std::function<void()> onPanel2;
    std::function<bool()> cancelWhen;  // the user's stop button, asked at the safe points
    std::int64_t progressDone = 0;
};

struct LineRig {
    LineRig(const std::string& chip, const std::string& firmware, const LinkMode& mode,
            sim::LineOptions options = {})
        : board(chip), port(board, withLatency(options, mode.latencyMs)) {
        board.setFirmware(firmware);
        useReplyStyleFromEnvironment(board);
        link.setFastMode(mode.fast, mode.window);
        const bool is93 = chip.rfind("93", 0) == 0;
        if (is93) {
            selectDevice93(state, chip);
            access93 = std::make_unique<Access93>(link, state, host, settings);
        } else {
            selectDevice24(state, chip24(chip));
            access24 = std::make_unique<Access24>(link, state, host, settings);
        }
        commands =
            std::make_unique<ChipCommands>(link, state, host, access24.get(), access93.get());
        host.onPanel2 = [this] {
            if (checkDoneAt > 0) return;  // the first check only (a verify runs its own)
            checkDoneAt = port.now();
            checkBytesIn = board.stats().bytesIn;
            checkBytesOut = board.stats().bytesOut;
        };
    }
    LineRig(const LineRig&) = delete;
    LineRig& operator=(const LineRig&) = delete;

    static sim::LineOptions withLatency(sim::LineOptions o, double ms) {
        o.latencySec = ms / 1000.0;
        return o;
    }
    // The range as a byte count (a power of two).
    void setAccessBytes(int bytes) {
        int e = 0;
        while ((1 << e) < bytes)
            ++e;
        state.AccessSize = e;
    }

    sim::Board board;
    sim::LinePort port;
    DeviceState state;
    MemorySettings settings;
    CheckWatchingHost host{state, settings};
    Link link{port, port.clock(), host};
    std::unique_ptr<Access24> access24;
    std::unique_ptr<Access93> access93;
    std::unique_ptr<ChipCommands> commands;
    double checkDoneAt = 0;
    std::uint64_t checkBytesIn = 0;
    std::uint64_t checkBytesOut = 0;
};

}  // namespace zanto::test
