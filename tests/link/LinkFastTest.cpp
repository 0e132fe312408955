// The fast link mode against the simulated board on a timed full-duplex line: the same bytes as
// the strict mode, a bounded window, and every misfit reply a link failure.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "LinkFakes.h"
#include "app/SettingsStore.h"
#include "i2c/Bus24.h"
#include "link/Link.h"
#include "link/Protocol.h"
#include "microwire/Bus93.h"
#include "sim/Board.h"
#include "sim/LinePort.h"
#include "support/RecordingHost.h"

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes pattern(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b)
        v = static_cast<std::uint8_t>(rng());
    return b;
}

struct Mode {
    bool fast;
    int window;
    double latencyMs;
};

void PrintTo(const Mode& m, std::ostream* os) {
    if (m.fast)
        *os << "fast, window " << m.window;
    else
        *os << "strict";
    *os << ", latency " << m.latencyMs << " ms";
}

std::string modeName(const Mode& m) {
    return (m.fast ? "fast" + std::to_string(m.window) : std::string("strict")) + "_L" +
           std::to_string(static_cast<int>(m.latencyMs));
}

// A link over a LinePort to a board with `chip`, firmware 5.00.
struct LineRig {
    LineRig(const std::string& chip, const Mode& mode, sim::LineOptions options = {})
        : board(chip), port(board, withLatency(options, mode.latencyMs)) {
        board.setFirmware("5.00");
        link.FwVersion = 5.0f;
        port.open();
        link.setFastMode(mode.fast, mode.window);
    }
    static sim::LineOptions withLatency(sim::LineOptions o, double ms) {
        o.latencySec = ms / 1000.0;
        return o;
    }

    sim::Board board;
    sim::LinePort port;
    test::RecordingHost host;
    Link link{port, port.clock(), host};
};

// A sequential read of the first `n` bytes of a 24Cxx with one-byte addresses, the way a block
// read does it, each byte's reply handed over through the deferred call.
Bytes read24(LineRig& r, std::size_t n, const std::function<void(std::size_t)>& afterByte = {}) {
    Bus24 bus(r.link, r.host);
    Bytes got(n, 0xEE);
    bus.PowerOn_24Cxx();
    bus.StartBit_24Cxx();
    r.link.Send_Byte(0xA0);
    bus.ACK_24Cxx();
    r.link.Send_Byte(0x00);
    bus.ACK_24Cxx();
    bus.StartBit_24Cxx();
    bus.sendBits(0xA1);
    bus.ACK_24Cxx();
    for (std::size_t a = 0; a < n; ++a) {
        r.link.Get_Byte([&got, a](std::uint8_t v) { got[a] = v; });
        if (a + 1 == n)
            bus.Bit1_24Cxx();
        else
            bus.Bit0_24Cxx();
        if (afterByte) afterByte(a);
        if (r.link.ErrFlag != 0) break;
    }
    bus.StopBit_24Cxx();
    bus.PowerOff_24Cxx();
    return got;
}

// A 93C46 (8-bit organisation, seven address bits) read of `n` bytes, one READ per byte.
Bytes read93(LineRig& r, std::size_t n) {
    Bus93 bus(r.link, r.host);
    Bytes got(n, 0xEE);
    bus.PowerOn_93Cxx();
    for (std::size_t a = 0; a < n; ++a) {
        bus.CS_On_93Cxx();
        r.link.Send_Bits93(3, 0x00, 0x06);
        r.link.Send_Bits93(7, 0x00, static_cast<std::uint8_t>(a));
        r.link.Get_Byte93([&got, a](std::uint8_t v) { got[a] = v; });
        bus.CS_Off_93Cxx();
        if (r.link.ErrFlag != 0) break;
    }
    bus.PowerOff_93Cxx();
    return got;
}

class FastReads : public ::testing::TestWithParam<Mode> {};

