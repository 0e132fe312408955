// The terminal Host and the --port/--dtr/--rts setup of zanto-cli.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "buffer/DeviceState.h"
#include "cli/PortSetup.h"
#include "cli/TerminalHost.h"
#include "support/FakeClock.h"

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

TEST(ProgressText, PercentBytesAndTimeLeftFromTheMeasuredRate) {
    struct Case {
        std::int64_t done, total, startDone;
        double elapsed;
        const char* text;
    } cases[] = {
        {0, 32768, 0, 0.0, "0% 0/32768 bytes"},  // nothing measured yet
        {3277, 32768, 0, 10.0, "10% 3277/32768 bytes, 1:30 left"},
        {16384, 32768, 0, 43.0, "50% 16384/32768 bytes, 0:43 left"},
        {16384, 32768, 8192, 10.0, "50% 16384/32768 bytes, 0:20 left"},  // rate since start
        {1024, 131072, 0, 30.0, "0% 1024/131072 bytes, 1:03:30 left"},
        {32768, 32768, 0, 90.0, "100% 32768/32768 bytes"},  // done: nothing left to tell
        {100, 100, 100, 0.0, "100% 100/100 bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progressText(c.done, c.total, c.startDone, c.elapsed), c.text) << c.text;
}

// Into a file (a log): a line at each tenth of the way, from the rate measured so far; the
// transfer's panel 3 percentages are then not printed as well.
TEST_F(TerminalHostTest, ProgressIntoALogIsALineEachTenth) {
    test::FakeClock clock(100.0);
    {
        TerminalHost host(device, settings, err);
        host.setClock(clock);
        for (int done = 0; done <= 1000; done += 50) {
            host.progress(done, 1000);
            host.setPanel(3, std::to_string(done / 10) + "%");
            clock.t += 0.5;
        }
        host.setPanel(1, "読み出し終了。 (10sec)");
    }
    EXPECT_EQ(contents(err),
              "0% 0/1000 bytes\n"
              "10% 100/1000 bytes, 0:09 left\n"
              "20% 200/1000 bytes, 0:08 left\n"
              "30% 300/1000 bytes, 0:07 left\n"
              "40% 400/1000 bytes, 0:06 left\n"
              "50% 500/1000 bytes, 0:05 left\n"
              "60% 600/1000 bytes, 0:04 left\n"
              "70% 700/1000 bytes, 0:03 left\n"
              "80% 800/1000 bytes, 0:02 left\n"
              "90% 900/1000 bytes, 0:01 left\n"
              "100% 1000/1000 bytes\n"
              "読み出し終了。 (10sec)\n");
}

// A long transfer into a log still says something once a minute between its tenths.
TEST_F(TerminalHostTest, ProgressIntoALogAtLeastOnceAMinute) {
    test::FakeClock clock(0.0);
    {
        TerminalHost host(device, settings, err);
        host.setClock(clock);
        for (int done = 0; done <= 30; done += 10) {
            host.progress(done, 1000);
            clock.t += 25.0;
        }
    }
    EXPECT_EQ(contents(err),
              "0% 0/1000 bytes\n"
              "3% 30/1000 bytes, 40:25 left\n");  // 75 s after the last line
}

// On a terminal: one line redrawn in place at each new percent (and every half second), ended
// before the next status line.
TEST_F(TerminalHostTest, ProgressOnATerminalIsRedrawnInPlace) {
    test::FakeClock clock(5.0);
    {
        TerminalHost host(device, settings, err);
        host.setTerminal(true);
        host.setClock(clock);
        host.setPrefix("2: ");
        host.progress(0, 200);
        host.progress(1, 200);  // still 0%: not redrawn so soon
        clock.t += 1.0;
        host.progress(2, 200);  // a second later: the time left is news
        host.progress(100, 200);
        host.setPanel(1, "書き込み終了。 (1sec)");
        // A second transfer (the verify after a write) starts its own estimate.
        host.progress(0, 200);
    }
    EXPECT_EQ(contents(err),
              "\r2: 0% 0/200 bytes\x1b[K"
              "\r2: 1% 2/200 bytes, 1:39 left\x1b[K"
              "\r2: 50% 100/200 bytes, 0:01 left\x1b[K\n"
              "2: 書き込み終了。 (1sec)\n"
              "\r2: 0% 0/200 bytes\x1b[K\n");
}

// Quiet: no progress, and the status lines only when the caller shows them (on failure).
TEST_F(TerminalHostTest, QuietHoldsTheStatusLinesBack) {
    TerminalHost host(device, settings, err);
    host.setQuiet(true);
    host.setPrefix("1: ");
    host.setPanel(1, "読み出し中.....");
    host.setPanel(3, "50%");
    host.progress(50, 100);
    host.setPanel(1, "24Cxx ACK error");
    host.error("zanto-cli: a port error");
    EXPECT_EQ(contents(err), "1: zanto-cli: a port error\n");
    host.showHeldLines();
    EXPECT_EQ(contents(err),
              "1: zanto-cli: a port error\n1: 読み出し中.....\n1: 24Cxx ACK error\n");
    host.showHeldLines();  // shown once
    host.setPanel(1, "later");
    EXPECT_EQ(contents(err),
              "1: zanto-cli: a port error\n1: 読み出し中.....\n1: 24Cxx ACK error\n");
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
