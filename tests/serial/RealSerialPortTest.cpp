// The QSerialPort-backed port over a pseudo terminal.
#include <gtest/gtest.h>
#include <termios.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "QtApp.h"
#include "app/SettingsStore.h"
#include "serial/RealSerialPort.h"
#include "support/PtyPeer.h"

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The initialiser registers the environment before main() runs, so the application object exists
// before the first test. GoogleTest owns and deletes the environment; the pointer itself is not
// needed.
[[maybe_unused]] ::testing::Environment* const qtEnv =
    ::testing::AddGlobalTestEnvironment(new test::QtAppEnvironment);

class RealPortOnPty : public ::testing::Test {
protected:
    // Port number 3 leads to the pseudo terminal through the "Ports" entry, so the tests open it
    // the way a configured device is opened.
    void SetUp() override {
        ASSERT_TRUE(peer.ok());
        settings.save("Ports", "COM3", peer.path());
        port.setPortNumber(3);
    }

    test::PtyPeer peer;
    MemorySettings settings;
    // Declared after the settings it is built on, so it is destroyed before them.
    RealSerialPort port{settings};
};

TEST_F(RealPortOnPty, OpensTheConfiguredDeviceAt9600EightNoneOne) {
    port.setRts(true);
    port.setDtr(false);
    ASSERT_TRUE(port.open()) << port.errorText();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.deviceName(), peer.path());
    // A pty has no modem lines: setting them must leave no error behind.
    EXPECT_EQ(port.lastError(), PortError::None) << port.errorText();

    // Both ends of a pty share one set of terminal attributes on Linux, so the master shows what
    // the port set on its side.
    termios t{};
    ASSERT_EQ(::tcgetattr(peer.master(), &t), 0);
    EXPECT_EQ(::cfgetispeed(&t), B9600);
    EXPECT_EQ(::cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & PARENB, 0u);
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    // With software flow control on, the bytes 0x11 and 0x13 would be swallowed as start and stop
    // signals instead of arriving as data.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);

    port.close();
    EXPECT_FALSE(port.isOpen());
}

TEST_F(RealPortOnPty, ModemLinesChangedWhileOpenAreHarmless) {
    ASSERT_TRUE(port.open());
    port.setDtr(true);
    port.setRts(false);
    EXPECT_EQ(port.lastError(), PortError::None) << port.errorText();
    port.write({'m', 'r', 'a'});
    EXPECT_EQ(peer.receiveAtLeast(3), (Bytes{'m', 'r', 'a'}));
}

TEST_F(RealPortOnPty, WritesGoOutAsGivenAndRawBytesComeBack) {
    ASSERT_TRUE(port.open());
    port.write({'m', 'w', 'a', 0x0A});  // a newline byte must not be translated
    port.write({'9', 0x00});
    // Newline translation on output would turn 0x0A into 0x0D 0x0A and make this seven bytes
    // instead of six.
    EXPECT_EQ(peer.receiveAtLeast(6), (Bytes{'m', 'w', 'a', 0x0A, '9', 0x00}));

    // These are values a terminal in line mode may alter or consume: carriage return, newline and
    // the two flow control characters, along with both ends of the byte range.
    peer.send({0x00, 0x0D, 0x0A, 0xFF, 0x11, 0x13});
    ASSERT_TRUE(port.waitForBytes(500));
    Bytes got;
    // The bytes may arrive in several pieces, so they are gathered for at most 300 waits of 10 ms,
    // about three seconds.
    for (int i = 0; i < 300 && got.size() < 6; ++i) {
        port.waitForBytes(10);
        Bytes more = port.readAll();
        got.insert(got.end(), more.begin(), more.end());
    }
    EXPECT_EQ(got, (Bytes{0x00, 0x0D, 0x0A, 0xFF, 0x11, 0x13}));
    EXPECT_EQ(port.bytesWaiting(), 0u);
}

TEST_F(RealPortOnPty, BytesWaitingSeesWhatArrivedWithoutAnEventLoop) {
    ASSERT_TRUE(port.open());
    peer.send({1, 2, 3});
    std::size_t n = 0;
    // Nothing is read in this loop, so the count has to build up to 3 from waiting alone, within
    // about half a second.
    for (int i = 0; i < 100 && n < 3; ++i) {
        port.waitForBytes(5);
        n = port.bytesWaiting();
    }
    EXPECT_EQ(n, 3u);
}

