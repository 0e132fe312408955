// The command set and the connection check against the simulated board.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LinkFakes.h"
#include "app/SettingsStore.h"
#include "link/Link.h"
#include "sim/Board.h"
#include "sim/InProcessPort.h"

namespace zanto {
namespace {

using sim::CommandKind;
using sim::PortId;
using test::FakeClock;
using test::kNoticeA;
using test::kNoticeB;
using test::kNoticeC;
using test::RecordingHost;
using Bytes = std::vector<std::uint8_t>;

// Drives Link against a simulated board inside the process and looks at both ends: what Link
// returns and flags, and what the board decoded, latched or counted. Time is a fake clock that the
// port's wait hook moves on, so a time-out of a second costs no real time. The board reports its
// commands to an observer, which gathers them in a list that tests clear before the step they
// examine. Faults set on the board make it silent, double its replies or hold the data line low.
// The connection check is tested through the panels, memo and version it leaves behind.
class LinkOnBoard : public ::testing::Test {
protected:
    LinkOnBoard() {
        // The hook turns each wait into clock time, so 5 ms adds 0.005 s. If the clock stood still
        // during waits, the time-outs could not be measured.
        port.setWaitHook([this](int ms) { clock.t += ms / 1000.0; });
        board.setCommandObserver([this](const sim::CommandEvent& e) { events.push_back(e); });
        // Most tests send commands without a connection check first, so the port has to be open
        // already. The open count of 2 expected further down includes this one.
        port.open();
    }

    // Copies just the part of the event's storage that the command filled, as given by its length.
    // The index must be below events.size(), so callers assert the count first.
    Bytes eventBytes(std::size_t i) const {
        return Bytes(events[i].bytes.begin(), events[i].bytes.begin() + events[i].length);
    }

