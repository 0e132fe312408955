// The command set against a scripted board: exact bytes, the reply rules and the time-out.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LinkFakes.h"
#include "link/Link.h"

namespace zanto {
namespace {

using test::bytes;
using test::FakeClock;
using test::FakePort;
using test::RecordingHost;
using test::ScriptedPort;
using Bytes = std::vector<std::uint8_t>;

// Tests Link against a port that records each write and replies only as the test tells it to. A
// reply can be queued during the write through respond, during a wait through onWait or at a poll
// through onPoll, which places it before, within or after the time-out. Where none of these is
// set, the port stays silent and a read has to time out. Waits move the fake clock, so elapsed
// time is measured exactly. The tests then compare the bytes sent, the value returned, the error
// flag and the link's record of the port values.
class LinkScripted : public ::testing::Test {
protected:
    FakeClock clock;
    RecordingHost host;
    // The port shares the link's clock and moves it when it waits, so the clock must be declared
    // before both.
    ScriptedPort port{clock};
    Link link{port, clock, host};
};

// A routine and the complete bytes it must put on the line, in order.
struct CommandCase {
    const char* name;
    std::function<void(Link&)> call;
    Bytes sent;
};

TEST_F(LinkScripted, EachRoutineSendsExactlyItsBytesInOneWrite) {
    // The bytes are written as numbers to pin down the line values themselves: 0x6D 0x77 0x61 is
    // "mwa", and the commands '0' to '9' are 0x30 to 0x39.
    const std::vector<CommandCase> cases = {
        {"Write_PortA", [](Link& l) { l.Write_PortA(0x5A); }, {0x6D, 0x77, 0x61, 0x5A}},
        {"Write_PortB", [](Link& l) { l.Write_PortB(0x00); }, {0x6D, 0x77, 0x62, 0x00}},
        {"Write_PortC", [](Link& l) { l.Write_PortC(0xFF); }, {0x6D, 0x77, 0x63, 0xFF}},
        {"Read_PortA", [](Link& l) { l.Read_PortA(); }, {0x6D, 0x72, 0x61}},
        {"Read_PortB", [](Link& l) { l.Read_PortB(); }, {0x6D, 0x72, 0x62}},
        {"Read_PortC", [](Link& l) { l.Read_PortC(); }, {0x6D, 0x72, 0x63}},
        {"Dir_PortA", [](Link& l) { l.Dir_PortA(0x06); }, {0x6D, 0x74, 0x61, 0x06}},
        {"Dir_PortB", [](Link& l) { l.Dir_PortB(0x3F); }, {0x6D, 0x74, 0x62, 0x3F}},
        {"Dir_PortC", [](Link& l) { l.Dir_PortC(0x80); }, {0x6D, 0x74, 0x63, 0x80}},
        {"Send_Bit1", [](Link& l) { l.Send_Bit1(); }, {0x31}},
        {"Send_Bit0", [](Link& l) { l.Send_Bit0(); }, {0x32}},
        {"Get_Bit", [](Link& l) { l.Get_Bit(); }, {0x33}},
        {"Send_Byte", [](Link& l) { l.Send_Byte(0xA0); }, {0x39, 0xA0}},
        {"Get_Byte", [](Link& l) { l.Get_Byte(); }, {0x37}},
        {"Get_Byte93", [](Link& l) { l.Get_Byte93(); }, {0x38}},
        {"Send_Bits93", [](Link& l) { l.Send_Bits93(10, 0x02, 0xC5); }, {0x30, 10, 0x02, 0xC5}},
    };
    // The reply is queued after every write, even for commands that read none. Those bytes stay
    // behind, so Read_PortA after the port writes succeeds only if they are dropped before it
    // sends.
    port.respond = [](const Bytes&, FakePort& p) { p.queue(Bytes{0x01}); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.writes.clear();
        link.ErrFlag = 0;
        c.call(link);
        ASSERT_EQ(port.writes.size(), 1u);
        EXPECT_EQ(port.writes[0], c.sent);
        EXPECT_EQ(link.TxBuf, c.sent);
        EXPECT_EQ(link.ErrFlag, 0);
    }
}

TEST_F(LinkScripted, ShadowsFollowWhatWasWrittenSetAndRead) {
    port.respond = [](const Bytes& b, FakePort& p) {
        // Only port reads are three bytes long. The reply follows the port letter: 'a' gives 0x10,
        // 'b' 0x11 and 'c' 0x12.
        if (b.size() == 3) p.queue(Bytes{static_cast<std::uint8_t>(0x10 + b[2] - 'a')});
    };
    link.Write_PortA(1);
    link.Write_PortB(2);
    link.Write_PortC(3);
    link.Dir_PortA(4);
    link.Dir_PortB(5);
    link.Dir_PortC(6);
    EXPECT_EQ(link.Read_PortA(), 0x10);
    EXPECT_EQ(link.Read_PortB(), 0x11);
    EXPECT_EQ(link.Read_PortC(), 0x12);
    // All nine values differ, so a value stored under the wrong port or direction would show.
    EXPECT_EQ((Bytes{link.PortAOut, link.PortBOut, link.PortCOut, link.PortADir, link.PortBDir,
                     link.PortCDir, link.PortAIn, link.PortBIn, link.PortCIn}),
              (Bytes{1, 2, 3, 4, 5, 6, 0x10, 0x11, 0x12}));
}

TEST_F(LinkScripted, PortWritesLetEventsRunFirstOtherCommandsDoNot) {
    int eventsAtWrite = -1;
    // Noted at the moment of the write, which proves the order: a count of 1 means events ran
    // before the bytes left. The start value of -1 would remain if nothing were written.
    port.respond = [&](const Bytes&, FakePort&) { eventsAtWrite = host.events; };
    link.Write_PortB(0x40);
    EXPECT_EQ(eventsAtWrite, 1);
    host.events = 0;
    link.Dir_PortB(0x00);
    link.Send_Bit1();
    EXPECT_EQ(host.events, 0);
}

TEST_F(LinkScripted, StaleBytesAreDiscardedBeforeEveryCommand) {
    // Bytes that were already waiting must never be taken as the reply.
    port.queue(Bytes{0x77});
    // No reply is scripted yet, so the only byte to be had is the stale one. The correct outcome
    // is a time-out and 0, not 0x77.
    EXPECT_EQ(link.Read_PortA(), 0);
    EXPECT_EQ(link.ErrFlag, 1);

    link.ErrFlag = 0;
    // The stale byte is 0x01 on purpose, as it would pass for a valid bit of 1.
    port.queue(Bytes{0x01});
    EXPECT_EQ(link.Get_Bit(), 0);
    EXPECT_EQ(link.ErrFlag, 1);

    link.ErrFlag = 0;
    port.queue(Bytes{0x55});
    // Now a real reply follows a stale byte. If 0x55 were kept, the two together would count as a
    // two-byte reply and fail.
    port.respond = [](const Bytes&, FakePort& p) { p.queue(Bytes{0xA5}); };
    EXPECT_EQ(link.Get_Byte(), 0xA5);
    EXPECT_EQ(link.ErrFlag, 0);
}

TEST_F(LinkScripted, SilentBoardEveryReadFailsAfterJustOverOneSecond) {
    const std::vector<std::pair<const char*, std::function<int(Link&)>>> reads = {
        {"Read_PortA", [](Link& l) { return int(l.Read_PortA()); }},
        {"Read_PortB", [](Link& l) { return int(l.Read_PortB()); }},
        {"Read_PortC", [](Link& l) { return int(l.Read_PortC()); }},
        {"Get_Bit", [](Link& l) { return l.Get_Bit(); }},
        {"Get_Byte", [](Link& l) { return int(l.Get_Byte()); }},
        {"Get_Byte93", [](Link& l) { return int(l.Get_Byte93()); }},
        {"Send_Byte",
         [](Link& l) {
             // Send_Byte returns nothing, so the wrapper gives 0 to fit the common check. Its
             // failure shows in the flag and the time taken.
             l.Send_Byte(0x12);
             return 0;
         }},
        {"Send_Bits93",
         [](Link& l) {
             l.Send_Bits93(3, 0, 6);
             return 0;
         }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        link.ErrFlag = 0;
        // Filled with other bytes first, so the single 0 expected below must come from the failed
        // read.
        link.RxBuf = {9, 9};
        const double before = clock.t;
        EXPECT_EQ(read(link), 0);
        EXPECT_EQ(link.ErrFlag, 1);
        const double waited = clock.t - before;
        // The lower limit makes sure that the full second is granted, and the upper one allows a
        // few wait slices more.
        EXPECT_GT(waited, 1.0);
        EXPECT_LT(waited, 1.05);
        EXPECT_EQ(link.RxBuf, Bytes{0});
    }
}

TEST_F(LinkScripted, WriteOnlyCommandsReturnAtOnceAndNeverSetTheFlag) {
    const double before = clock.t;
    link.Write_PortA(1);
    link.Dir_PortC(2);
    link.Send_Bit1();
    link.Send_Bit0();
    EXPECT_EQ(clock.t, before);
    // The port counts waits separately, so this would catch a wait even if it did not move the
    // clock.
    EXPECT_EQ(port.waits, 0);
    EXPECT_EQ(link.ErrFlag, 0);
}

TEST_F(LinkScripted, WaitDoesNotSpinAndLetsEventsRunBetweenLooks) {
    link.Read_PortA();
    // 1 s in slices of a few milliseconds: each look blocks, none is skipped.
    EXPECT_GE(port.waits, 100);
    // Over one second, 100 waits mean slices of about 10 ms and 1000 mean about 1 ms. Events must
    // run exactly once for each wait.
    EXPECT_LE(port.waits, 1000);
    EXPECT_EQ(host.events, port.waits);
}

TEST_F(LinkScripted, ReplyArrivingLateWithinTheTimeOutIsTaken) {
    int looks = 0;
    port.onWait = [&] {
        // The counter matches only once, so a single byte arrives and the reply stays one byte
        // long.
        if (++looks == 150) port.queue(Bytes{0x42});  // about 0.75 s in
    };
    EXPECT_EQ(link.Read_PortC(), 0x42);
    EXPECT_EQ(link.ErrFlag, 0);
    EXPECT_EQ(link.PortCIn, 0x42);
}

TEST_F(LinkScripted, ReplyJustAfterTheTimeOutIsNotWaitedFor) {
    const double start = clock.t;
    port.onWait = [&] {
        // The byte appears 10 ms after the time-out has passed. A link that kept looking would
        // find it and return 0x42.
        if (clock.t - start > 1.01) port.queue(Bytes{0x42});
    };
    EXPECT_EQ(link.Read_PortA(), 0);
    EXPECT_EQ(link.ErrFlag, 1);
}

// A scripted reply with the value and flag it must lead to.
struct ReplyCase {
    const char* name;
    std::function<int(Link&)> call;
    Bytes reply;
    int result;
    int errFlag;
};

TEST_F(LinkScripted, ReplyLengthRules) {
    // Length is judged before content. For Get_Bit only exactly 0x01 counts as 1, while 0x02 and
    // 0xFF give 0 without an error, so the value alone never sets the flag here.
    const std::vector<ReplyCase> cases = {
        {"port read, one byte", [](Link& l) { return int(l.Read_PortB()); }, {0x3C}, 0x3C, 0},
        {"port read, two bytes", [](Link& l) { return int(l.Read_PortB()); }, {0x3C, 0x00}, 0, 1},
        {"port read, burst", [](Link& l) { return int(l.Read_PortA()); }, Bytes(300, 0x11), 0, 1},
        {"Get_Bit 01", [](Link& l) { return l.Get_Bit(); }, {0x01}, 1, 0},
        {"Get_Bit 00", [](Link& l) { return l.Get_Bit(); }, {0x00}, 0, 0},
        {"Get_Bit 02", [](Link& l) { return l.Get_Bit(); }, {0x02}, 0, 0},
        {"Get_Bit FF", [](Link& l) { return l.Get_Bit(); }, {0xFF}, 0, 0},
        // A second byte answered no command: taking the first would let a copied or late byte
        // become data, so a bus step answered by two bytes fails like a port read.
        {"Get_Bit 01 00", [](Link& l) { return l.Get_Bit(); }, {0x01, 0x00}, 0, 1},
        {"Get_Byte two", [](Link& l) { return int(l.Get_Byte()); }, {0xC3, 0x01}, 0, 1},
        {"Get_Byte93 two", [](Link& l) { return int(l.Get_Byte93()); }, {0x96, 0x00}, 0, 1},
        {"Send_Byte two",
         [](Link& l) {
             l.Send_Byte(0);
             return 0;
         },
         {0x00, 0x00},
         0,
         1},
        {"Send_Bits93 two",
         [](Link& l) {
             l.Send_Bits93(9, 1, 0x80);
             return 0;
         },
         {0x00, 0x00},
         0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link.ErrFlag = 0;
        Bytes reply = c.reply;
        port.respond = [reply](const Bytes&, FakePort& p) { p.queue(reply); };
        EXPECT_EQ(c.call(link), c.result);
        EXPECT_EQ(link.ErrFlag, c.errFlag);
        // What RxBuf holds after a surplus reply is left open here. Only good replies must be
        // stored unchanged.
        if (c.errFlag == 0) {
            EXPECT_EQ(link.RxBuf, reply);
        }
    }
}

TEST_F(LinkScripted, ErrFlagIsStickyAcrossLaterGoodReplies) {
    link.Read_PortA();  // silent: fails
    ASSERT_EQ(link.ErrFlag, 1);
    port.respond = [](const Bytes&, FakePort& p) { p.queue(Bytes{0x01}); };
    EXPECT_EQ(link.Read_PortA(), 0x01);
    EXPECT_EQ(link.Get_Bit(), 1);
    // Good replies do not clear the flag, so a caller can run a series of commands and look once
    // at the end. It must clear the flag itself before a new series.
    EXPECT_EQ(link.ErrFlag, 1);
}

TEST_F(LinkScripted, VanishedPortFailsWithoutWaitingOutTheTimeOut) {
    // The error is set before the first command. Two full time-outs would take over 2 s, far above
    // the limit of 0.1 s.
    port.error = PortError::Resource;
    const double before = clock.t;
    EXPECT_EQ(link.Read_PortA(), 0);
    EXPECT_EQ(link.Get_Byte(), 0);
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_LT(clock.t - before, 0.1);
}

TEST_F(LinkScripted, BusCommandsFromVersionFiveOn) {
    // The values close in on the limit from both sides: 4.99 is still port level and 5.0 is not.
    // 10.0 would fail if versions were compared as text.
    const std::vector<std::pair<float, bool>> cases = {{0.0f, false}, {4.9f, false}, {4.99f, false},
                                                       {5.0f, true},  {5.1f, true},  {10.0f, true}};
    for (auto [version, bus] : cases) {
        link.FwVersion = version;
        EXPECT_EQ(link.busCommands(), bus) << version;
    }
}

// A paced line: a reply sooner than its command and itself take on the line is some other
// command's. The check counts from when the write began: a PC put off just after its write (a
// busy machine) sees a prompt reply at once, and that reply is still its own.
TEST_F(LinkScripted, OnAPacedLineOnlyAReplySoonerThanTheLineAllowsIsStray) {
    // Ten bits for each byte at 9600 bits per second, about 1.04 ms.
    constexpr double kByte = 10.0 / 9600.0;
    struct Case {
        const char* name;
        double replyAfterBytes;  // the reply waiting this many byte times after the write began
        double putOffMs;         // the PC's clock after its write returned
        bool stray;
    } cases[] = {
        {"in line time", 3.0, 0.0, false},
        {"just in line time", 2.0, 0.0, false},
        {"in line time, PC put off 5 ms after the write", 2.0, 5.0, false},
        {"in line time, PC put off 0.5 ms after the write", 2.0, 0.5, false},
        {"at once", 0.0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.ErrFlag = 0;
        // The tests above do without this call, and there a reply queued during the write is
        // accepted at once.
        link.lineSettled(true);
        double due = 0;
        port.respond = [&](const Bytes&, FakePort&) {
            // The due time is taken before the clock is put off, so it counts from the start of
            // the write. Two byte times make it about 2.08 ms; with the PC put off by 5 ms, the
            // reply is already waiting at the first look and still must be accepted.
            due = clock.t + c.replyAfterBytes * kByte;
            clock.t += c.putOffMs / 1000.0;
        };
        port.onPoll = [&] {
            // A due time of 0 means nothing is pending, so the last case needs a clock already
            // past 0, which the second added after each case provides. The small margin absorbs
            // rounding in the sum.
            if (due > 0 && clock.t >= due - 1e-9) {
                port.queue(Bytes{0x5A});
                due = 0;
            }
        };
        // One byte out and one back need two byte times, so a reply after 2.0 is just allowed and
        // one after 0.0 is stray.
        const std::uint8_t got = link.Get_Byte();  // "7": one byte out, one back
        EXPECT_EQ(link.StrayBytes, c.stray ? 1 : 0);
        EXPECT_EQ(link.ErrFlag, c.stray ? 1 : 0);
        if (!c.stray) {
            EXPECT_EQ(got, 0x5A);
        }
        clock.t += 1.0;
    }
}

}  // namespace
}  // namespace zanto