TEST_F(RealPortOnPty, DiscardDropsEverythingReceivedSoFar) {
    ASSERT_TRUE(port.open());
    peer.send({7, 7, 7, 7});
    // Let the bytes reach the driver, not necessarily the port's own buffer.
    peer.receive(20);
    // Bytes still held by the driver must go as well as those already buffered. The short silent
    // wait shows that no 7 turns up late, and the 9 that follows shows that the port still
    // receives.
    port.discardInput();
    EXPECT_EQ(port.bytesWaiting(), 0u);
    EXPECT_FALSE(port.waitForBytes(20));
    peer.send({9});
    ASSERT_TRUE(port.waitForBytes(500));
    EXPECT_EQ(port.readAll(), Bytes{9});
}

TEST_F(RealPortOnPty, SilentLineWaitReturnsFalse) {
    ASSERT_TRUE(port.open());
    // A timeout is an ordinary result, not an error: the port stays open and no error is recorded.
    EXPECT_FALSE(port.waitForBytes(5));
    EXPECT_EQ(port.lastError(), PortError::None);
    EXPECT_TRUE(port.isOpen());
}

TEST_F(RealPortOnPty, SecondOpenOfAPortInUseFailsWithoutBlamingPermissions) {
    ASSERT_TRUE(port.open());
    // Built on the same settings and given the same number, so it resolves to the device that the
    // first port holds open.
    RealSerialPort other{settings};
    other.setPortNumber(3);
    EXPECT_FALSE(other.open());
    EXPECT_FALSE(other.isOpen());
    EXPECT_NE(other.lastError(), PortError::None);
    // As root every device is accessible, so "in use" is the only honest reading here.
    EXPECT_NE(other.lastError(), PortError::Permission) << other.errorText();
    EXPECT_NE(other.errorText().find(peer.path()), std::string::npos) << other.errorText();
}

TEST_F(RealPortOnPty, VanishedDeviceIsAResourceFailureAndLaterCallsAreHarmless) {
    ASSERT_TRUE(port.open());
    peer.releaseSlave();
    peer.closeMaster();
    auto start = std::chrono::steady_clock::now();
    // The loss may take more than one wait to show, so up to 20 waits of 5 ms are allowed.
    for (int i = 0; i < 20 && port.lastError() != PortError::Resource; ++i)
        port.waitForBytes(5);
    EXPECT_EQ(port.lastError(), PortError::Resource) << port.errorText();
    EXPECT_NE(port.errorText().find("the port was closed or removed"), std::string::npos)
        << port.errorText();
    // The text should state the cause in plain words and not pass on the wording of a failed
    // system call.
    EXPECT_EQ(port.errorText().find("ioctl"), std::string::npos) << port.errorText();
    EXPECT_FALSE(port.isOpen());
    // A caller may be in the middle of an operation when the device goes, so each of these calls
    // has to return quietly with an empty result. The two-second limit runs from the moment of the
    // loss and covers the waits above too.
    port.write({'?'});
    port.discardInput();
    EXPECT_EQ(port.bytesWaiting(), 0u);
    EXPECT_TRUE(port.readAll().empty());
    EXPECT_FALSE(port.waitForBytes(5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    port.close();
}

TEST(RealPortOpen, MissingDeviceIsNotFoundAndNamesThePath) {
    MemorySettings settings;
    settings.save("Ports", "COM1", "/dev/zanto-no-such-port");
    RealSerialPort port{settings};
    port.setPortNumber(1);
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.lastError(), PortError::NotFound);
    // The resolved path stays available after a failed open, so that a message can name it.
    EXPECT_EQ(port.deviceName(), "/dev/zanto-no-such-port");
    EXPECT_NE(port.errorText().find("/dev/zanto-no-such-port"), std::string::npos);
}

TEST(RealPortOpen, PortNumberResolvesAtOpenTime) {
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    MemorySettings settings;
    RealSerialPort port{settings};
    // No entry for COM5 exists at this point. Resolving the path here would pick the adapter
    // fallback, /dev/ttyUSB4, and the open below would miss the peer.
    port.setPortNumber(5);
    // Configured after the number was set: the open still finds it.
    settings.save("Ports", "COM5", peer.path());
    ASSERT_TRUE(port.open()) << port.errorText();
    EXPECT_EQ(port.deviceName(), peer.path());
}

}  // namespace
}  // namespace zanto