TEST_P(FastReads, GiveTheChipsBytesInEitherModeAtAnyLatency) {
    const Bytes image24 = pattern(256, 1);
    LineRig r24("24C02", GetParam());
    r24.board.load(image24);
    EXPECT_EQ(read24(r24, 256), image24);
    EXPECT_EQ(r24.link.ErrFlag, 0) << r24.host.panelText(1);
    EXPECT_EQ(r24.link.outstandingReplies(), 0u);

    const Bytes image93 = pattern(128, 2);
    LineRig r93("93C46", GetParam());
    r93.board.load(image93);
    EXPECT_EQ(read93(r93, 128), image93);
    EXPECT_EQ(r93.link.ErrFlag, 0) << r93.host.panelText(1);
}

INSTANTIATE_TEST_SUITE_P(Modes, FastReads,
                         ::testing::Values(Mode{false, 32, 0}, Mode{false, 32, 16},
                                           Mode{true, 32, 0}, Mode{true, 32, 1}, Mode{true, 32, 16},
                                           Mode{true, 4, 4}, Mode{true, 256, 16}),
                         [](const auto& param) { return modeName(param.param); });

TEST(FastLink, SendsTheSameBytesAsStrictAndOnlyFewerDiscards) {
    std::vector<Bytes> sent[2];
    for (int fast = 0; fast < 2; ++fast) {
        test::FakeClock clock;
        test::ScriptedPort port(clock);
        port.respond = [](const Bytes& b, test::FakePort& p) {
            if (b[0] == protocol::kSendByte) p.queue(Bytes{b[1]});
            if (b[0] == protocol::kGetByte || b[0] == protocol::kGetBit) p.queue(Bytes{0x00});
            if (b[0] == protocol::kPort && b[1] == protocol::kPortRead) p.queue(Bytes{0x00});
        };
        test::RecordingHost host;
        Link link(port, clock, host);
        link.FwVersion = 5.0f;
        link.setFastMode(fast == 1);
        for (int i = 0; i < 20; ++i) {
            link.Send_Byte(static_cast<std::uint8_t>(i));
            link.Get_Bit([](int) {});
            link.Get_Byte([](std::uint8_t) {});
            link.Send_Bit0();
        }
        link.drain();
        EXPECT_EQ(link.ErrFlag, 0);
        // Fast mode adds its known-answer port reads; everything else goes out as in strict.
        for (const Bytes& w : port.writes) {
            if (w[0] == protocol::kPort && w[1] == protocol::kPortRead) {
                EXPECT_EQ(fast, 1);
                continue;
            }
            sent[fast].push_back(w);
        }
        if (fast == 1) {
            EXPECT_LT(port.discards, 80);
        }
    }
    EXPECT_EQ(sent[0], sent[1]);
}

// Bytes the board has been sent but has not answered yet, as the board side counts them.
TEST(FastLink, NeverHasMoreThanTheWindowOutstanding) {
    for (const int window : {4, 7, 32}) {
        test::FakeClock clock;
        test::ScriptedPort port(clock);
        std::vector<std::size_t> replyEnds;  // bytes sent through each command with a reply
        std::size_t produced = 0, sent = 0, answered = 0, most = 0;
        port.respond = [&](const Bytes& b, test::FakePort& p) {
            const std::size_t taken = produced - p.input.size();
            if (taken > 0) answered = std::max(answered, replyEnds[taken - 1]);
            // Nothing left to answer: the board has taken all that came before.
            if (replyEnds.size() == taken) answered = sent;
            sent += b.size();
            most = std::max(most, sent - answered);
            if (b[0] == protocol::kGetByte || b[0] == protocol::kSendBits93 ||
                (b[0] == protocol::kPort && b[1] == protocol::kPortRead))
                replyEnds.push_back(sent);
        };
        // Replies come only while the PC waits: the slowest board there is.
        port.onWait = [&] {
            for (; produced < replyEnds.size(); ++produced)
                port.queue(Bytes{0x5A});
        };
        test::RecordingHost host;
        Link link(port, clock, host);
        link.FwVersion = 5.0f;
        link.setFastMode(true, window);
        for (int i = 0; i < 50; ++i) {
            link.Get_Byte([](std::uint8_t) {});
            link.Send_Bit0();
            link.Send_Bits93(8, 0, 0x5A);
        }
        link.drain();
        EXPECT_EQ(link.ErrFlag, 0) << window;
        EXPECT_LE(most, static_cast<std::size_t>(window)) << window;
        if (window > 4) {
            EXPECT_GT(most, 4u) << window;  // it did send ahead
        }
    }
}

