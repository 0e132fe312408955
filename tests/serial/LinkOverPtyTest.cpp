// Link and the connection check through the real port, a pseudo terminal and a scripted board
// on the other end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "serial/RealSerialPort.h"
#include "support/PtyPeer.h"
#include "support/RecordingHost.h"

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A board that knows "?" and the port reads, answering from its own thread.
Bytes boardReply(std::uint8_t byte, std::string& pending) {
    pending.push_back(static_cast<char>(byte));
    Bytes out;
    if (pending == "?") {
        const std::string id = "MOXTEL-PTY-5.00\r\n";
        out.assign(id.begin(), id.end());
        pending.clear();
    } else if (pending.size() == 3 && pending.compare(0, 2, "mr") == 0) {
        out.push_back(static_cast<std::uint8_t>(0x40 + pending[2] - 'a'));
        pending.clear();
    } else if (pending.size() == 4 && pending[0] == 'm') {
        pending.clear();
    } else if (pending[0] != 'm') {
        pending.clear();
    }
    return out;
}

class LinkOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.ok());
        settings.save("Ports", "COM2", peer.path());
        settings.save("Settings", "ComNo", "1");
    }

    test::PtyPeer peer;
    MemorySettings settings;
    RealSerialPort port{settings};
    SteadyClock clock;
    test::RecordingHost host;
    Link link{port, clock, host};
};

TEST_F(LinkOverPty, CheckSucceedsAndPortReadsGetTheirByte) {
    std::string pending;
    peer.serve([&](std::uint8_t b) { return boardReply(b, pending); });
    Read_Version(link, settings);
    ASSERT_EQ(link.ErrFlag, 0) << host.panels[1];
    EXPECT_EQ(link.FwIdent, "MOXTEL-PTY-5.00");
    EXPECT_FLOAT_EQ(link.FwVersion, 5.0f);
    EXPECT_EQ(host.panels[2], "COM2 : MOXTEL-PTY-5.00");

    link.Write_PortA(0x06);
    EXPECT_EQ(link.Read_PortA(), 0x40);
    EXPECT_EQ(link.Read_PortC(), 0x42);
    EXPECT_EQ(link.ErrFlag, 0);
}

TEST_F(LinkOverPty, SilentBoardFailsWithTheTimeOutTexts) {
    auto start = std::chrono::steady_clock::now();
    Read_Version(link, settings);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_EQ(host.panels[1], "プログラマ接続確認エラー。【2】");
    EXPECT_EQ(host.panels[2], "COM2 : ライター未接続");
    EXPECT_GT(took, std::chrono::milliseconds(1000));
    EXPECT_TRUE(port.isOpen());  // the port stays open after a failed check
}

TEST_F(LinkOverPty, MissingPortFailsAndSendsNothing) {
    settings.save("Ports", "COM2", "/dev/zanto-missing");
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_EQ(host.panels[1], "指定した通信ポートは使用できませんでした。");
    EXPECT_EQ(host.panels[2], "COM2 : ライター未接続");
    EXPECT_TRUE(peer.receive(20).empty());
}

TEST_F(LinkOverPty, PortVanishingMidOperationEndsQuicklyWithTheFlagSet) {
    std::string pending;
    peer.serve([&](std::uint8_t b) { return boardReply(b, pending); });
    Read_Version(link, settings);
    ASSERT_EQ(link.ErrFlag, 0);
    peer.stop();
    peer.releaseSlave();
    peer.closeMaster();

    auto start = std::chrono::steady_clock::now();
    // A whole operation's worth of steps on a dead line.
    for (int i = 0; i < 50; ++i) {
        link.Write_PortA(0x02);
        link.Read_PortA();
        link.Get_Byte();
    }
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_EQ(port.lastError(), PortError::Resource);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    // The next check reports the port as unusable instead of crashing. (The device node is
    // gone with the adapter; the pty's number may already serve another test's pty.)
    settings.save("Ports", "COM2", "/dev/zanto-unplugged");
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_EQ(host.panels[2], "COM2 : ライター未接続");
}

}  // namespace
}  // namespace zanto
