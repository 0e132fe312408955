// The main window's four chip commands with a 93Cxx device, through to the simulated chip.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rig.h"
#include "commands/ChipCommands.h"
#include "support/Images.h"

namespace zanto::test {
namespace {

// Runs the block and byte commands through a ChipCommands built on the rig, then compares the
// simulated chip's memory, DataBuf and what the recording host logged. No test calls
// rig.connect(), so opening and closing the port is left to the command under test. The test
// parameter is the firmware string handed to the rig, so every test runs once per firmware.
class Commands93 : public ::testing::TestWithParam<std::string> {
protected:
    Commands93() : rig("93C56", GetParam()) {}
    ChipCommands commands() {
        ChipCommands c(rig.link, rig.state, rig.host, nullptr, &rig.access);
        c.setVerifyAfterWrite(false);  // the Block Write alone
        return c;
    }

    Rig rig;
};

TEST_P(Commands93, BlockReadFillsTheGridFromTheChip) {
    const auto chipImage = randomBytes(256, 21);
    rig.board.load(chipImage);
    commands().blockRead();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.state.DataBuf, chipImage);
    EXPECT_EQ(rig.host.gridFills, 1);
    EXPECT_EQ(rig.host.texts(1).front(), "");  // BusyBegin empties panel 1 first
    EXPECT_EQ(rig.host.texts(1)[1], "読み出し中.....");
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // text after the parenthesis open.
    EXPECT_EQ(rig.host.panelText(1).rfind("読み出し終了。 (", 0), 0u);
    EXPECT_EQ(rig.host.busyLog, (std::vector<bool>{true, false}));
    EXPECT_FALSE(rig.port.isOpen());
}

TEST_P(Commands93, FailedBlockReadKeepsThePreviousBuffer) {
    const auto previous = randomBytes(256, 22);
    rig.state.DataBuf = previous;
    rig.board.load(randomBytes(256, 23));
    int csOn = 0;
    // The && counts chip-select-on writes alone, so the cut comes at the hundredth of them, with
    // the transfer already under way.
    rig.tap.cutWhen = [&](const Command& c) { return isCsWrite(c, true) && ++csOn == 100; };
    commands().blockRead();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.state.DataBuf, previous);
    EXPECT_EQ(rig.host.gridFills, 0);
    EXPECT_EQ(rig.host.panelText(1), Bus93::kPowerPortAError);
    EXPECT_FALSE(rig.port.isOpen());
}

TEST_P(Commands93, BlockWriteRefreshesThePanelAfterwardsEvenWhenItFails) {
    rig.state.DataBuf = randomBytes(256, 24);
    commands().blockWrite();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.board.image(), rig.state.DataBuf);
    EXPECT_EQ(rig.host.texts(1)[1], "書き込み中.....");
    EXPECT_EQ(rig.host.panelRefreshes, 1);

    rig.tap.cutAfter = 0;
    commands().blockWrite();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.host.panelRefreshes, 2);
    EXPECT_FALSE(rig.port.isOpen());
}

TEST_P(Commands93, ByteWriteAndByteReadAtTheCurrentCell) {
    rig.host.selectAddress(0xA7);
    rig.state.DataBuf[0xA7] = 0x5E;
    commands().byteWrite();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.board.peek(0xA7), 0x5E);

    // The buffer still holds 0x5E here, so a different value in the chip proves that the read
    // fetched it.
    rig.board.poke(0xA7, 0xE5);
    commands().byteRead();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.state.DataBuf[0xA7], 0xE5);
    EXPECT_EQ(rig.host.cellTexts.back(), "0xE5");
    EXPECT_EQ(rig.host.panelText(1), "Finsh");
    EXPECT_FALSE(rig.port.isOpen());
}

// Test names may not contain the dot of "4.10", hence the short suffixes.
INSTANTIATE_TEST_SUITE_P(Firmware, Commands93, ::testing::Values(kPortFirmware, kBusFirmware),
                         [](const auto& p) { return p.param == kBusFirmware ? "fw5" : "fw4"; });

}  // namespace
}  // namespace zanto::test
