#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Chips24.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "commands/ChipCommands.h"
#include "i2c/Access24.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "sim/Board.h"
#include "sim/InProcessPort.h"
#include "support/Files.h"
#include "support/RecordingHost.h"

namespace zanto::test {

// Seconds as a real line would count them: the board's virtual line time plus whatever the PC
// spent waiting for replies and sleeping.
class LineClock : public Clock {
public:
    explicit LineClock(const sim::Board& board) : m_board(board) {}
    double now() override { return 100.0 + m_board.lineSeconds() + waited; }
    void sleepMs(int ms) override { waited += ms / 1000.0; }
    double waited = 0;

private:
    const sim::Board& m_board;
};

// The whole 24Cxx path: device geometry, main window, link and commands over an in-process
// simulated board with a chip in its socket.
struct BoardRig {
    BoardRig(const std::string& chip, const std::string& firmware) : board(chip) {
        board.setFirmware(firmware);
        port.setWaitHook([this](int ms) { clock.waited += ms / 1000.0; });
        const Chip24& c = chip24(chip == "none" ? "24C02" : chip);
        state.DevFamily = 2;
        state.MemSize = c.memSize;
        state.PageSize = c.pageSize;
        state.AddrMode24 = c.addrMode24;
        state.AccessSize = c.memSize;
        state.resetBuffer();
    }

    std::size_t size() const { return state.DataBuf.size(); }
    void setAccessBytes(int bytes) {
        int e = 0;
        while ((1 << e) < bytes)
            ++e;
        state.AccessSize = e;
    }
    std::uint64_t count(sim::CommandKind k) const { return board.stats().count(k); }

    sim::Board board;
    sim::InProcessPort port{board};
    LineClock clock{board};
    DeviceState state;
    MemorySettings settings;
    RecordingHost host{state, settings};
    Link link{port, clock, host};
    Access24 access{link, state, host, settings};
    ChipCommands commands{link, state, host, &access, nullptr};
};

// Consecutive repeats folded into one: the sequence of texts a user saw change.
inline std::vector<std::string> changes(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts)
        if (out.empty() || out.back() != t) out.push_back(t);
    return out;
}

}  // namespace zanto::test
