// The connection check against a scripted board.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "LinkFakes.h"
#include "app/SettingsStore.h"
#include "link/Link.h"

namespace zanto {
namespace {

using test::bytes;
using test::FakeClock;
using test::FakePort;
using test::kNoticeA;
using test::kNoticeB;
using test::kNoticeC;
using test::RecordingHost;
using test::ScriptedPort;
using Bytes = std::vector<std::uint8_t>;

// 15 characters the check uses, then padding to 17 bytes.
std::string ident(const std::string& token, const std::string& version) {
    // With a token of six characters and a version of four the sum is 6 + 5 + 4 = 15, and CR LF
    // make it 17. Callers keep to these lengths, which is why a short version is padded, as in "
    // 5.0".
    return token + "-SIM-" + version + "\r\n";
}

// Joins a Link to a scripted port, a fake clock and a recording host, so that Read_Version runs in
// simulated time and each effect on flag, panels and memo can be checked. The member order counts:
// port takes the clock, and link takes port, clock and host, so those have to be constructed
// first.
class ReadVersionScripted : public ::testing::Test {
protected:
    // Replaces the port's script with one that answers each single '?' with the same reply, the
    // first query as well as the second. The text is captured by value because the handler is
    // called long after the argument is gone.
    void answer(const std::string& reply) {
        port.respond = [reply](const Bytes& b, FakePort& p) {
            if (b == Bytes{'?'}) p.queue(reply);
        };
    }

