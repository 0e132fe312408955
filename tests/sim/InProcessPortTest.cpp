/*
 * Drives a simulated Board through an InProcessPort and checks which reply bytes can be read, and
 * when. A write on an open port feeds the board; its replies are either waiting at once or counted
 * by delayedBytes until enough waiting has passed. Time here is the sum of the timeouts given to
 * waitForBytes, so the order and size of those calls decide what readAll returns. Each test builds
 * its own board and port, so faults and pin latches do not carry over.
 */
#include "sim/InProcessPort.h"

#include <gtest/gtest.h>

#include <string>

namespace zanto::sim {
namespace {

// A literal converts to string_view up to its first NUL, so a command holding a zero byte would be
// cut short here.
std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(InProcessPort, IdentificationReplyArrivesWithoutWaiting) {
    Board board("24C02");
    InProcessPort port(board);
    ASSERT_TRUE(port.open());
    port.write(bytes("?"));
    ASSERT_TRUE(port.waitForBytes(5));
    const auto r = port.readAll();
    // Stops the test on a short reply, since the iterator ranges below reach up to offset 15 and
    // would run past the end.
    ASSERT_GE(r.size(), 17u);
    EXPECT_EQ(std::string(r.begin(), r.begin() + 6), "MOXTEL");
    EXPECT_EQ(std::string(r.begin() + 11, r.begin() + 15), "5.00");
}

// A copy and a held tail arrive once that much waiting has passed, in the order of their times.
TEST(InProcessPort, LateBytesArriveAfterTheirTime) {
    Board board("24C02");
    board.faults().identTail = "T";
    board.faults().holdTailMs = 20;
    board.faults().copyReply = 0;
    board.faults().copyAfterMs = 5;
    InProcessPort port(board);
    ASSERT_TRUE(port.open());
    port.write(bytes("?"));
    EXPECT_EQ(port.readAll().size(), 17u);
    port.write(bytes("mra"));
    EXPECT_EQ(port.readAll().size(), 1u);
    EXPECT_EQ(port.delayedBytes(), 2u);
    // Waits add up across calls: 4 + 1 reaches the copy's 5 ms, and another 10 + 5 reaches the
    // tail's 20 ms.
    EXPECT_FALSE(port.waitForBytes(4));
    EXPECT_TRUE(port.waitForBytes(1));  // 5 ms: the copy
    EXPECT_EQ(port.readAll().size(), 1u);
    EXPECT_FALSE(port.waitForBytes(10));
    EXPECT_TRUE(port.waitForBytes(5));  // 20 ms: the tail
    EXPECT_EQ(port.readAll(), bytes("T"));
}

TEST(InProcessPort, NothingWaitingCallsTheHookWithTheTimeout) {
    Board board("24C02");
    InProcessPort port(board);
    int spent = 0;
    port.setWaitHook([&](int ms) { spent += ms; });
    ASSERT_TRUE(port.open());
    port.write(bytes("mwa\x06"));  // no reply for a port write
    EXPECT_FALSE(port.waitForBytes(5));
    EXPECT_FALSE(port.waitForBytes(7));
    EXPECT_EQ(spent, 12);
    port.write(bytes("mra"));
    EXPECT_TRUE(port.waitForBytes(5));
    EXPECT_EQ(spent, 12);  // a reply already waiting costs no time
    EXPECT_EQ(port.bytesWaiting(), 1u);
}

TEST(InProcessPort, DelayedReplyIsReleasedAfterTheWaitTimeIsSpent) {
    Board board("24C02");
    board.faults().replyDelayMs = 1200;
    InProcessPort port(board);
    ASSERT_TRUE(port.open());
    port.write(bytes("mra"));
    int waited = 0;
    while (!port.waitForBytes(10)) {
        waited += 10;
        // Ends the test if the reply never comes; otherwise the loop would not finish.
        ASSERT_LT(waited, 5000);
    }
    // Only failed calls are counted: 119 of them make 1190, and the 120th returns true.
    EXPECT_EQ(waited, 1190);  // the call that spends the 1200th ms sees the byte
    EXPECT_EQ(port.readAll().size(), 1u);
}

TEST(InProcessPort, DiscardDropsOnlyWhatHasArrived) {
    Board board("24C02");
    board.faults().replyDelayMs = 30;
    InProcessPort port(board);
    ASSERT_TRUE(port.open());
    port.write(bytes("mra"));
    port.discardInput();
    EXPECT_EQ(port.delayedBytes(), 1u);
    // A late reply lands after the discard, where the next command would find it.
    EXPECT_FALSE(port.waitForBytes(20));
    // The two waits offer 40 ms in all, which covers the 30 ms delay; the first alone does not.
    EXPECT_TRUE(port.waitForBytes(20));
}

TEST(InProcessPort, OpenFailsOnDemandAndVanishReportsAResourceError) {
    Board board("24C02");
    InProcessPort port(board);
    port.setOpenError(PortError::Permission);
    EXPECT_FALSE(port.open());
    EXPECT_EQ(port.lastError(), PortError::Permission);
    EXPECT_FALSE(port.isOpen());
    port.setOpenError(PortError::NotFound);
    EXPECT_FALSE(port.open());
    EXPECT_EQ(port.lastError(), PortError::NotFound);
    port.setOpenError(PortError::None);
    ASSERT_TRUE(port.open());
    EXPECT_EQ(port.lastError(), PortError::None);

    port.vanish();
    EXPECT_EQ(port.lastError(), PortError::Resource);
    // The board's own byte count shows that a write after vanish() is dropped before the board,
    // not merely left unanswered.
    const auto before = board.stats().bytesIn;
    port.write(bytes("mra"));
    EXPECT_EQ(board.stats().bytesIn, before);
    EXPECT_FALSE(port.waitForBytes(5));
    port.close();
    ASSERT_TRUE(port.open());
    port.write(bytes("mra"));
    EXPECT_EQ(port.bytesWaiting(), 1u);
    // The two refused opens are not counted, only the two that succeeded.
    EXPECT_EQ(port.openCount(), 2);
}

TEST(InProcessPort, ClosedPortDropsWritesAndRepliesAndKeepsTheBoardState) {
    Board board("24C02");
    InProcessPort port(board);
    port.write(bytes("mwc\x80"));  // not open: never reaches the board
    EXPECT_EQ(board.latch(PortId::C), 0);
    ASSERT_TRUE(port.open());
    // Latch bit 7 goes high and direction 0x7f clears bit 7, making C7 an output. That is why the
    // read below masks with 0x80. A hex escape takes in every hex digit after it, so the letter
    // following \x80 must not be one of a to f.
    port.write(bytes("mwc\x80mtc\x7f"));
    port.write(bytes("mrc"));
    port.close();
    ASSERT_TRUE(port.open());
    EXPECT_EQ(port.bytesWaiting(), 0u);
    port.write(bytes("mrc"));
    ASSERT_EQ(port.bytesWaiting(), 1u);
    EXPECT_EQ(port.readAll()[0] & 0x80, 0x80);
}

}  // namespace
}  // namespace zanto::sim
