#pragma once

// The whole path from the chip commands to a chip: device geometry, main window, link and
// commands over an in-process simulated board with the chip in its socket. The clock counts
// line time, so elapsed seconds come out as a real 9600 bit/s line would give them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "commands/ChipCommands.h"
#include "i2c/Access24.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "microwire/Access93.h"
#include "sim/Board.h"
#include "sim/InProcessPort.h"
#include "support/Chips24.h"
#include "support/Chips93.h"
#include "support/RecordingHost.h"
#include "support/ReplyStyle.h"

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

// Board, port, clock, device state, settings, main window and link; a reply wait that finds
// nothing costs the clock its time-out.
struct SimBoardLink {
    SimBoardLink(const std::string& chip, const std::string& firmware) : board(chip) {
        board.setFirmware(firmware);
        useReplyStyleFromEnvironment(board);
        port.setWaitHook([this](int ms) { clock.waited += ms / 1000.0; });
    }
    SimBoardLink(const SimBoardLink&) = delete;
    SimBoardLink& operator=(const SimBoardLink&) = delete;
    // The family rigs below are held and deleted through this base.
    virtual ~SimBoardLink() = default;

    std::size_t size() const { return state.DataBuf.size(); }
    // The range as a byte count (a power of two).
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
};

// A 24Cxx device; "none" is an empty socket with 24C02 geometry.
struct BoardRig24 : SimBoardLink {
    BoardRig24(const std::string& chip, const std::string& firmware)
        : SimBoardLink(chip, firmware) {
        selectDevice24(state, chip24(chip == "none" ? "24C02" : chip));
        // Block Write as the board's command traffic has always been; tests of the read-back
        // turn it on.
        commands.setVerifyAfterWrite(false);
    }

    Access24 access{link, state, host, settings};
    ChipCommands commands{link, state, host, &access, nullptr};
};

// A 93Cxx device; "none" is an empty socket with 93C46 geometry.
struct BoardRig93 : SimBoardLink {
    BoardRig93(const std::string& chip, const std::string& firmware)
        : SimBoardLink(chip, firmware) {
        selectDevice93(state, chip);
        commands.setVerifyAfterWrite(false);
    }

    Access93 access{link, state, host, settings};
    ChipCommands commands{link, state, host, nullptr, &access};
};

// A rig of either family, by the chip's name ("24…" is a 24Cxx, anything else a 93Cxx), with
// its commands and its family's access.
struct EitherRig {
    std::unique_ptr<SimBoardLink> rig;
    ChipCommands* commands = nullptr;
    ChipFamily* access = nullptr;
};
inline EitherRig MakeEitherRig(const std::string& chip, const std::string& firmware) {
    EitherRig made;
    if (chip.rfind("24", 0) == 0) {
        auto r = std::make_unique<BoardRig24>(chip, firmware);
        made.commands = &r->commands;
        made.access = &r->access;
        made.rig = std::move(r);
    } else {
        auto r = std::make_unique<BoardRig93>(chip, firmware);
        made.commands = &r->commands;
        made.access = &r->access;
        made.rig = std::move(r);
    }
    return made;
}

}  // namespace zanto::test
