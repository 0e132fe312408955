// Line time against the chips and the board. Chips whose write cycle is as long as their
// datasheets allow, on a line that takes its real time: at port-level firmware the board runs
// far behind the PC, so a ready poll's bound must count from the chip's first status reply, and
// the last 24Cxx page must be polled for before the power goes off (a cut cycle loses its
// page). And a board that takes no line time at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LineRig.h"

namespace zanto {
namespace {

struct SlowCase {
    const char* chip;
    double scale;  // of the model's write cycle (24Cxx 5 ms, 93Cxx 5 ms)
    int bytes;
};

TEST(SlowWriteCycles, AreWrittenFullyInBothModesWithAndWithoutVerify) {
    const SlowCase cases[] = {{"93C46", 2.0, 128}, {"24C02", 4.0, 256}};
    for (const auto& c : cases) {
        for (const char* fw : {"5.00", "4.10"}) {
            for (const bool fast : {false, true}) {
                for (const bool verify : {false, true}) {
                    const std::string what = std::string(c.chip) + " fw " + fw +
                                             (fast ? " fast" : " strict") +
                                             (verify ? " verify" : " no verify");
                    SCOPED_TRACE(what);
                    test::LineRig rig(c.chip, fw, {fast, 32, 1});
                    rig.host.record = false;
                    rig.board.setWriteTimeScale(c.scale);
                    rig.commands->setVerifyAfterWrite(verify);
                    rig.setAccessBytes(c.bytes);
                    for (int i = 0; i < c.bytes; ++i)
                        rig.state.DataBuf[i] = static_cast<std::uint8_t>(i * 29 + 7);
                    rig.commands->blockWrite();
                    EXPECT_EQ(rig.link.ErrFlag, 0) << rig.host.panelText(1);
                    std::size_t wrong = 0;
                    for (int i = 0; i < c.bytes; ++i)
                        wrong += rig.board.peek(i) != rig.state.DataBuf[i] ? 1 : 0;
                    EXPECT_EQ(wrong, 0u);
                }
            }
        }
    }
}

// Sent ahead, a byte that went to a chip still programming the one before is written again;
// once that is seen the rest wait for ready first, so the chip programs each byte about once.
TEST(SlowWriteCycles, FastModeRewritesAtMostTheByteThatShowedTheSlowCycle) {
    std::uint64_t fields[2] = {0, 0};  // "0" commands of the write, strict and fast
    for (const bool fast : {false, true}) {
        test::LineRig rig("93C46", "5.00", {fast, 32, 1});
        rig.host.record = false;
        rig.board.setWriteTimeScale(2.0);  // 10 ms
        rig.commands->setVerifyAfterWrite(false);
        rig.setAccessBytes(128);
        for (int i = 0; i < 128; ++i)
            rig.state.DataBuf[i] = static_cast<std::uint8_t>(i ^ 0x5A);
        rig.board.resetStats();
        rig.commands->blockWrite();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panelText(1);
        fields[fast ? 1 : 0] = rig.board.stats().count(sim::CommandKind::SendBits93);
    }
    // A write is three fields (start and opcode, address, data); one byte written twice at most.
    EXPECT_LE(fields[1], fields[0] + 3);
}

// A board that answers at once (no line pacing): with no reply due, the window learns from a
// known answer how far the board has got instead of waiting out line time it never takes.
TEST(UnpacedBoard, FastModeIsNeverSlowerThanStrict) {
    for (const char* chip : {"93C46", "24C02"}) {
        for (const char* fw : {"4.10", "5.00"}) {
            double seconds[2] = {0, 0};
            for (const bool fast : {false, true}) {
                sim::LineOptions unpaced;
                unpaced.pace = false;
                test::LineRig rig(chip, fw, {fast, 32, 0}, unpaced);
                rig.host.record = false;
                rig.setAccessBytes(64);
                const double start = rig.port.now();
                rig.commands->blockRead();
                ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panelText(1);
                seconds[fast ? 1 : 0] = rig.port.now() - start;
            }
            EXPECT_LE(seconds[1], seconds[0] + 1e-9) << chip << " " << fw;
        }
    }
}

}  // namespace
}  // namespace zanto
