// The link, the connection check and zanto-cli identify against zanto-board-sim over its pty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/SettingsStore.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "serial/RealSerialPort.h"
#include "support/BoardSimProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"
#include "support/RecordingHost.h"

namespace zanto {
namespace {

namespace fs = std::filesystem;

const std::string kCli = std::string(ZANTO_BIN_DIR) + "/zanto-cli";

// A runtime folder of the test's own, so "--com N" links never meet a user's.
class BoardSim : public ::testing::Test {
protected:
    test::RuntimeDir m_runtime{"zanto-sim-test"};
    fs::path m_dir = m_runtime.path();
};

TEST_F(BoardSim, IdentifyOnComOneFindsTheBoardThroughItsRuntimeLink) {
    test::BoardSimProcess sim({"--chip", "24C02", "--com", "1"});
    ASSERT_TRUE(sim.ok());
    ASSERT_TRUE(fs::exists(m_dir / "zanto" / "COM1"));
    auto r = test::runProcess({kCli, "--port", "1", "identify"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "MOXTEL Ver 5.00\n");
    EXPECT_EQ(r.err, "COM1 : MOXTEL Ver 5.00\n");
    // The board survives the port being closed and opened again.
    r = test::runProcess({kCli, "--port", "1", "identify"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(BoardSim, IdentifyReportsAnOldFirmware) {
    test::BoardSimProcess sim({"--chip", "93C46", "--fw", "4.10", "--com", "3"});
    ASSERT_TRUE(sim.ok());
    auto r = test::runProcess({kCli, "--port", "3", "identify"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "MOXTEL Ver 4.10\n");
    EXPECT_EQ(r.err, "COM3 : MOXTEL Ver 4.10\n");
}

TEST_F(BoardSim, SilentBoardFailsWithTheTimeOutTexts) {
    test::BoardSimProcess sim({"--silent", "--com", "2"});
    ASSERT_TRUE(sim.ok());
    auto r = test::runProcess({kCli, "--port", "2", "identify"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "COM2 : ライター未接続\nプログラマ接続確認エラー。【2】\n");
}

TEST_F(BoardSim, WrongTokenFailsWithTheCheckText) {
    test::BoardSimProcess sim({"--token", "moxtel", "--com", "1"});
    ASSERT_TRUE(sim.ok());
    auto r = test::runProcess({kCli, "identify"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "プログラマ接続確認エラー。\nCOM1 : ライター未接続\n");
}

TEST_F(BoardSim, ComNumberWithoutABoardFallsBackToTheAdapterAndFails) {
    auto r = test::runProcess({kCli, "--port", "17", "identify"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("COM17 : ライター未接続\n指定した通信ポートは使用できませんでした。\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("/dev/ttyUSB16"), std::string::npos) << r.err;
}

TEST_F(BoardSim, LinkDrivesTheBoardsPortsAndBusSteps) {
    test::BoardSimProcess sim({"--chip", "24C02", "--com", "1"});
    ASSERT_TRUE(sim.ok());
    MemorySettings settings;
    RealSerialPort port(settings);
    SteadyClock clock;
    test::RecordingHost host;
    Link link(port, clock, host);
    Read_Version(link, settings);
    ASSERT_EQ(link.ErrFlag, 0) << host.panels[1];
    EXPECT_TRUE(link.busCommands());

    link.Dir_PortB(0x00);
    link.Write_PortB(0x5A);
    EXPECT_EQ(link.Read_PortB(), 0x5A);
    // Supply on, SCL and SDA released: the data line reads high through its pull-up.
    link.Write_PortB(0x40);
    link.Dir_PortA(0xF9);
    link.Write_PortA(0x06);
    EXPECT_EQ(link.Read_PortA() & 0x06, 0x06);
    EXPECT_EQ(link.Get_Bit(), 1);
    link.Send_Byte(0xA0);
    EXPECT_EQ(link.ErrFlag, 0);

    // A second check on the same port object: closed, reopened, answered again.
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 0);
    EXPECT_EQ(host.panels[2], "COM1 : MOXTEL Ver 5.00");
}

}  // namespace
}  // namespace zanto
