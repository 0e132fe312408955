// The command layer alone: busy state, family dispatch and what happens to the buffer and the
// grid around a transfer. The transfers here are stand-ins; the real 24Cxx transfers against the
// simulated board go through these commands in tests/i2c.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/ChipCommands.h"
#include "link/Link.h"
#include "link/SerialPort.h"
#include "support/FakeClock.h"
#include "support/FakePort.h"
#include "support/RecordingHost.h"

namespace zanto {
namespace {

// Stands in for a family's transfers: records the calls, opens the port as the connection check
// would, and writes or fails as told.
class ScriptedAccess : public ChipAccess {
public:
    ScriptedAccess(Link& link, DeviceState& state, test::RecordingHost& host)
        : m_link(link), m_state(state), m_host(host) {}
    void readSingle() override { run("readSingle"); }
    void writeSingle() override { run("writeSingle"); }
    void readAll() override {
        run("readAll");
        bufferSeen = m_state.DataBuf;
        for (std::size_t a = 0; a < partial && a < m_state.DataBuf.size(); ++a)
            m_state.DataBuf[a] = static_cast<std::uint8_t>(a);
    }
    void writeAll() override {
        run("writeAll");
        if (during) during();
    }

    std::vector<std::string> calls;
    std::vector<std::uint8_t> bufferSeen;
    std::size_t partial = 0;
    bool fail = false;
    std::function<void()> during;  // runs inside writeAll, as window events would
    // Panel 1 and the busy log as they were when the transfer started.
    std::string panel1AtStart;
    int errFlagAtStart = -1;

private:
    void run(const char* what) {
        calls.push_back(what);
        panel1AtStart = m_host.panels[1];
        errFlagAtStart = m_link.ErrFlag;
        m_link.port().open();
        if (fail) {
            m_host.setPanel(1, "24Cxx Power on PortA error");
            m_link.ErrFlag = 1;
        }
    }
    Link& m_link;
    DeviceState& m_state;
    test::RecordingHost& m_host;
};

class ChipCommandsTest : public ::testing::Test {
protected:
    ChipCommandsTest() {
        state.DevFamily = 2;
        state.MemSize = 8;
        state.AccessSize = 8;
        state.resetBuffer();
        for (std::size_t i = 0; i < state.DataBuf.size(); ++i)
            state.DataBuf[i] = static_cast<std::uint8_t>(0x55 ^ i);
        before = state.DataBuf;
        host.panels[1] = "old";
        host.panels[2] = "COM1 : old";
        host.panels[3] = "42%";
        host.panels[4] = "note";
    }