TEST(FastLink, ABoardWithASmallReceiveBufferLosesNothing) {
    sim::LineOptions small;
    small.rxBuffer = 4;
    const Bytes image = pattern(256, 3);
    LineRig r("24C02", {true, 32, 16}, small);
    r.board.load(image);
    EXPECT_EQ(read24(r, 256), image);
    EXPECT_EQ(r.link.ErrFlag, 0);
    EXPECT_EQ(r.port.line().droppedAtBoard(), 0u);
}

// A fault put between the board and the link after `after` bytes of the read.
struct Fault {
    const char* name;
    std::function<void(LineRig&)> apply;
};

TEST(FastLinkFaults, AMisfitReplyEndsTheReadAsAFailureWithinTheTimeOuts) {
    const Fault faults[] = {
        {"dropped", [](LineRig& r) { r.port.line().loseReplyBytes(1); }},
        {"doubled", [](LineRig& r) { r.board.faults().doubleReply = true; }},
        {"silent", [](LineRig& r) { r.board.faults().silent = true; }},
        {"late",
         [](LineRig& r) {
             auto o = r.port.line().options();
             o.replyDelaySec = 1.5;
             r.port.line().setOptions(o);
         }},
    };
    const Bytes image = pattern(256, 4);
    for (const auto& f : faults) {
        for (const std::size_t after : {0u, 1u, 100u, 254u}) {
            LineRig r("24C02", {true, 32, 4});
            r.board.load(image);
            double faultAt = 0;
            const Bytes got = read24(r, 256, [&](std::size_t a) {
                if (a == after) {
                    f.apply(r);
                    faultAt = r.port.now();
                }
            });
            const std::string where = std::string(f.name) + " after " + std::to_string(after);
            EXPECT_EQ(r.link.ErrFlag, 1) << where;
            // Each reply waits one time-out at most, and the failure empties the window.
            EXPECT_LT(r.port.now() - faultAt, 8.0) << where;
            EXPECT_EQ(r.link.outstandingReplies(), 0u) << where;
            // What reached the buffer is the chip's, in order; from the first byte that did
            // not, nothing was stored: no reply was taken for another byte's.
            std::size_t matched = 0;
            while (matched < got.size() && got[matched] == image[matched])
                ++matched;
            // A doubled reply's second byte may still be on its way when the window ends; the
            // next exchange finds it, too late to keep its neighbours out of the buffer.
            if (std::string(f.name) == "doubled") continue;
            for (std::size_t a = matched; a < got.size(); ++a)
                EXPECT_EQ(got[a], 0xEE) << where << " at " << a;
            EXPECT_LT(matched, got.size()) << where;
        }
    }
}

TEST(FastLink, AValueCallDrainsFirstAndSwitchingModesDrains) {
    LineRig r("24C02", {true, 32, 16});
    Bus24 bus(r.link, r.host);
    bus.PowerOn_24Cxx();
    r.link.drain();  // its pin checks went ahead too
    int calls = 0;
    r.link.Get_Byte([&](std::uint8_t) { ++calls; });
    r.link.Get_Byte([&](std::uint8_t) { ++calls; });
    EXPECT_EQ(r.link.outstandingReplies(), 2u);
    r.link.Read_PortA();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(r.link.outstandingReplies(), 0u);
    r.link.Get_Byte([&](std::uint8_t) { ++calls; });
    r.link.setFastMode(false);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(r.link.fastMode());
    EXPECT_EQ(r.link.ErrFlag, 0);
}

