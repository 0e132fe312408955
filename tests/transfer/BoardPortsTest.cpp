// The power checks both families run after switching the socket: the first port whose pins are
// wrong names itself, in either link mode; only a failed read sets ErrFlag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BoardRig.h"
#include "transfer/BoardPorts.h"

namespace zanto::test {
namespace {

struct Case {
    const char* what;
    bool wrong[3];  // which of the ports a, b, c are checked for levels they do not have
    const char* text;
    int strictReads;  // the strict mode stops at the first wrong port
};

const Case kCases[] = {
    {"all right", {false, false, false}, nullptr, 3},
    {"port a wrong", {true, false, false}, "A", 1},
    {"port b wrong", {false, true, false}, "B", 2},
    {"port c wrong", {false, false, true}, "C", 3},
    {"a and c wrong: a's text only", {true, false, true}, "A", 1},
};

TEST(BoardPorts, FirstWrongPortShowsItsTextInEitherMode) {
    for (const bool fast : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (fast ? " (fast)" : " (strict)"));
            SimBoardLink rig("24C02", "4.10");
            rig.port.open();
            // The pins as the board has them now; a check of another level is a wrong port.
            const std::uint8_t pins[3] = {board::readPort(rig.link, 'a'),
                                          board::readPort(rig.link, 'b'),
                                          board::readPort(rig.link, 'c')};
            ASSERT_EQ(rig.link.ErrFlag, 0);
            rig.link.setFastMode(fast);
            const board::PortCheck checks[] = {
                {'a', 0xFF, static_cast<std::uint8_t>(pins[0] ^ (c.wrong[0] ? 0x02 : 0)), "A"},
                {'b', 0xFF, static_cast<std::uint8_t>(pins[1] ^ (c.wrong[1] ? 0x40 : 0)), "B"},
                {'c', 0xFF, static_cast<std::uint8_t>(pins[2] ^ (c.wrong[2] ? 0x80 : 0)), "C"},
            };
            const auto readsBefore = rig.count(sim::CommandKind::PortRead);
            rig.host.log.clear();
            board::checkPorts(rig.link, rig.host, checks);
            rig.link.drain();
            const std::vector<std::string> want =
                c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{};
            EXPECT_EQ(rig.host.texts(1), want);
            EXPECT_EQ(rig.link.ErrFlag, 0);
            // Sent ahead, all three reads are on the line before any reply is looked at (and
            // the drain adds its known-answer read).
            EXPECT_EQ(rig.count(sim::CommandKind::PortRead) - readsBefore,
                      fast ? 4u : static_cast<unsigned>(c.strictReads));
        }
    }
}

// Strictly the first read's time-out fails port a's check; sent ahead, the failed window runs
// no reply handler, so ErrFlag alone tells of it.
TEST(BoardPorts, SilentBoardSetsErrFlag) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "strict");
        SimBoardLink rig("24C02", "4.10");
        rig.port.open();
        rig.link.setFastMode(fast);
        rig.board.faults().silent = true;
        const board::PortCheck checks[] = {
            {'a', 0x00, 0x00, "A"}, {'b', 0x00, 0x00, "B"}, {'c', 0x00, 0x00, "C"}};
        board::checkPorts(rig.link, rig.host, checks);
        rig.link.drain();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_EQ(rig.host.texts(1),
                  fast ? std::vector<std::string>{} : std::vector<std::string>{"A"});
    }
}

}  // namespace
}  // namespace zanto::test