    FakeClock clock;
    RecordingHost host;
    ScriptedPort port{clock};
    Link link{port, clock, host};
    MemorySettings settings;
};

TEST_F(ReadVersionScripted, GoodBoardSetsIdentVersionPanelAndMemo) {
    answer(ident("MOXTEL", " 5.0"));
    // Panel 1 and ErrFlag are set beforehand to show two different duties: a good check clears an
    // old flag, yet leaves an old message in panel 1 alone.
    host.panels[1] = "earlier message";
    link.ErrFlag = 1;
    Read_Version(link, settings);

    EXPECT_EQ(link.ErrFlag, 0);
    EXPECT_EQ(link.FwIdent, "MOXTEL-SIM- 5.0");
    EXPECT_FLOAT_EQ(link.FwVersion, 5.0f);
    EXPECT_EQ(host.panels[2], "COM1 : MOXTEL-SIM- 5.0");
    EXPECT_EQ(host.panels[1], "earlier message");
    EXPECT_EQ(host.memo, kNoticeA + kNoticeC);
}

// With the chip's size the notice shows only for a chip larger than the size it names: 4096
// bytes on firmware 5, 256 below; without a chip (the connection check alone) always.
TEST_F(ReadVersionScripted, TheAccessSizeNoticeOnlyForAChipLargerThanItsLimit) {
    struct Case {
        const char* version;
        std::optional<std::size_t> chipBytes;
        std::string memo;
    };
    const Case cases[] = {
        {"5.00", 128, ""},
        {"5.00", 4096, ""},
        {"5.00", 8192, kNoticeA + kNoticeC},
        {"5.00", 131072, kNoticeA + kNoticeC},
        {"5.00", std::nullopt, kNoticeA + kNoticeC},
        {"4.10", 256, ""},
        {"4.10", 512, kNoticeB + kNoticeC},
        {"4.10", 4096, kNoticeB + kNoticeC},
        {"4.10", std::nullopt, kNoticeB + kNoticeC},
        {"0.00", 131072, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " +
                     (c.chipBytes ? std::to_string(*c.chipBytes) : std::string("no chip")));
        answer(ident("MOXTEL", c.version));
        host.memo = "before";
        Read_Version(link, settings, c.chipBytes);
        EXPECT_EQ(link.ErrFlag, 0);
        EXPECT_EQ(host.memo, c.memo);
    }
}

TEST_F(ReadVersionScripted, SendsTwoQueriesFiftyMillisecondsApartDiscardingBeforeEach) {
    std::vector<long> sleptAtWrite;
    std::vector<int> discardsAtWrite;
    // The handler notes the clock and the discard count at the moment of each write, which shows
    // the order: discard, query, 50 ms pause, discard, query. Totals read afterwards could not
    // tell this from two discards in a row.
    port.respond = [&](const Bytes& b, FakePort& p) {
        sleptAtWrite.push_back(clock.sleptMs);
        discardsAtWrite.push_back(p.discards);
        if (b == Bytes{'?'}) p.queue(ident("MOXTEL", "5.00"));
    };
    Read_Version(link, settings);
    ASSERT_EQ(port.writes, (std::vector<Bytes>{{'?'}, {'?'}}));
    EXPECT_EQ(sleptAtWrite, (std::vector<long>{0, 50}));
    EXPECT_EQ(discardsAtWrite, (std::vector<int>{1, 2}));
}

TEST_F(ReadVersionScripted, ReopensThePortWithTheSettingsReadAtEveryCall) {
    answer(ident("MOXTEL", "5.00"));
    Read_Version(link, settings);
    EXPECT_EQ(port.closes, 1);  // it was open: closed first
    EXPECT_EQ(port.opens, 1);
    EXPECT_EQ(port.number, 1);
    EXPECT_TRUE(port.rts);
    EXPECT_FALSE(port.dtr);

    // The stored number is an index from 0, so "3" opens port 4 and the panel says COM4.
    settings.save("Settings", "ComNo", "3");
    settings.save("Settings", "RTS", "0");
    settings.save("Settings", "DTR", "1");
    Read_Version(link, settings);
    EXPECT_EQ(port.number, 4);
    EXPECT_FALSE(port.rts);
    EXPECT_TRUE(port.dtr);
    EXPECT_EQ(host.panels[2], "COM4 : MOXTEL-SIM-5.00");
}

TEST_F(ReadVersionScripted, SettingsThatAreNoNumbersReadAsTheirDefaults) {
    answer(ident("MOXTEL", "5.00"));
    // None of the three values parses as a number, so each falls back by itself: port 1, RTS on,
    // DTR off. These are the values used in the test above when nothing is stored.
    settings.save("Settings", "ComNo", "x");
    settings.save("Settings", "RTS", "");
    settings.save("Settings", "DTR", "on");
    Read_Version(link, settings);
    EXPECT_EQ(port.number, 1);
    EXPECT_TRUE(port.rts);
    EXPECT_FALSE(port.dtr);

    settings.save("Settings", "ComNo", "25");  // beyond the port list: its first line
    Read_Version(link, settings);
    EXPECT_EQ(port.number, 1);
    EXPECT_EQ(host.panels[2], "COM1 : MOXTEL-SIM-5.00");
}

// One row of the table: a reply and the complete state expected after it. The unnamed namespace
// keeps this type apart from the Outcome in LinkModesTest.cpp.
struct Outcome {
    const char* name;
    std::string reply;
    int errFlag;
    float version;  // expected FwVersion after the check (starts at 9.5)
    std::string panel1;
    std::string panel2;
    std::string memo;  // "KEEP" = unchanged
};

TEST_F(ReadVersionScripted, OutcomesTable) {
    const std::string kept = "KEEP";
    const std::string timeout = "プログラマ接続確認エラー。【1】";
    const std::string noToken = "プログラマ接続確認エラー。";
    const std::string gone = "COM1 : ライター未接続";
    // The rows mark the limits of each decision. A full reply without the token fails at once,
    // while 16 bytes, one short of 17, run into the time-out with its own text. A version of 5 or
    // more gives kNoticeA and 4.99 still gives kNoticeB. A version that is 0 or cannot be read
    // passes the check with FwVersion 0 and an empty memo.
    const std::vector<Outcome> cases = {
        {"token, 5.0", ident("MOXTEL", "5.00"), 0, 5.0f, "p1", "COM1 : MOXTEL-SIM-5.00",
         kNoticeA + kNoticeC},
        {"token, 4.x", ident("MOXTEL", "4.10"), 0, 4.1f, "p1", "COM1 : MOXTEL-SIM-4.10",
         kNoticeB + kNoticeC},
        {"token, 4.99", ident("MOXTEL", "4.99"), 0, 4.99f, "p1", "COM1 : MOXTEL-SIM-4.99",
         kNoticeB + kNoticeC},
        {"token, 12.5", ident("MOXTEL", "12.5"), 0, 12.5f, "p1", "COM1 : MOXTEL-SIM-12.5",
         kNoticeA + kNoticeC},
        {"token, version 0", ident("MOXTEL", "0.00"), 0, 0.0f, "p1", "COM1 : MOXTEL-SIM-0.00", ""},
        {"token, no number", ident("MOXTEL", "v5.x"), 0, 0.0f, "p1", "COM1 : MOXTEL-SIM-v5.x", ""},
        {"token, two points", ident("MOXTEL", "5..0"), 0, 0.0f, "p1", "COM1 : MOXTEL-SIM-5..0", ""},
        {"token, blank version", ident("MOXTEL", "    "), 0, 0.0f, "p1", "COM1 : MOXTEL-SIM-    ",
         ""},
        {"token, signed version", ident("MOXTEL", "-5.0"), 0, 0.0f, "p1", "COM1 : MOXTEL-SIM--5.0",
         ""},
        {"wrong case", ident("Moxtel", "5.00"), 1, 9.5f, noToken, gone, kept},
        {"lower case", ident("moxtel", "5.00"), 1, 9.5f, noToken, gone, kept},
        {"other token", ident("MOXTEX", "5.00"), 1, 9.5f, noToken, gone, kept},
        {"16 bytes", ident("MOXTEL", "5.00").substr(0, 16), 1, 9.5f, timeout, gone, kept},
        {"nothing", "", 1, 9.5f, timeout, gone, kept},
        {"10 KB", ident("MOXTEL", "5.00") + std::string(10240, 'Z'), 0, 5.0f, "p1",
         "COM1 : MOXTEL-SIM-5.00", kNoticeA + kNoticeC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one link and host, so each starts from marker values that differ from
        // every expected result. A failed check has to leave 9.5, "before" and the old memo in
        // place.
        link.FwVersion = 9.5f;
        link.FwIdent = "before";
        host.panels = {{1, "p1"}, {2, "p2"}};
        host.memo = "memo before";
        answer(c.reply);
        const double start = clock.t;
        Read_Version(link, settings);
        EXPECT_EQ(link.ErrFlag, c.errFlag);
        EXPECT_FLOAT_EQ(link.FwVersion, c.version);
        EXPECT_EQ(host.panels[1], c.panel1);
        EXPECT_EQ(host.panels[2], c.panel2);
        EXPECT_EQ(host.memo, c.memo == kept ? "memo before" : c.memo);
        if (c.errFlag == 0) {
            EXPECT_EQ(link.FwIdent, c.reply.substr(0, 15));
        } else {
            EXPECT_EQ(link.FwIdent, "before");
        }
        if (c.panel1 == timeout) {
            EXPECT_GT(clock.t - start, 1.05);  // 50 ms pause + just over a second
            EXPECT_LT(clock.t - start, 1.1);
        }
    }
}

TEST_F(ReadVersionScripted, FailedCheckAfterAGoodOneKeepsVersionIdentAndMemo) {
    answer(ident("MOXTEL", "4.20"));
    Read_Version(link, settings);
    ASSERT_EQ(link.ErrFlag, 0);
    answer("");
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_FLOAT_EQ(link.FwVersion, 4.2f);
    EXPECT_EQ(link.FwIdent, "MOXTEL-SIM-4.20");
    EXPECT_EQ(host.memo, kNoticeB + kNoticeC);
    EXPECT_EQ(host.panels[2], "COM1 : ライター未接続");
}

TEST_F(ReadVersionScripted, BytesBeforeTheSecondQueryNeverCountTowardTheReply) {
    // The answer to the first query, and bytes that come in before the second, are thrown away:
    // ten of them plus the seven the second query gets would make 17.
    int queries = 0;
    port.respond = [&](const Bytes& b, FakePort& p) {
        if (b != Bytes{'?'}) return;
        // The two parts together form one valid reply of 10 + 7 bytes. The check can only pass if
        // it wrongly joins them, so the time-out text proves that the first ten were dropped.
        p.queue(++queries == 1 ? ident("MOXTEL", "5.00").substr(0, 10)
                               : ident("MOXTEL", "5.00").substr(10));
    };
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_EQ(host.panels[1], "プログラマ接続確認エラー。【1】");
}

TEST_F(ReadVersionScripted, ReplySplitAcrossManyReadsIsAssembled) {
    // The reply comes in one byte a millisecond, as on the line at 9600 bit/s. Once part of it is
    // queued waitForBytes returns at once, so the loop must still let time pass.
    const std::string reply = ident("MOXTEL", "5.00");
    double askedAt = -1;
    std::size_t sent = 0;
    port.respond = [&](const Bytes& b, FakePort&) {
        if (b == Bytes{'?'}) askedAt = clock.t;
    };
    port.onPoll = [&] {
        // Byte number n, counted from 0, is due n + 1 ms after the latest query, so the 17th comes
        // after 17 ms. The while loop hands over all bytes already due, in case more than a
        // millisecond lies between two polls.
        while (askedAt >= 0 && sent < reply.size() && clock.t >= askedAt + 0.001 * (sent + 1))
            port.queue(std::string(1, reply[sent++]));
    };
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 0);
    EXPECT_EQ(link.FwIdent, reply.substr(0, 15));
}

TEST_F(ReadVersionScripted, StalledPartialReplyTimesOutInsteadOfHanging) {
    // Five bytes are missing for good. The time limit must count from the query even though some
    // data is waiting; the bound of 1.2 s leaves room for the 50 ms pause and the second of
    // waiting.
    answer(ident("MOXTEL", "5.00").substr(0, 12));
    const double start = clock.t;
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_LT(clock.t - start, 1.2);
}

TEST_F(ReadVersionScripted, ControlAndHighBytesNeverReachTheTexts) {
    // The literal is split after \xff because a hex escape takes in all hex digits that follow,
    // and the 5 would become part of it. The zero byte is added separately below, since a literal
    // converted to std::string ends at its first zero.
    std::string reply =
        "MOXTEL\x1b[2J\xff"
        "5.00";
    reply += std::string(1, '\0') + "\n";
    ASSERT_EQ(reply.size(), 17u);
    answer(reply);
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 0);
    // Escape and 0xFF are each replaced by '?', so the length stays at 15 and the version is still
    // found in the last four places. The printable "[2J" is kept.
    EXPECT_EQ(link.FwIdent, "MOXTEL?[2J?5.00");
    EXPECT_EQ(host.panels[2], "COM1 : MOXTEL?[2J?5.00");
}

TEST_F(ReadVersionScripted, ChatterAfterTheReplyIsNotTakenForALaterReply) {
    // The rest of an over-long reply keeps trickling in, one byte a millisecond for 300 ms,
    // after the first 17 bytes. The board answers "7" two milliseconds after it is sent.
    double repliedAt = -1, askedByteAt = -1;
    int chatterSent = 0;
    bool byteSent = false;
    port.respond = [&](const Bytes& b, FakePort& p) {
        if (b == Bytes{'?'}) {
            p.queue(ident("MOXTEL", "5.00"));
            repliedAt = clock.t;
        }
        if (b == Bytes{'7'}) askedByteAt = clock.t;
    };
    // Two senders share the line: the chatter, one 0xEE per millisecond counted from the reply,
    // and the true answer 0x5A, due 2 ms after the "7". Chatter is still due when Read_Version has
    // its 17 bytes, so a Get_Byte that met leftovers would return 0xEE.
    port.onPoll = [&] {
        while (repliedAt >= 0 && chatterSent < 300 &&
               clock.t >= repliedAt + 0.001 * (chatterSent + 1)) {
            ++chatterSent;
            port.queue(Bytes{0xEE});
        }
        if (askedByteAt >= 0 && !byteSent && clock.t >= askedByteAt + 0.002) {
            byteSent = true;
            port.queue(Bytes{0x5A});
        }
    };
    Read_Version(link, settings);
    ASSERT_EQ(link.ErrFlag, 0);
    EXPECT_EQ(link.Get_Byte(), 0x5A);
    EXPECT_EQ(link.ErrFlag, 0);
}

TEST_F(ReadVersionScripted, PortThatCannotBeOpenedFailsAndSendsNothing) {
    port.opened = false;
    port.openOk = false;
    port.error = PortError::NotFound;
    link.FwVersion = 5.0f;
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_TRUE(port.writes.empty());
    EXPECT_EQ(host.panels[2], "COM1 : ライター未接続");
    EXPECT_EQ(host.panels[1], "指定した通信ポートは使用できませんでした。");
    EXPECT_FLOAT_EQ(link.FwVersion, 5.0f);
}

TEST_F(ReadVersionScripted, PermissionFailureNamesTheDeviceAndTheGroup) {
    port.opened = false;
    port.openOk = false;
    port.error = PortError::Permission;
    settings.save("Settings", "ComNo", "1");
    Read_Version(link, settings);
    EXPECT_EQ(link.ErrFlag, 1);
    EXPECT_EQ(host.panels[2], "COM2 : ライター未接続");
    const std::string& p1 = host.panels[1];
    // rfind with position 0 looks at the start of the text only, so this demands that the general
    // message comes first and the hint about device and group follows it.
    EXPECT_EQ(p1.rfind("指定した通信ポートは使用できませんでした。", 0), 0u) << p1;
    EXPECT_NE(p1.find("/dev/scripted"), std::string::npos) << p1;
    EXPECT_NE(p1.find("dialout"), std::string::npos) << p1;

    // A second group name shows that the text takes the group from the port and does not have
    // "dialout" built in.
    port.group = "uucp";
    Read_Version(link, settings);
    EXPECT_NE(host.panels[1].find("uucp"), std::string::npos) << host.panels[1];
}

}  // namespace
}  // namespace zanto