    // Members are built in the order they are declared: the port needs the board, and the link
    // needs the port, clock and host. Keep that order when adding members.
    FakeClock clock;
    RecordingHost host;
    sim::Board board{"24C02"};
    sim::InProcessPort port{board};
    Link link{port, clock, host};
    MemorySettings settings;
    std::vector<sim::CommandEvent> events;
};

// One routine with the command kind and exact bytes the board should see, argument bytes included.
struct BoardCommandCase {
    const char* name;
    std::function<void(Link&)> call;
    CommandKind kind;
    Bytes bytes;
};

TEST_F(LinkOnBoard, EachRoutineReachesTheBoardAsExactlyItsCommand) {
    board.setFirmware("5.00");
    const std::vector<BoardCommandCase> cases = {
        {"Write_PortA",
         [](Link& l) { l.Write_PortA(0x06); },
         CommandKind::PortWrite,
         {'m', 'w', 'a', 0x06}},
        {"Write_PortB",
         [](Link& l) { l.Write_PortB(0x40); },
         CommandKind::PortWrite,
         {'m', 'w', 'b', 0x40}},
        {"Write_PortC",
         [](Link& l) { l.Write_PortC(0x80); },
         CommandKind::PortWrite,
         {'m', 'w', 'c', 0x80}},
        {"Dir_PortA",
         [](Link& l) { l.Dir_PortA(0xF9); },
         CommandKind::PortDir,
         {'m', 't', 'a', 0xF9}},
        {"Dir_PortB",
         [](Link& l) { l.Dir_PortB(0xBF); },
         CommandKind::PortDir,
         {'m', 't', 'b', 0xBF}},
        {"Dir_PortC",
         [](Link& l) { l.Dir_PortC(0x77); },
         CommandKind::PortDir,
         {'m', 't', 'c', 0x77}},
        {"Read_PortA", [](Link& l) { l.Read_PortA(); }, CommandKind::PortRead, {'m', 'r', 'a'}},
        {"Read_PortB", [](Link& l) { l.Read_PortB(); }, CommandKind::PortRead, {'m', 'r', 'b'}},
        {"Read_PortC", [](Link& l) { l.Read_PortC(); }, CommandKind::PortRead, {'m', 'r', 'c'}},
        {"Send_Bit1", [](Link& l) { l.Send_Bit1(); }, CommandKind::Bit1, {'1'}},
        {"Send_Bit0", [](Link& l) { l.Send_Bit0(); }, CommandKind::Bit0, {'2'}},
        {"Get_Bit", [](Link& l) { l.Get_Bit(); }, CommandKind::GetBit, {'3'}},
        {"Send_Byte", [](Link& l) { l.Send_Byte(0xA0); }, CommandKind::SendByte, {'9', 0xA0}},
        {"Get_Byte", [](Link& l) { l.Get_Byte(); }, CommandKind::GetByte, {'7'}},
        {"Get_Byte93", [](Link& l) { l.Get_Byte93(); }, CommandKind::GetByte93, {'8'}},
        {"Send_Bits93",
         [](Link& l) { l.Send_Bits93(10, 0x03, 0x00); },
         CommandKind::SendBits93,
         {'0', 10, 0x03, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The count is compared before and after because it runs on through the cases. A
        // difference of 1 means the command letter and its arguments left in a single write, even
        // for the four bytes of Send_Bits93.
        const auto writesBefore = port.writeCount();
        c.call(link);
        EXPECT_EQ(port.writeCount() - writesBefore, 1u);
        // An assertion that ends the test, since the next lines index the first event.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, c.kind);
        EXPECT_EQ(eventBytes(0), c.bytes);
        EXPECT_EQ(link.ErrFlag, 0);
    }
}

// Checks the same values from both sides: first in the board's own registers, then through the
// read commands. A clear direction bit makes the pin an output.
TEST_F(LinkOnBoard, PortWritesAndDirectionsLandInTheBoardAndReadsReturnItsPins) {
    link.Dir_PortB(0x00);
    link.Write_PortB(0x5A);
    link.Dir_PortC(0x0F);
    link.Write_PortC(0xA0);
    EXPECT_EQ(board.dir(PortId::B), 0x00);
    EXPECT_EQ(board.latch(PortId::B), 0x5A);
    EXPECT_EQ(board.dir(PortId::C), 0x0F);
    EXPECT_EQ(board.latch(PortId::C), 0xA0);
    // Port B drives all its pins: they show the latch.
    EXPECT_EQ(link.Read_PortB(), 0x5A);
    EXPECT_EQ(link.PortBIn, 0x5A);
    // Direction 0x0F drives just the upper four pins, so only those must show the latch. The lower
    // four are inputs, and the mask leaves them out.
    EXPECT_EQ(link.Read_PortC() & 0xF0, 0xA0);
    EXPECT_EQ(link.ErrFlag, 0);
}

TEST_F(LinkOnBoard, SilentBoardReadsFailAfterJustOverASecondWritesReturnAtOnce) {
    board.setFirmware("5.00");
    board.faults().silent = true;
    // Send_Byte and Send_Bits93 belong here although they carry data out: they too wait for a
    // reply and fail without one.
    const std::vector<std::pair<const char*, std::function<void(Link&)>>> reads = {
        {"Read_PortA", [](Link& l) { EXPECT_EQ(l.Read_PortA(), 0); }},
        {"Read_PortB", [](Link& l) { EXPECT_EQ(l.Read_PortB(), 0); }},
        {"Read_PortC", [](Link& l) { EXPECT_EQ(l.Read_PortC(), 0); }},
        {"Get_Bit", [](Link& l) { EXPECT_EQ(l.Get_Bit(), 0); }},
        {"Get_Byte", [](Link& l) { EXPECT_EQ(l.Get_Byte(), 0); }},
        {"Get_Byte93", [](Link& l) { EXPECT_EQ(l.Get_Byte93(), 0); }},
        {"Send_Byte", [](Link& l) { l.Send_Byte(0x55); }},
        {"Send_Bits93", [](Link& l) { l.Send_Bits93(3, 0, 5); }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        // The flag stays set once a command has failed, so it must be cleared for each routine to
        // prove its own failure.
        link.ErrFlag = 0;
        const double before = clock.t;
        read(link);
        EXPECT_EQ(link.ErrFlag, 1);
        EXPECT_GT(clock.t - before, 1.0);
        EXPECT_LT(clock.t - before, 1.05);
    }
    link.ErrFlag = 0;
    const double before = clock.t;
    link.Write_PortA(1);
    link.Dir_PortA(0);
    link.Send_Bit1();
    link.Send_Bit0();
    // Exact equality is meant: a single wait slice would have moved the clock.
    EXPECT_EQ(clock.t, before);
    EXPECT_EQ(link.ErrFlag, 0);
}

// A second byte answered no command; taken as nothing it would still shift every later reply
// when it comes late, so a doubled reply fails every command, port read or bus step.
TEST_F(LinkOnBoard, TwoByteRepliesFailPortReadsAndBusSteps) {
    board.setFirmware("5.00");
    board.faults().doubleReply = true;
    EXPECT_EQ(link.Read_PortA(), 0);
    EXPECT_EQ(link.ErrFlag, 1);

    // The names are the command characters on the line. These steps return different types or
    // nothing, so only the flag, the stray count and the panel are compared.
    const std::vector<std::pair<const char*, std::function<void(Link&)>>> steps = {
        {"3", [](Link& l) { l.Get_Bit(); }},
        {"7", [](Link& l) { l.Get_Byte(); }},
        {"8", [](Link& l) { l.Get_Byte93(); }},
        {"9", [](Link& l) { l.Send_Byte(0x00); }},
        {"0", [](Link& l) { l.Send_Bits93(8, 0, 0); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        link.ErrFlag = 0;
        events.clear();
        link.StrayBytes = 0;
        step(link);
        EXPECT_EQ(link.ErrFlag, 1);
        // The stray count covers the surplus byte alone, not the whole two-byte reply.
        EXPECT_EQ(link.StrayBytes, 1);
        // One event shows that the failed step was not sent again. A repeated bus step would clock
        // the chip a second time.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(host.panelText(1), kStrayReplyText);
    }
}

TEST_F(LinkOnBoard, GetBitFollowsTheDataLine) {
    board.setFirmware("5.00");
    // Chip supply on (port B bit 6): the pull-ups need it.
    link.Dir_PortB(0xBF);
    // Direction 0xBF has only bit 6 clear, which makes that pin an output, and 0x40 then drives it
    // high.
    link.Write_PortB(0x40);
    // An idle chip leaves SDA to its pull-up: the board answers 01.
    EXPECT_EQ(link.Get_Bit(), 1);
    EXPECT_EQ(link.RxBuf, Bytes{0x01});
    // With the line held low the same command has to answer 00, which shows that the 1 before came
    // from the line and was no fixed reply.
    board.faults().holdSdaLow = true;
    EXPECT_EQ(link.Get_Bit(), 0);
    EXPECT_EQ(link.RxBuf, Bytes{0x00});
    EXPECT_EQ(link.ErrFlag, 0);
}

TEST_F(LinkOnBoard, StaleRepliesAreNeverTakenForTheNextCommand) {
    link.Dir_PortB(0x00);
    link.Write_PortB(0x40);
    // An identification reply and a port reply nobody read are still waiting.
    port.write({'?'});
    // Both requests go straight to the port, past the link, so nothing collects their replies.
    port.write({'m', 'r', 'c'});
    ASSERT_GT(port.bytesWaiting(), 1u);
    // The right answer is the latch value 0x40. Had the link taken the oldest waiting byte, it
    // would have returned the first letter of the identification instead.
    EXPECT_EQ(link.Read_PortB(), 0x40);
    EXPECT_EQ(link.ErrFlag, 0);
}

TEST_F(LinkOnBoard, VanishedPortEndsEveryWaitAtOnce) {
    port.vanish();
    const double before = clock.t;
    // At a full time-out per read, these hundred rounds would take more than 100 s of clock time.
    // The limit of 0.01 s leaves no room for even one.
    for (int i = 0; i < 100; ++i) {
        link.Write_PortA(0x02);
        link.Read_PortA();
    }
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_LT(clock.t - before, 0.01);
}

// A board set-up and all that the check should leave behind. For failing cases the version and
// memo must be those from before the check.
struct CheckCase {
    const char* name;
    std::function<void(sim::Board&)> setup;
    int errFlag;
    float version;  // FwVersion afterwards; it starts at 7.5
    std::string panel1;
    std::string panel2;
    std::string memo;  // "KEEP": untouched
};

TEST_F(LinkOnBoard, ConnectionCheckOutcomes) {
    const std::string keep = "KEEP";
    const std::string gone = "COM1 : ライター未接続";
    // The token must match in case, and a version that is 0 or no number still passes, with an
    // empty memo. Length matters as well: the 16-byte reply ends with the same panel text as
    // silence, while the 15 identification characters followed by 10240 more are accepted.
    const std::vector<CheckCase> cases = {
        {"token, 5.0", [](sim::Board& b) { b.setFirmware("5.00"); }, 0, 5.0f, "p1",
         "COM1 : MOXTEL Ver 5.00", kNoticeA + kNoticeC},
        {"token, 4.x", [](sim::Board& b) { b.setFirmware("4.10"); }, 0, 4.1f, "p1",
         "COM1 : MOXTEL Ver 4.10", kNoticeB + kNoticeC},
        {"token, version 0", [](sim::Board& b) { b.setFirmware("0"); }, 0, 0.0f, "p1",
         "COM1 : MOXTEL Ver 0.00", ""},
        {"token, no number", [](sim::Board& b) { b.setFirmware("abcd"); }, 0, 0.0f, "p1",
         "COM1 : MOXTEL Ver abcd", ""},
        {"wrong case", [](sim::Board& b) { b.setToken("MoXTEL"); }, 1, 7.5f,
         "プログラマ接続確認エラー。", gone, keep},
        {"16 bytes", [](sim::Board& b) { b.setIdentOverride("MOXTEL Ver 5.00\r"); }, 1, 7.5f,
         "プログラマ接続確認エラー。【1】", gone, keep},
        {"silent", [](sim::Board& b) { b.faults().silent = true; }, 1, 7.5f,
         "プログラマ接続確認エラー。【1】", gone, keep},
        {"10 KB",
         [](sim::Board& b) { b.setIdentOverride("MOXTEL Ver 5.00" + std::string(10240, '#')); }, 0,
         5.0f, "p1", "COM1 : MOXTEL Ver 5.00", kNoticeA + kNoticeC},
        {"garbage", [](sim::Board& b) { b.setIdentOverride(std::string(40, '\xff')); }, 1, 7.5f,
         "プログラマ接続確認エラー。", gone, keep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case, so an override or fault from one set-up cannot reach the
        // next.
        sim::Board fresh{"24C02"};
        c.setup(fresh);
        sim::InProcessPort freshPort{fresh};
        // The new port needs its own hook. The one set in the fixture moves the clock only for the
        // fixture's port.
        freshPort.setWaitHook([this](int ms) { clock.t += ms / 1000.0; });
        Link l{freshPort, clock, host};
        // Version and identification start at values no board here reports, so an untouched field
        // can be told from one that was set again.
        l.FwVersion = 7.5f;
        l.FwIdent = "before";
        host.panels = {{1, "p1"}, {2, "p2"}};
        host.memo = "memo before";
        Read_Version(l, settings);
        EXPECT_EQ(l.ErrFlag, c.errFlag);
        EXPECT_FLOAT_EQ(l.FwVersion, c.version);
        EXPECT_EQ(host.panels[1], c.panel1);
        EXPECT_EQ(host.panels[2], c.panel2);
        EXPECT_EQ(host.memo, c.memo == keep ? "memo before" : c.memo);
        // Only the first 15 characters are kept, the length of "MOXTEL Ver 5.00", so the 10 KB
        // reply leaves no tail in the field.
        EXPECT_EQ(l.FwIdent, c.errFlag == 0 ? fresh.identReply().substr(0, 15) : "before");
        if (c.errFlag == 0) {
            // The port stays open and the board answers the next command properly.
            EXPECT_TRUE(freshPort.isOpen());
            l.Dir_PortB(0x00);
            l.Write_PortB(0x33);
            // A leftover of the identification, above all of the 10 KB one, would spoil this read.
            EXPECT_EQ(l.Read_PortB(), 0x33);
            EXPECT_EQ(l.ErrFlag, 0);
        }
    }
}

TEST_F(LinkOnBoard, FailedCheckAfterAGoodOneKeepsWhatTheGoodOneSet) {
    board.setFirmware("4.50");
    Read_Version(link, settings);
    ASSERT_EQ(link.ErrFlag, 0);
    // The same link and board go silent after a good check, so the second call has real results it
    // could wrongly wipe.
    board.faults().silent = true;
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_FLOAT_EQ(link.FwVersion, 4.5f);
    EXPECT_EQ(link.FwIdent, "MOXTEL Ver 4.50");
    EXPECT_EQ(host.memo, kNoticeB + kNoticeC);
    // Follows from the version that was kept: 4.5 lies below 5.0, where the bus commands begin.
    EXPECT_FALSE(link.busCommands());
}

TEST_F(LinkOnBoard, CheckAppliesPortNumberAndLinesFromTheSettings) {
    // The stored number counts from zero, so "6" selects COM7. RTS and DTR get opposite values so
    // that swapped lines would be noticed.
    settings.save("Settings", "ComNo", "6");
    settings.save("Settings", "RTS", "0");
    settings.save("Settings", "DTR", "1");
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 0);
    EXPECT_EQ(port.portNumber(), 7);
    EXPECT_FALSE(port.rts());
    EXPECT_TRUE(port.dtr());
    EXPECT_EQ(port.openCount(), 2);  // open before, closed and opened again
    EXPECT_EQ(host.panels[2], "COM7 : MOXTEL Ver 5.00");
}

TEST_F(LinkOnBoard, PortThatCannotBeOpenedSendsNothing) {
    for (auto error : {PortError::NotFound, PortError::Permission, PortError::Other}) {
        // The port is open from the fixture, but the check closes it and opens it again, and that
        // second opening meets the error.
        port.setOpenError(error);
        // Resetting the counters lets the zero below speak for this attempt alone.
        board.resetStats();
        Read_Version(link, settings);
        EXPECT_EQ(link.ErrFlag, 1);
        EXPECT_EQ(board.stats().bytesIn, 0u);
        EXPECT_EQ(host.panels[2], "COM1 : ライター未接続");
        const std::string& p1 = host.panels[1];
        EXPECT_EQ(p1.rfind("指定した通信ポートは使用できませんでした。", 0), 0u);
        // Compares two truth values, so the hint about the dialout group, which owns serial ports
        // on many Linux systems, must appear for a permission error and be absent for the other
        // two.
        EXPECT_EQ(p1.find("dialout") != std::string::npos, error == PortError::Permission) << p1;
    }
}

}  // namespace
}  // namespace zanto