    DeviceState state;
    MemorySettings settings;
    test::RecordingHost host{state, settings};
    test::FakeClock clock{1000.0};
    test::FakePort port;  // closed until the check opens it
    Link link{port, clock, host};
    ScriptedAccess i2c{link, state, host};
    ScriptedAccess microwire{link, state, host};
    ChipCommands commands{link, state, host, &i2c, &microwire};
    std::vector<std::uint8_t> before;
};

TEST_F(ChipCommandsTest, BusyStateWrapsEveryCommandAndClosesThePort) {
    using Command = void (ChipCommands::*)();
    const std::vector<std::pair<Command, std::string>> table = {
        {&ChipCommands::blockRead, "readAll"},
        {&ChipCommands::byteRead, "readSingle"},
        {&ChipCommands::blockWrite, "writeAll"},
        {&ChipCommands::byteWrite, "writeSingle"},
    };
    for (const auto& [command, expected] : table) {
        SCOPED_TRACE(expected);
        i2c.calls.clear();
        host.busyLog.clear();
        link.ErrFlag = 1;  // left over from an earlier failure
        host.panels[2] = "COM1 : old";
        (commands.*command)();
        EXPECT_EQ(i2c.calls, std::vector<std::string>{expected});
        EXPECT_EQ(i2c.errFlagAtStart, 0);
        EXPECT_EQ(host.busyLog, (std::vector<bool>{true, false}));
        EXPECT_TRUE(host.panels[2].empty());
        EXPECT_EQ(host.panels[3], "42%");  // panels 3 and 4 stay
        EXPECT_EQ(host.panels[4], "note");
        EXPECT_FALSE(port.isOpen());
    }
    EXPECT_TRUE(microwire.calls.empty());
}

TEST_F(ChipCommandsTest, ProgressWordsAreShownBeforeTheBlockTransfers) {
    commands.blockRead();
    EXPECT_EQ(i2c.panel1AtStart, "読み出し中.....");
    commands.blockWrite();
    EXPECT_EQ(i2c.panel1AtStart, "書き込み中.....");
    commands.byteRead();
    EXPECT_EQ(i2c.panel1AtStart, "");
}

TEST_F(ChipCommandsTest, FamilyPicksTheTransfer) {
    state.DevFamily = 3;
    commands.byteWrite();
    EXPECT_TRUE(i2c.calls.empty());
    EXPECT_EQ(microwire.calls, std::vector<std::string>{"writeSingle"});

    // Another family, or a family without its object: nothing is transferred, busy state as usual.
    for (int family : {0, 1, 4}) {
        state.DevFamily = family;
        commands.byteRead();
        commands.blockWrite();
    }
    ChipCommands noMicrowire{link, state, host, &i2c, nullptr};
    state.DevFamily = 3;
    host.busyLog.clear();
    noMicrowire.byteWrite();
    EXPECT_TRUE(i2c.calls.empty());
    EXPECT_EQ(microwire.calls.size(), 1u);
    EXPECT_EQ(host.busyLog, (std::vector<bool>{true, false}));
}

TEST_F(ChipCommandsTest, BlockReadReadsIntoAFreshBufferAndFillsTheGridOnSuccess) {
    i2c.partial = 256;
    commands.blockRead();
    ASSERT_EQ(i2c.bufferSeen.size(), 256u);
    EXPECT_EQ(i2c.bufferSeen, std::vector<std::uint8_t>(256, 0xFF));
    EXPECT_EQ(host.gridFills, 1);
    EXPECT_EQ(host.shownBuffer, state.DataBuf);
    EXPECT_EQ(state.DataBuf[7], 7);
}

TEST_F(ChipCommandsTest, FailedBlockReadPutsThePreviousBufferBack) {
    i2c.partial = 10;
    i2c.fail = true;
    commands.blockRead();
    EXPECT_EQ(host.gridFills, 0);
    EXPECT_EQ(state.DataBuf, before);  // grid and buffer still agree
    EXPECT_EQ(host.panels[1], "24Cxx Power on PortA error");
    EXPECT_EQ(link.ErrFlag, 1);
}

TEST_F(ChipCommandsTest, BlockReadOfAnotherFamilyClearsTheBufferAndFillsTheGrid) {
    state.DevFamily = 0;
    commands.blockRead();
    EXPECT_EQ(state.DataBuf, std::vector<std::uint8_t>(256, 0xFF));
    EXPECT_EQ(host.gridFills, 1);
}

TEST_F(ChipCommandsTest, BlockWriteRefreshesTheModifyPanelEvenAfterAFailure) {
    i2c.fail = true;
    commands.blockWrite();
    EXPECT_EQ(host.panelRefreshes, 1);
    EXPECT_EQ(state.DataBuf, before);
    commands.byteWrite();
    EXPECT_EQ(host.panelRefreshes, 1);
}

TEST_F(ChipCommandsTest, CommandStartedDuringATransferIsIgnored) {
    i2c.during = [this] {
        EXPECT_TRUE(commands.busy());
        commands.blockRead();
        commands.byteWrite();
    };
    commands.blockWrite();
    EXPECT_EQ(i2c.calls, std::vector<std::string>{"writeAll"});
    EXPECT_EQ(host.busyLog, (std::vector<bool>{true, false}));
    EXPECT_EQ(state.DataBuf, before);
    EXPECT_FALSE(commands.busy());
    commands.byteWrite();  // and the next one runs again
    EXPECT_EQ(i2c.calls.back(), "writeSingle");
}

// Wiring mistakes stop a debug build at once.
TEST_F(ChipCommandsTest, CommandsWithoutAnyChipAccessAreAWiringMistake) {
    EXPECT_DEBUG_DEATH({ ChipCommands none(link, state, host, nullptr, nullptr); }, "");
}

}  // namespace
}  // namespace zanto
