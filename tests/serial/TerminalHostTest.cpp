// The terminal Host and the --port/--dtr/--rts setup of zanto-cli.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "buffer/DeviceState.h"
#include "cli/PortSetup.h"
#include "cli/TerminalHost.h"

namespace zanto::cli {
namespace {

// What the host wrote to its stream (a temporary file: not a terminal).
std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return out;
}

class TerminalHostTest : public ::testing::Test {
protected:
    void TearDown() override { std::fclose(err); }

    std::FILE* err = std::tmpfile();
    DeviceState device;
    MemorySettings settings;
};

TEST_F(TerminalHostTest, PanelOneLinesAndProgressOnlyWhenItChanges) {
    {
        TerminalHost host(device, settings, err);
        host.setPanel(1, "");  // emptied by the busy state: nothing to print
        host.setPanel(1, "読み出し中.....");
        host.setPanel(3, "10%");
        host.setPanel(3, "10%");
        host.setPanel(3, "20%");
        host.setPanel(2, "COM1 : MOXTEL-SIM-5.00");  // not shown unless asked for
        host.setPanel(4, "note");
        host.setPanel(1, "読み出し終了。 (1.5sec)");
        EXPECT_EQ(host.panelText(2), "COM1 : MOXTEL-SIM-5.00");
        EXPECT_EQ(host.panelText(3), "20%");
    }
    EXPECT_EQ(contents(err), "読み出し中.....\n10%\n20%\n読み出し終了。 (1.5sec)\n");
}

TEST_F(TerminalHostTest, PanelTwoIsPrintedWhenAsked) {
    TerminalHost host(device, settings, err);
    host.setShowPanel2(true);
    host.setPanel(2, "COM3 : ライター未接続");
    EXPECT_EQ(contents(err), "COM3 : ライター未接続\n");
}

TEST_F(TerminalHostTest, SizeSelectionSetsAccessSizeAndSavesTheIndex) {
    TerminalHost host(device, settings, err);
    host.selectSizeIndex(4);
    EXPECT_EQ(device.AccessSize, 8);
    EXPECT_EQ(settings.read("Settings", "AccessSize", "?"), "4");
}

TEST_F(TerminalHostTest, CurrentCellPortListAndMemo) {
    TerminalHost host(device, settings, err);
    EXPECT_EQ(host.gridRow(), 1);
    EXPECT_EQ(host.gridCol(), 1);
    host.setGridCell(0x123 / 16 + 1, 0x123 % 16 + 1);
    EXPECT_EQ(host.gridRow(), 19);
    EXPECT_EQ(host.gridCol(), 4);
    host.setCurrentCellText("A5");
    EXPECT_EQ(host.currentCellText(), "A5");
    EXPECT_EQ(host.portListText(0), "1");
    EXPECT_EQ(host.portListText(19), "20");
    EXPECT_EQ(host.portListText(20), "");
    host.setMemo("notice");
    EXPECT_EQ(host.memoText(), "notice");
    EXPECT_EQ(contents(err), "");
}

struct PortCase {
    const char* text;
    int number;
    const char* path;
};

TEST(PortOption, NumbersAndPaths) {
    const PortCase cases[] = {
        {"1", 1, ""},          {"20", 20, ""}, {"07", 7, ""}, {"/dev/ttyUSB3", 1, "/dev/ttyUSB3"},
        {"./pty", 1, "./pty"},
    };
    for (const auto& c : cases) {
        std::string path = "stale";
        EXPECT_EQ(parsePortOption(c.text, path), c.number) << c.text;
        EXPECT_EQ(path, c.path) << c.text;
    }
    for (const char* bad : {"0", "21", "100", "", "COMx", "-1", "99999999999999999999"}) {
        std::string path;
        EXPECT_THROW(parsePortOption(bad, path), UsageError) << bad;
    }
}

TEST(PortSetupTest, OptionsBecomeTheSettingsTheCheckReads) {
    CliOptions opts;
    opts.port = "4";
    opts.rts = false;
    opts.dtr = true;
    PortSetup setup(opts);
    EXPECT_EQ(setup.settings().read("Settings", "ComNo", "?"), "3");
    EXPECT_EQ(setup.settings().read("Settings", "RTS", "?"), "0");
    EXPECT_EQ(setup.settings().read("Settings", "DTR", "?"), "1");
    EXPECT_EQ(setup.settings().read("Ports", "COM4", "none"), "none");
}

TEST(PortSetupTest, PathBecomesTheOverrideOfComOne) {
    CliOptions opts;
    opts.port = "/tmp/zanto-test-pty";
    PortSetup setup(opts);
    EXPECT_EQ(setup.settings().read("Settings", "ComNo", "?"), "0");
    EXPECT_EQ(setup.settings().read("Settings", "RTS", "?"), "1");
    EXPECT_EQ(setup.settings().read("Settings", "DTR", "?"), "0");
    EXPECT_EQ(setup.settings().read("Ports", "COM1", ""), "/tmp/zanto-test-pty");
}

}  // namespace
}  // namespace zanto::cli
