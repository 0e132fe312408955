#include "sim/Line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/Board.h"
#include "sim/LinePort.h"

namespace zanto::sim::test {
namespace {

constexpr double kBt = Board::kByteTime;
// Well below a byte time: deadlines are exact, so a hair's difference decides.
constexpr double kHair = 1e-7;

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// Port reads: three bytes out, one back, so the board never waits for its transmitter.
TEST(Line, BothDirectionsRunAtOnceAtTenBitsPerByte) {
    Board board("24C02");
    Line line(board, {});
    line.send(bytes(repeat("mra", 40)), 0);
    std::vector<std::uint8_t> got;
    // Reply i leaves once command i is in (3i + 3 byte times) and takes one more byte time.
    line.runTo(121 * kBt - kHair);
    line.takeDelivered(got);
    EXPECT_EQ(got.size(), 39u);
    line.runTo(121 * kBt + kHair);
    line.takeDelivered(got);
    EXPECT_EQ(got.size(), 40u);
    EXPECT_EQ(line.nextEvent(), Line::kNever);
    EXPECT_NEAR(line.sendDoneAt(), 120 * kBt, 1e-12);
}

TEST(Line, BytesSentLaterQueueBehindThoseStillGoingOut) {
    Board board("24C02");
    Line line(board, {});
    line.send(bytes("mra"), 0);
    line.send(bytes("mra"), kBt);  // the first command is still on the wire
    EXPECT_NEAR(line.sendDoneAt(), 6 * kBt, 1e-12);
    line.send(bytes("mra"), 1.0);  // an idle line starts at once
    EXPECT_NEAR(line.sendDoneAt(), 1.0 + 3 * kBt, 1e-12);
}

TEST(Line, BoardTimeFollowsTheLineSoWriteCyclesRunOnIt) {
    Board board("24C02");
    Line line(board, {});
    line.send(bytes("mra"), 2.5);
    line.runTo(3.0);
    EXPECT_NEAR(board.lineSeconds(), 2.5 + 3 * kBt, 1e-12);
}

TEST(Line, LatencyHoldsAChunkFromItsFirstByteAndLaterBytesRideAlong) {
    Board board("24C02");
    LineOptions o;
    o.latencySec = 0.016;
    Line line(board, o);
    line.send(bytes(repeat("mra", 4)), 0);
    std::vector<std::uint8_t> got;
    // First reply reaches the adapter at 4 byte times; the chunk leaves 16 ms later with every
    // reply that came in meanwhile (the fourth at 13 byte times).
    line.runTo(4 * kBt + 0.016 - kHair);
    line.takeDelivered(got);
    EXPECT_TRUE(got.empty());
    line.runTo(4 * kBt + 0.016 + kHair);
    line.takeDelivered(got);
    EXPECT_EQ(got.size(), 4u);

    // A reply after the chunk has left opens a new one.
    line.send(bytes("mra"), 0.1);
    line.runTo(0.1 + 4 * kBt + 0.016 - kHair);
    line.takeDelivered(got);
    EXPECT_EQ(got.size(), 4u);
    line.runTo(0.1 + 4 * kBt + 0.016 + kHair);
    line.takeDelivered(got);
    EXPECT_EQ(got.size(), 5u);
}

TEST(Line, AFullReceiveBufferLosesWhatArrives) {
    Board board("24C02");
    LineOptions o;
    o.rxBuffer = 4;
    Line line(board, o);
    // The identification keeps the transmitter busy for 17 byte times; behind it the buffer
    // takes four bytes and loses the rest until the board reads again.
    line.send(bytes("?" + repeat("mra", 4)), 0);
    line.runTo(1.0);
    std::vector<std::uint8_t> got;
    line.takeDelivered(got);
    EXPECT_EQ(line.rxHighWater(), 4u);
    EXPECT_EQ(line.droppedAtBoard(), 8u);
    EXPECT_EQ(got.size(), 17u + 1u);  // the reply and the one port read that got through

    Board roomy("24C02");
    Line wide(roomy, {});
    wide.send(bytes("?" + repeat("mra", 4)), 0);
    wide.runTo(1.0);
    EXPECT_EQ(wide.droppedAtBoard(), 0u);
    EXPECT_EQ(wide.deliveredSize(), 17u + 4u);
}

TEST(Line, UnpacedPassesBytesAtOnce) {
    Board board("24C02");
    LineOptions o;
    o.pace = false;
    Line line(board, o);
    line.send(bytes("mramra"), 5.0);
    line.runTo(5.0);
    EXPECT_EQ(line.deliveredSize(), 2u);
}

// A copied reply byte reaches the PC its delay after the original, behind it.
TEST(Line, ACopiedReplyComesItsDelayLate) {
    Board board("24C02");
    board.faults().copyReply = 0;
    board.faults().copyAfterMs = 2;
    Line line(board, {});
    line.send(bytes("mra"), 0);
    std::vector<std::uint8_t> got;
    line.runTo(4 * kBt + kHair);
    line.takeDelivered(got);
    ASSERT_EQ(got.size(), 1u);
    line.runTo(4 * kBt + 0.002 - kHair);
    line.takeDelivered(got);
    EXPECT_EQ(got.size(), 1u);
    line.runTo(4 * kBt + 0.002 + kHair);
    line.takeDelivered(got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], got[1]);
}

TEST(LinePort, WaitsMoveTheClockToTheReplyAndNoFurther) {
    Board board("24C02");
    LinePort port(board);
    ASSERT_TRUE(port.open());
    port.write(bytes("mra"));
    EXPECT_EQ(port.bytesWaiting(), 0u);
    EXPECT_TRUE(port.waitForBytes(5));
    EXPECT_NEAR(port.now(), 4 * kBt, 1e-12);
    EXPECT_EQ(port.readAll().size(), 1u);

    // Nothing on its way: the whole time-out passes.
    EXPECT_FALSE(port.waitForBytes(5));
    EXPECT_NEAR(port.now(), 4 * kBt + 0.005, 1e-12);
    port.clock().sleepMs(50);
    EXPECT_NEAR(port.clock().now(), 4 * kBt + 0.055, 1e-12);
}

TEST(LinePort, RepliesThatCameWhileClosedAreGone) {
    Board board("24C02");
    LinePort port(board);
    ASSERT_TRUE(port.open());
    port.write(bytes("mra"));
    port.close();
    port.clock().sleepMs(10);
    ASSERT_TRUE(port.open());
    EXPECT_FALSE(port.waitForBytes(5));
    port.vanish();
    port.write(bytes("mra"));
    EXPECT_FALSE(port.waitForBytes(100));
    EXPECT_EQ(port.lastError(), zanto::PortError::Resource);
}

}  // namespace
}  // namespace zanto::sim::test