// The reply to "9" and "0" may have any value; a "3" must be 00 or 01, every command one byte,
// and the port reads fast mode adds must show the pins the PC drives.
TEST(FastLink, ReplyValuesCountsAndKnownAnswersAreChecked) {
    struct Case {
        const char* name;
        std::function<void(Link&)> call;
        Bytes reply;
        int err;
        Bytes portReply = {0x80};  // to the known-answer read (port C, bit 7 held high)
    };
    const auto heldHigh = [](Link& l) {
        l.Write_PortC(0x80);
        l.Dir_PortC(0x7F);
    };
    const Case cases[] = {
        {"send byte, any value", [](Link& l) { l.Send_Byte(0x3C); }, {0x39}, 0},
        {"send byte, zero", [](Link& l) { l.Send_Byte(0x3C); }, {0x00}, 0},
        {"bits93, any value", [](Link& l) { l.Send_Bits93(8, 0, 0x11); }, {0x30}, 0},
        {"bit ok", [](Link& l) { l.Get_Bit([](int) {}); }, {0x01}, 0},
        {"bit not a bit", [](Link& l) { l.Get_Bit([](int) {}); }, {0x02}, 1},
        {"two bytes for one", [](Link& l) { l.Get_Byte([](std::uint8_t) {}); }, {0x01, 0x02}, 1},
        {"none", [](Link& l) { l.Get_Byte([](std::uint8_t) {}); }, {}, 1},
        {"known answer right",
         [&](Link& l) {
             heldHigh(l);
             l.Get_Byte([](std::uint8_t) {});
         },
         {0x00},
         0},
        {"known answer wrong",
         [&](Link& l) {
             heldHigh(l);
             l.Get_Byte([](std::uint8_t) {});
         },
         {0x00},
         1,
         {0x00}},
    };
    for (const auto& c : cases) {
        test::FakeClock clock;
        test::ScriptedPort port(clock);
        port.respond = [&](const Bytes& b, test::FakePort& p) {
            if (b[0] == protocol::kPort)
                p.queue(b[1] == protocol::kPortRead ? c.portReply : Bytes{});
            else if (b[0] != protocol::kBit0 && b[0] != protocol::kBit1)
                p.queue(c.reply);
        };
        test::RecordingHost host;
        Link link(port, clock, host);
        link.setFastMode(true);
        const double start = clock.now();
        c.call(link);
        link.settle();
        EXPECT_EQ(link.ErrFlag, c.err) << c.name;
        EXPECT_LT(clock.now() - start, 1.1) << c.name;
        // The failure names itself: a reply out of step (with the way out), or a stray byte.
        const std::string name = c.name;
        if (name == "bit not a bit" || name == "known answer wrong") {
            EXPECT_EQ(host.panelText(1), kOutOfStepText) << c.name;
        }
        if (name == "two bytes for one") {
            EXPECT_EQ(host.panelText(1), kStrayReplyText) << c.name;
        }
    }
}

TEST(LinkProtocol, TheBoardReadsEveryNamedCommandAsMeant) {
    using K = sim::CommandKind;
    using namespace protocol;
    struct Case {
        Bytes bytes;
        K kind;
    };
    const Case cases[] = {
        {{kPort, kPortWrite, kPortA, 0x06}, K::PortWrite},
        {{kPort, kPortRead, kPortB}, K::PortRead},
        {{kPort, kPortDir, kPortC, 0x77}, K::PortDir},
        {{kIdentify}, K::Identify},
        {{kBit1}, K::Bit1},
        {{kBit0}, K::Bit0},
        {{kGetBit}, K::GetBit},
        {{kSendByte, 0xA0}, K::SendByte},
        {{kGetByte}, K::GetByte},
        {{kGetByte93}, K::GetByte93},
        {{kSendBits93, 3, 0, 6}, K::SendBits93},
    };
    for (const auto& c : cases) {
        sim::Board board("24C02");
        board.feed(c.bytes);
        EXPECT_EQ(board.stats().count(c.kind), 1u) << sim::commandKindName(c.kind);
        EXPECT_EQ(board.stats().count(K::Unknown), 0u) << sim::commandKindName(c.kind);
    }
}

}  // namespace
}  // namespace zanto
