// Block Read and Block Write through the chip commands in strict and in fast link mode, over
// the simulated board on a timed line: the same chip contents, buffer, texts and ErrFlag.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/FakePort.h"
#include "support/LineRig.h"

namespace zanto {
namespace {

// Runs block transfers through ChipCommands over a simulated board and judges them by what is left
// behind: the error flag, the panel text, the program's buffer and the chip image. run() builds a
// new rig for one transfer and returns that state as an Outcome, so a strict run can serve as the
// reference for several fast ones. Chip and buffer start as complements of each other, so an
// unmoved byte cannot pass for a moved one. The later tests put the fast mode under strain with a
// small receive buffer, slow write cycles, a silent board, a cancel, and a lost or repeated reply
// byte.
struct Outcome {
    int errFlag = 0;
    std::string panel1;  // elapsed seconds masked: the modes take different times
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint8_t> chip;
    std::uint64_t droppedAtBoard = 0;
};

// Each run of digits becomes one '#'.
std::string maskDigits(const std::string& s) {
    // A digit adds a '#' only if the output does not already end in one, so "(9sec)" and "(12sec)"
    // both become "(#sec)". Two runs whose times differ in length still compare equal.
    std::string out;
    for (const char c : s) {
        // The cast matters because the panel texts hold multi-byte characters. Where char is
        // signed their bytes are negative, and isdigit is undefined for negative values other than
        // EOF.
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (!digit)
            out += c;
        else if (out.empty() || out.back() != '#')
            out += '#';
    }
    return out;
}

// Does one block read or write on a rig of its own, so nothing carries over from one mode to the
// next. The range goes through setAccessBytes, and the result is copied out before the rig is
// destroyed.
Outcome run(const std::string& chip, const std::string& fw, bool write, const test::LinkMode& m,
            int rangeBytes, sim::LineOptions options = {}) {
    test::LineRig rig(chip, fw, m, options);
    rig.setAccessBytes(rangeBytes);
    std::vector<std::uint8_t> image(rig.board.image().size());
    // The factor 53 is odd, so 256 consecutive bytes take 256 different values: 7, 60, 113 and so
    // on, wrapping at 256. A byte stored one place off therefore shows up, but a shift by exactly
    // 256 would not.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 53 + 7);
    rig.board.load(image);
    // The buffer gets the inverse of the chip, for example 0xF8 against 0x07 at address 0. The
    // loop counts over DataBuf but indexes image, so the buffer must not be larger than the chip.
    for (std::size_t i = 0; i < rig.state.DataBuf.size(); ++i)
        rig.state.DataBuf[i] = static_cast<std::uint8_t>(~image[i]);
    if (write)
        rig.commands->blockWrite();
    else
        rig.commands->blockRead();
    // The values are matched to Outcome by position, so a field added or moved there has to be
    // moved here too.
    return {rig.link.ErrFlag, maskDigits(rig.host.panelText(1)), rig.state.DataBuf,
            rig.board.image(), rig.port.line().droppedAtBoard()};
}

struct Case {
    const char* chip;
    const char* fw;
    int range;
    // The PC's transmit buffer (the OS's).
    std::size_t pcTxBuffer = 4096;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.chip << " fw " << c.fw << ", " << c.range << " bytes, PC transmit buffer "
        << c.pcTxBuffer;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, hence the point is
// cut out: "24C02" with "5.00" gives "24C02_fw500". The firmware text must contain a point,
// because erase throws when find returns npos. Range and buffer size are not part of the name, so
// two cases with the same chip and firmware would clash.
std::string caseName(const Case& c) {
    std::string fw = c.fw;
    fw.erase(fw.find('.'), 1);
    return std::string(c.chip) + "_fw" + fw;
}

class BothModes : public ::testing::TestWithParam<Case> {};

// For each direction one strict run is the reference and three fast runs are held against it,
// varying window and latency. Comparing with strict, and not with fixed values, means a text or a
// flag may change as long as it changes in both modes.
TEST_P(BothModes, GiveTheSameChipBufferTextsAndFlag) {
    const Case& c = GetParam();
    for (const bool write : {false, true}) {
        sim::LineOptions o;
        o.pcTxBuffer = c.pcTxBuffer;
        const Outcome strict = run(c.chip, c.fw, write, {false, 32, 4}, c.range, o);
        for (const test::LinkMode fast : {test::LinkMode{true, 32, 0}, test::LinkMode{true, 32, 16},
                                          test::LinkMode{true, 8, 4}}) {
            const Outcome f = run(c.chip, c.fw, write, fast, c.range, o);
            const std::string what = std::string(write ? "write" : "read") + " window " +
                                     std::to_string(fast.window) + " L " +
                                     std::to_string(static_cast<int>(fast.latencyMs));
            EXPECT_EQ(f.errFlag, strict.errFlag) << what << ": " << f.panel1;
            EXPECT_EQ(f.panel1, strict.panel1) << what;
            EXPECT_EQ(f.buffer, strict.buffer) << what;
            EXPECT_EQ(f.chip, strict.chip) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chips, BothModes,
                         ::testing::Values(Case{"24C02", "5.00", 256}, Case{"24C02", "4.10", 256},
                                           Case{"24C256", "5.00", 1024}, Case{"24C256", "4.10", 64},
                                           Case{"93C46", "5.00", 128}, Case{"93C46", "4.10", 32},
                                           Case{"93C66", "5.00", 512}),
                         [](const auto& param) { return caseName(param.param); });

TEST(FastMode, ASmallBoardReceiveBufferNeverOverflows) {
    sim::LineOptions small;
    // The board can hold just 16 received bytes here. The drop counter is checked apart from
    // ErrFlag, since a transfer that recovered from a dropped byte would still end with the flag
    // at 0.
    small.rxBuffer = 16;
    for (const char* chip : {"24C02", "93C46"}) {
        for (const bool write : {false, true}) {
            const Outcome f = run(chip, "5.00", write, {true, 32, 16}, 128, small);
            EXPECT_EQ(f.droppedAtBoard, 0u) << chip << (write ? " write" : " read");
            EXPECT_EQ(f.errFlag, 0) << chip << (write ? " write" : " read") << ": " << f.panel1;
        }
    }
}

// A chip whose write cycle outlasts the commands that follow it: the fast mode's look-ahead
// meets a busy chip and must go back, never lose a byte.
TEST(FastMode, SlowWriteCyclesLoseNoByte) {
    for (const char* chip : {"24C02", "93C46"}) {
        for (const char* fw : {"5.00", "4.10"}) {
            // (At port level the ready poll's bound is reached by a 30 ms cycle in strict
            // mode as well, so only the slower bus-command case goes that far.)
            for (const double scale : {3.0, std::string(fw) == "5.00" ? 6.0 : 3.0}) {
                test::LineRig rig(chip, fw, {true, 32, 4});
                rig.board.setWriteTimeScale(scale);
                rig.setAccessBytes(std::string(fw) == "5.00" ? 64 : 16);
                // Without the verify pass the transfer reports only on the writing itself, and the
                // loop below compares the chip with the buffer byte by byte.
                rig.commands->setVerifyAfterWrite(false);
                for (std::size_t i = 0; i < rig.state.DataBuf.size(); ++i)
                    rig.state.DataBuf[i] = static_cast<std::uint8_t>(i * 29 + 3);
                rig.commands->blockWrite();
                const std::string what = std::string(chip) + " fw " + fw + " x" +
                                         std::to_string(static_cast<int>(scale));
                EXPECT_EQ(rig.link.ErrFlag, 0) << what << ": " << rig.host.panelText(1);
                const auto img = rig.board.image();
                // AccessSize is the power of two of the range, so 64 bytes are 6 and 16 bytes are
                // 4. Only that part of the chip was written and may be compared.
                const std::size_t n = std::size_t{1} << rig.state.AccessSize;
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ(img[i], rig.state.DataBuf[i]) << what << " at " << i;
            }
        }
    }
}

// The board goes silent part way: the transfer ends as a failure within a few time-outs.
TEST(FastMode, ASilentBoardEndsTheTransferWithinTheTimeOuts) {
    for (const char* chip : {"24C02", "93C46"}) {
        for (const bool write : {false, true}) {
            for (const int after : {3, 40, 100}) {
                test::LineRig rig(chip, "5.00", {true, 32, 16});
                rig.setAccessBytes(128);
                rig.commands->setVerifyAfterWrite(false);
                double faultAt = -1;
                // The hook runs during the transfer and silences the board at the first event turn
                // where progress has reached the wanted count. The negative start value of faultAt
                // lets it act once, so the time kept is that of the first silence and not of a
                // later turn. If the hook never acted, the ASSERT_GE below would stop the test
                // before the limit is measured.
                rig.host.onEvents = [&] {
                    if (faultAt < 0 && rig.host.progressDone >= after) {
                        rig.board.faults().silent = true;
                        faultAt = rig.port.now();
                    }
                };
                const auto before = rig.state.DataBuf;
                if (write)
                    rig.commands->blockWrite();
                else
                    rig.commands->blockRead();
                const std::string what = std::string(chip) + (write ? " write" : " read") +
                                         " after " + std::to_string(after);
                ASSERT_GE(faultAt, 0) << what;
                EXPECT_EQ(rig.link.ErrFlag, 1) << what;
                EXPECT_LT(rig.port.now() - faultAt, 3.0) << what;
            }
        }
    }
}

// The stop button works in fast mode as in strict mode: the same bytes moved, the same texts.
TEST(FastMode, CancelStopsWhereStrictStops) {
    for (const char* chip : {"24C02", "93C46"}) {
        for (const bool write : {false, true}) {
            // Index 0 is the strict run and index 1 the fast one, the same value that the loop
            // passes as the mode.
            Outcome got[2];
            bool cancelled[2] = {false, false};
            for (int fast = 0; fast < 2; ++fast) {
                test::LineRig rig(chip, "5.00", {fast == 1, 32, 4});
                rig.setAccessBytes(128);
                rig.commands->setVerifyAfterWrite(false);
                std::vector<std::uint8_t> image(rig.board.image().size());
                for (std::size_t i = 0; i < image.size(); ++i)
                    image[i] = static_cast<std::uint8_t>(i * 53 + 7);
                rig.board.load(image);
                for (std::size_t i = 0; i < rig.state.DataBuf.size(); ++i)
                    rig.state.DataBuf[i] = static_cast<std::uint8_t>(~image[i]);
                // The cancel depends on reported progress, not on time, because the modes run at
                // different speeds. At 50 of 128 bytes both have to stop after the same byte,
                // although the fast mode may already have sent ahead.
                rig.host.cancelWhen = [&rig] { return rig.host.progressDone >= 50; };
                if (write)
                    rig.commands->blockWrite();
                else
                    rig.commands->blockRead();
                cancelled[fast] = rig.commands->cancelled();
                got[fast] = {rig.link.ErrFlag, maskDigits(rig.host.panelText(1)), rig.state.DataBuf,
                             rig.board.image(), 0};
            }
            const std::string what = std::string(chip) + (write ? " write" : " read");
            EXPECT_TRUE(cancelled[0] && cancelled[1]) << what;
            EXPECT_EQ(got[1].errFlag, got[0].errFlag) << what;
            EXPECT_EQ(got[1].panel1, got[0].panel1) << what;
            EXPECT_EQ(got[1].buffer, got[0].buffer) << what;
            EXPECT_EQ(got[1].chip, got[0].chip) << what;
            EXPECT_NE(got[1].chip, write ? got[1].buffer : std::vector<std::uint8_t>{}) << what;
        }
    }
}

// Loses or repeats one reply byte, the n-th the port hands over.
class OneByteFault final : public test::ForwardingPort {
public:
    OneByteFault(SerialPort& inner, long at, bool repeat)
        : ForwardingPort(inner), m_at(at), m_repeat(repeat) {}
    std::vector<std::uint8_t> readAll() override {
        std::vector<std::uint8_t> out;
        for (const auto b : m_inner.readAll()) {
            // m_seen counts through all calls, so the fault hits one byte of the whole session
            // however the reads are cut up. The count starts at 0: with m_at 20 it is the 21st
            // byte. If fewer bytes arrive, nothing is changed.
            if (m_seen++ == m_at) {
                if (m_repeat) {
                    out.push_back(b);
                    out.push_back(b);
                }
                // Both faults end here: a repeated byte has just been stored twice, a lost one not
                // at all.
                continue;
            }
            out.push_back(b);
        }
        return out;
    }

private:
    long m_at;
    bool m_repeat;
    long m_seen = 0;
};

// One reply byte lost or repeated anywhere in a fast transfer: either the transfer fails (in
// bounded line time) or every byte is right; never a success with a wrong byte.
// After a failed window the commands still go out and their replies are no one's; they are let
// come before the transfer ends, so the port closes on a quiet line and the next session's
// connection check does not find them.
TEST(FastMode, RepliesStillComingAfterAFailedWindowAreWaitedOut) {
    // A wide window and an adapter's latency keep replies on their way for longer than the
    // connection check's own settling.
    for (const double latency : {0.0, 4.0, 16.0}) {
        test::LineRig rig("24C02", "5.00", {true, 512, latency});
        rig.host.record = false;
        rig.board.faults().copyReply = 60;
        rig.setAccessBytes(256);
        rig.commands->blockRead();
        ASSERT_EQ(rig.link.ErrFlag, 1) << latency;
        EXPECT_EQ(rig.port.bytesWaiting(), 0u) << latency;
        EXPECT_FALSE(rig.port.waitForBytes(200)) << latency << " ms: a reply came after the end";
        // The next operation starts clean.
        rig.board.faults().copyReply = -1;
        rig.commands->blockRead();
        EXPECT_EQ(rig.link.ErrFlag, 0) << latency << " ms: " << rig.host.panelText(1);
    }
}

// One reply byte lost or repeated anywhere in a fast transfer: either the transfer fails (in
// bounded line time) or every byte is right; never a success with a wrong byte.
TEST(FastMode, ALostOrRepeatedReplyByteNeverPassesAsData) {
    // A fixed seed gives the same 160 cases in every run. The chip image is drawn from the same
    // generator, so a change to a chip size or to the order of the draws changes all later cases.
    std::mt19937 rng(19);
    for (int i = 0; i < 160; ++i) {
        const bool is24 = i % 2 == 0;
        const bool write = i % 4 >= 2;
        const char* chip = is24 ? "24C02" : "93C46";
        const double latency[] = {0, 1, 4, 16};
        sim::Board board(chip);
        // Chip, direction and firmware follow from the loop count: i = 6 is a 24C02 write at 4.10
        // and i = 7 a 93C46 write at 4.10. The older firmware thus comes with writes only, in 40
        // of the 160 cases.
        board.setFirmware(i % 8 < 6 ? "5.00" : "4.10");
        sim::LineOptions o;
        o.latencySec = latency[rng() % 4] / 1000.0;
        sim::LinePort line(board, o);
        const long at = 20 + static_cast<long>(rng() % 400);
        OneByteFault port(line, at, rng() % 2 == 0);
        DeviceState state;
        MemorySettings settings;
        test::RecordingHost host(state, settings);
        host.record = false;
        Link link(port, line.clock(), host);
        link.setFastMode(true);
        std::unique_ptr<Access24> a24;
        std::unique_ptr<Access93> a93;
        if (is24) {
            test::selectDevice24(state, test::chip24(chip));
            a24 = std::make_unique<Access24>(link, state, host, settings);
        } else {
            test::selectDevice93(state, chip);
            a93 = std::make_unique<Access93>(link, state, host, settings);
        }
        // The range is 128 bytes with bus commands and 16 at port level.
        state.AccessSize = board.busCommands() ? 7 : 4;
        ChipCommands commands(link, state, host, a24.get(), a93.get());
        commands.setVerifyAfterWrite(false);
        std::vector<std::uint8_t> image(board.image().size());
        for (auto& b : image)
            b = static_cast<std::uint8_t>(rng());
        board.load(image);
        for (std::size_t k = 0; k < state.DataBuf.size(); ++k)
            state.DataBuf[k] = static_cast<std::uint8_t>(~image[k]);
        if (write)
            commands.blockWrite();
        else
            commands.blockRead();
        const std::size_t n = std::size_t{1} << state.AccessSize;
        const auto chipNow = board.image();
        // A read leaves the chip as it was, a write should make it the buffer: either way the two
        // agree over the range exactly when the transfer did what it said.
        const bool right = std::equal(chipNow.begin(), chipNow.begin() + static_cast<long>(n),
                                      state.DataBuf.begin());
        const std::string what = std::string(chip) + " fw " + board.firmwareText() +
                                 (write ? " write" : " read") + " byte " + std::to_string(at);
        // A reported failure is an accepted result here, whatever the buffer holds. Just the
        // pairing of ErrFlag 0 with a wrong byte breaks the rule.
        if (link.ErrFlag == 0) {
            EXPECT_TRUE(right) << what;
        }
        EXPECT_LT(line.now(), 60.0) << what;
    }
}

}  // namespace
}  // namespace zanto
