// The block transfers both families share (verify, retry, erase, blank check, size check,
// cancel, progress, the ready and acknowledge polls, giving up on a silent board), run against
// the simulated board's chip models, each case for both families and both firmware generations.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "microwire/Bus93.h"
#include "support/BoardRig.h"
#include "support/Images.h"
#include "transfer/TransferRules.h"

namespace zanto::test {
namespace {

// Whole commands run through a rig that joins a host, a link, a simulated board and a clock, and
// are judged by ErrFlag, the text of panel 1, the chip image and DataBuf. The fixture builds one
// rig per test, while tests that repeat a command under several conditions build a new rig for
// each run. Faults are injected from the host's callbacks: an event counter silences the board at
// a chosen turn, and the cancel poll counter decides when a cancel begins. Images come from seeded
// generators, so the chip and the buffer are set up independently before the command starts.
struct Case {
    const char* name;
    const char* chip;
    const char* firmware;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it has
// to stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// One rig of either family behind the same handles.
struct AnyRig {
    explicit AnyRig(const Case& c) {
        EitherRig made = MakeEitherRig(c.chip, c.firmware);
        rig = std::move(made.rig);
        commands = made.commands;
        access = made.access;
    }
    SimBoardLink& operator*() { return *rig; }
    SimBoardLink* operator->() { return rig.get(); }
    bool pages() const { return rig->state.DevFamily == kFamily24Cxx; }
    std::size_t unit() const { return pages() ? std::size_t(rig->state.PageSize) : 1; }

    std::unique_ptr<SimBoardLink> rig;
    ChipCommands* commands = nullptr;
    ChipFamily* access = nullptr;  // Read_24Cxx_all … without the busy state of the commands
};

// Cut points spread over a command: the window event turns a clean run of it makes.
template <typename Run>
std::vector<int> cutPoints(const Case& c, Run run) {
    // A clean run on a rig of its own counts the processEvents calls, and the cuts are twelfths of
    // that count. With 100 events they are 8, 16, 25 and so on up to 91, so neither the start nor
    // the very last event is cut. Callers must repeat the same command on the same case, or the
    // counts no longer fit.
    AnyRig dry(c);
    dry->state.DataBuf = randomBytes(dry->size(), 1);
    run(dry);
    const int n = dry->host.events;
    std::vector<int> cuts;
    // Past the connection check, which has its own time-out rules.
    for (int k = 1; k < 12; ++k)
        cuts.push_back(n * k / 12);
    return cuts;
}

// Runs `command` on `rig` with its board falling silent at the window event turn `cut`; returns
// the clock time it fell silent, 0 when the command never got that far.
template <typename Command>
double runFallingSilentAt(AnyRig& rig, int cut, Command command) {
    int events = 0;
    double silentAt = 0;
    rig->host.onEvents = [&] {
        if (++events == cut) {
            rig->board.faults().silent = true;
            silentAt = rig->clock.now();
        }
    };
    command(rig);
    rig->host.onEvents = nullptr;
    return silentAt;
}

// The write's own completion text among panel 1's ("書き込み終了。 (Nsec)"), empty if none.
std::string writeDoneText(const RecordingHost& host) {
    for (const auto& [panel, text] : host.log)
        if (panel == 1 && text.rfind(texts::kWriteDone, 0) == 0 && text.back() == ')') return text;
    return {};
}

class BothFamilies : public ::testing::TestWithParam<Case> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is usable
    // here.
    BothFamilies() : r(GetParam()) {}
    AnyRig r;
};

TEST_P(BothFamilies, VerifyOfAMatchingChipFindsNothing) {
    const auto image = randomBytes(r->size(), 3);
    r->board.load(image);
    r->state.DataBuf = image;
    r.commands->verify();
    EXPECT_EQ(r->link.ErrFlag, 0);
    EXPECT_EQ(r->host.panelText(1), texts::kVerifyOk);
    EXPECT_TRUE(r->state.VerifyMismatches.empty());
    EXPECT_EQ(r->state.DataBuf, image);
    EXPECT_FALSE(r->board.chipPowered());
    // The host keeps only the latest progress call, so this pins the final report: done equals
    // total, 256 of 256 for a 24C02.
    EXPECT_EQ(r->host.lastProgress,
              std::make_pair(std::int64_t(r->size()), std::int64_t(r->size())));
}

TEST_P(BothFamilies, VerifyFindsExactlyTheDifferingBytes) {
    const auto image = randomBytes(r->size(), 5);
    r->state.DataBuf = image;
    auto chip = image;
    // Two neighbours and the last byte check that adjacent differences are listed separately and
    // that the range reaches its end. XOR with a nonzero value always changes the byte, and even
    // on a 128-byte chip the three addresses are distinct.
    for (std::size_t a : {std::size_t{0x12}, std::size_t{0x13}, r->size() - 1})
        chip[a] ^= 0x5A;
    r->board.load(chip);
    r.commands->verify();
    EXPECT_EQ(r->link.ErrFlag, 1);
    const auto& m = r->state.VerifyMismatches;
    // Must be an ASSERT, because the next lines index three elements.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].address, 0x12);
    EXPECT_EQ(m[1].address, 0x13);
    EXPECT_EQ(m[2].address, static_cast<std::int32_t>(r->size() - 1));
    for (const auto& x : m) {
        EXPECT_EQ(x.buffer, image[std::size_t(x.address)]);
        EXPECT_EQ(x.chip, chip[std::size_t(x.address)]);
    }
    EXPECT_EQ(r->host.panelText(1), VerifyErrorText(3, 0x12));
    EXPECT_EQ(r->state.DataBuf, image);  // a verify never changes the buffer
}

TEST_P(BothFamilies, VerifyOverABoardGoneSilentFailsLikeARead) {
    for (int cut : cutPoints(GetParam(), [](AnyRig& x) { x.commands->verify(); })) {
        SCOPED_TRACE(cut);
        AnyRig fresh(GetParam());
        const auto image = randomBytes(fresh->size(), 7);
        fresh->state.DataBuf = image;
        fresh->board.load(randomBytes(fresh->size(), 8));
        const double silentAt =
            runFallingSilentAt(fresh, cut, [](AnyRig& x) { x.commands->verify(); });
        EXPECT_EQ(fresh->link.ErrFlag, 1);
        EXPECT_TRUE(fresh->state.VerifyMismatches.empty());
        EXPECT_EQ(fresh->host.panelText(1), texts::kVerifyReadFailed);
        EXPECT_EQ(fresh->state.DataBuf, image);
        ASSERT_GT(silentAt, 0);
        EXPECT_LT(fresh->clock.now() - silentAt, 3.0);
    }
}

TEST_P(BothFamilies, WriteThenVerifyKeepsTheWriteTextAheadOfTheResult) {
    const auto image = randomBytes(r->size(), 8);
    r->state.DataBuf = image;
    r.commands->setVerifyAfterWrite(true);
    r.commands->blockWrite();
    EXPECT_EQ(r->link.ErrFlag, 0);
    EXPECT_EQ(r->board.image(), image);
    const std::string written = writeDoneText(r->host);
    EXPECT_EQ(written.rfind(texts::kWriteDone, 0), 0u) << written;
    EXPECT_EQ(r->host.panelText(1), written + " ベリファイ完了。一致しました。");

    // Without the verify the write's text stands alone, as before.
    r.commands->setVerifyAfterWrite(false);
    r->host.log.clear();
    r.commands->blockWrite();
    EXPECT_EQ(r->host.panelText(1), writeDoneText(r->host));
    EXPECT_FALSE(r->host.showed(texts::kVerifyOk));
}

// The write went through but the board fell silent before its read-back: both are said.
TEST_P(BothFamilies, WriteWhoseVerifyCannotReadBackSaysBoth) {
    r->state.DataBuf = randomBytes(r->size(), 10);
    r.commands->setVerifyAfterWrite(true);
    bool silent = false;
    r->host.onEvents = [&] {
        // The verify is under way (the write's result waits for the verify's).
        if (silent || r->host.panelText(1) != texts::kVerifying) return;
        r->board.faults().silent = true;
        silent = true;
    };
    r.commands->blockWrite();
    ASSERT_TRUE(silent);
    EXPECT_EQ(r->link.ErrFlag, 1);
    EXPECT_TRUE(r->state.VerifyMismatches.empty());
    EXPECT_EQ(r->host.panelText(1), writeDoneText(r->host) + " " + texts::kVerifyReadFailed);
}

TEST_P(BothFamilies, WriteThenVerifyRewritesOnlyTheDroppedUnit) {
    const auto image = randomBytes(r->size(), 9);
    r->state.DataBuf = image;
    r.commands->setVerifyAfterWrite(true);
    r->board.chip()->dropWritesAt(0x25, 1);
    r.commands->blockWrite();
    EXPECT_EQ(r->link.ErrFlag, 0);
    EXPECT_EQ(r->board.image(), image);
    // The write's own text first, then the verify's with the rewrite counted, both kept in
    // the last one.
    const std::string written = writeDoneText(r->host);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(r->host.panelText(1), written + " " + texts::kVerifyOk + RewritesText(1, r.pages()));
    EXPECT_TRUE(r->state.VerifyMismatches.empty());
}

TEST_P(BothFamilies, WriteThenVerifyGivesUpAfterTwoRewrites) {
    const auto image = randomBytes(r->size(), 11);
    r->state.DataBuf = image;
    r.commands->setVerifyAfterWrite(true);
    r->board.chip()->dropWritesAt(0x41, 10);
    r.commands->blockWrite();
    EXPECT_EQ(r->link.ErrFlag, 1);
    ASSERT_FALSE(r->state.VerifyMismatches.empty());
    const std::size_t unitFirst = 0x41 - 0x41 % r.unit();
    for (const auto& m : r->state.VerifyMismatches) {
        EXPECT_GE(std::size_t(m.address), unitFirst);
        EXPECT_LT(std::size_t(m.address), unitFirst + r.unit());
    }
    EXPECT_EQ(r->host.panelText(1), writeDoneText(r->host) + " " +
                                        VerifyErrorText(r->state.VerifyMismatches.size(),
                                                        r->state.VerifyMismatches.front().address) +
                                        RewritesText(2, r.pages()));
}

TEST_P(BothFamilies, WriteProtectedChipIsNamedOrFailsTheVerify) {
    r->board.setWriteProtect(true);
    r->state.DataBuf = randomBytes(r->size(), 13);
    r.commands->setVerifyAfterWrite(true);
    r.commands->blockWrite();
    EXPECT_EQ(r->link.ErrFlag, 1);
    if (r.pages()) {
        // A 24Cxx refuses the data bytes with a missing acknowledge: the write stops after the
        // first page and says why; no read-back follows.
        EXPECT_TRUE(r->host.showed("24Cxx ACK error"));
        EXPECT_EQ(r->host.panelText(1), ProtectedText(0));
        EXPECT_TRUE(r.commands->writeProtected());
        EXPECT_TRUE(r->state.VerifyMismatches.empty());
        return;
    }
    // A 93Cxx takes the instruction and shows ready; without the chip checks only the
    // read-back says what did not take, the write's own text ahead of it.
    const std::string lead = writeDoneText(r->host) + " ";
    EXPECT_EQ(r->host.panelText(1).rfind(lead + "ベリファイエラー。", 0), 0u)
        << r->host.panelText(1);
    EXPECT_EQ(r->state.VerifyMismatches.size(),
              std::size_t(std::count_if(r->state.DataBuf.begin(), r->state.DataBuf.end(),
                                        [](std::uint8_t b) { return b != 0xFF; })));
    EXPECT_FALSE(r->host.showed(texts::kVerifyOk));
}

// With nothing in the socket the read-back fails too: the write's own failure is the last word.
TEST(EmptySocket, WriteThenVerifyEndsWithTheWritesFailure) {
    for (const char* fw : {"4.10", "5.00"}) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("none", fw);
        rig.state.DataBuf = randomBytes(256, 45);
        rig.commands.setVerifyAfterWrite(true);
        rig.commands.blockWrite();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_TRUE(rig.host.showed(texts::kVerifyReadFailed));
        EXPECT_EQ(rig.host.panelText(1), "24Cxx Power on PortA error");
        EXPECT_TRUE(rig.state.VerifyMismatches.empty());
    }
}

TEST_P(BothFamilies, EraseThenBlankCheck) {
    r->board.load(randomBytes(r->size(), 15));
    const auto buffer = r->state.DataBuf;
    r.commands->erase();
    EXPECT_EQ(r->link.ErrFlag, 0) << r->host.panelText(1);
    EXPECT_EQ(r->board.image(), std::vector<std::uint8_t>(r->size(), 0xFF));
    // The chip's state, and that the grid still shows the buffer.
    const std::string done = r->host.panelText(1);
    EXPECT_EQ(done.rfind(texts::kEraseDone, 0), 0u) << done;
    EXPECT_NE(done.find(std::string("sec) ") + texts::kErasedBlank + texts::kGridKeepsBuffer),
              std::string::npos)
        << done;
    EXPECT_EQ(r->state.DataBuf, buffer);

    r.commands->blankCheck();
    EXPECT_EQ(r->link.ErrFlag, 0);
    EXPECT_EQ(r->host.panelText(1), texts::kBlank);

    r->board.poke(0x33, 0x00);
    r->board.poke(0x70, 0x7F);
    r.commands->blankCheck();
    EXPECT_EQ(r->link.ErrFlag, 1);
    EXPECT_EQ(r->host.panelText(1), NotBlankText(2, 0x33));
}

TEST_P(BothFamilies, EraseOfAPartialRangeLeavesTheRest) {
    const auto before = randomBytes(r->size(), 17);
    r->board.load(before);
    // The boundary falls at 0x40: byte 63 must become 0xFF and byte 64 must keep its old value.
    r->setAccessBytes(64);
    r.commands->erase();
    EXPECT_EQ(r->link.ErrFlag, 0) << r->host.panelText(1);
    const auto chip = r->board.image();
    for (std::size_t a = 0; a < chip.size(); ++a)
        ASSERT_EQ(chip[a], a < 64 ? 0xFF : before[a]) << a;
}

TEST_P(BothFamilies, CancelledReadKeepsThePreviousBufferAndEndsTheBus) {
    for (int at : {1, 10, 100}) {
        SCOPED_TRACE(at);
        AnyRig fresh(GetParam());
        fresh->board.load(randomBytes(fresh->size(), 19));
        const auto previous = randomBytes(fresh->size(), 20);
        fresh->state.DataBuf = previous;
        // The host counts a poll before it asks this function, so poll number `at` is the first to
        // cancel. Using >= keeps the request raised if the command polls again while it winds
        // down.
        fresh->host.cancelWhen = [&] { return fresh->host.cancelPolls >= at; };
        fresh.commands->blockRead();
        EXPECT_TRUE(fresh.commands->cancelled());
        EXPECT_EQ(fresh->link.ErrFlag, 1);
        EXPECT_EQ(fresh->state.DataBuf, previous);
        // The address shown is that of the last byte read: a cancel at the first poll names
        // address 0, one at the hundredth names 99.
        EXPECT_EQ(fresh->host.panelText(1), CancelledText(at - 1, false));
        EXPECT_FALSE(fresh->board.chipPowered());
        EXPECT_FALSE(fresh->port.isOpen());
        // The bus was ended soundly: the next read works.
        fresh->host.cancelWhen = nullptr;
        // Runs on the same rig, so it also shows that cancelled() is reset by a new command.
        fresh.commands->blockRead();
        EXPECT_FALSE(fresh.commands->cancelled());
        EXPECT_EQ(fresh->state.DataBuf, fresh->board.image());
    }
}

TEST_P(BothFamilies, CancelledWriteLeavesOnlyWholeOldOrNewUnits) {
    for (int at : {1, 3, 7}) {
        SCOPED_TRACE(at);
        AnyRig fresh(GetParam());
        const auto old = randomBytes(fresh->size(), 21);
        const auto fresher = randomBytes(fresh->size(), 22);
        fresh->board.load(old);
        fresh->state.DataBuf = fresher;
        fresh->host.cancelWhen = [&] { return fresh->host.cancelPolls >= at; };
        fresh.commands->blockWrite();
        EXPECT_TRUE(fresh.commands->cancelled());
        EXPECT_EQ(fresh->link.ErrFlag, 1);
        EXPECT_FALSE(fresh->board.chipPowered());
        // `at` units went out whole, nothing of the rest.
        const std::size_t written = std::size_t(at) * fresh.unit();
        const auto chip = fresh->board.image();
        for (std::size_t a = 0; a < chip.size(); ++a)
            ASSERT_EQ(chip[a], a < written ? fresher[a] : old[a]) << a;
        EXPECT_EQ(fresh->host.panelText(1), CancelledText(std::int32_t(written) - 1, true));
    }
}

TEST_P(BothFamilies, CancelledVerifyKeepsBufferAndShowsNoMismatches) {
    const auto image = randomBytes(r->size(), 35);
    r->state.DataBuf = image;
    // Chip and buffer differ, so the empty mismatch list below comes from the cancel and not from
    // a match.
    r->board.load(randomBytes(r->size(), 36));
    r->host.cancelWhen = [&] { return r->host.cancelPolls >= 20; };
    r.commands->verify();
    EXPECT_TRUE(r.commands->cancelled());
    EXPECT_EQ(r->link.ErrFlag, 1);
    EXPECT_TRUE(r->state.VerifyMismatches.empty());
    EXPECT_EQ(r->state.DataBuf, image);
    EXPECT_EQ(r->host.panelText(1), CancelledText(19, false));
    EXPECT_FALSE(r->board.chipPowered());
}

TEST_P(BothFamilies, SlowWriteCycleIsWaitedFor) {
    r->board.setWriteTimeScale(8.0);  // 40 ms instead of 5 ms
    const auto image = randomBytes(r->size(), 23);
    r->state.DataBuf = image;
    r.commands->blockWrite();
    EXPECT_EQ(r->link.ErrFlag, 0) << r->host.panelText(1);
    EXPECT_EQ(r->board.image(), image);
}

TEST_P(BothFamilies, WriteCycleThatNeverEndsFailsClearly) {
    r->board.setWriteTimeScale(400.0);  // two seconds
    r->state.DataBuf = randomBytes(r->size(), 25);
    r.commands->blockWrite();
    EXPECT_EQ(r->link.ErrFlag, 1);
    // Each family reports the endless cycle in its own words: a missing acknowledge or a ready
    // state that never came. The log is searched because a later text may have replaced it in the
    // panel.
    const std::string want = r.pages() ? "24Cxx ACK error" : Bus93::kNotReady;
    EXPECT_TRUE(std::any_of(r->host.log.begin(), r->host.log.end(), [&](const auto& e) {
        return e.first == 1 && e.second.rfind(want, 0) == 0;
    }));
    EXPECT_FALSE(r->host.panelText(1).rfind(texts::kWriteDone, 0) == 0);
}

TEST_P(BothFamilies, WriteGivesUpSoonAfterTheBoardFallsSilent) {
    for (int cut : cutPoints(GetParam(), [](AnyRig& x) { x.commands->blockWrite(); })) {
        SCOPED_TRACE(cut);
        AnyRig fresh(GetParam());
        const auto image = randomBytes(fresh->size(), 27);
        fresh->state.DataBuf = image;
        const double silentAt =
            runFallingSilentAt(fresh, cut, [](AnyRig& x) { x.commands->blockWrite(); });
        ASSERT_GT(silentAt, 0);
        EXPECT_LT(fresh->clock.now() - silentAt, 3.0);
        EXPECT_FALSE(fresh->port.isOpen());
        // Never a success with bytes missing.
        if (fresh->link.ErrFlag == 0) {
            EXPECT_EQ(fresh->board.image(), image);
        }
    }
}

TEST_P(BothFamilies, ProgressNeverShowsZeroAndChangesOnlyWithThePercentage) {
    for (bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        AnyRig fresh(GetParam());
        fresh->setAccessBytes(16);
        fresh->host.panels[3] = "55%";
        fresh->state.DataBuf = randomBytes(fresh->size(), 45);
        write ? fresh.commands->blockWrite() : fresh.commands->blockRead();
        ASSERT_EQ(fresh->link.ErrFlag, 0) << fresh->host.panelText(1);
        const std::vector<std::string> p = fresh->host.texts(3);
        // Fifteen addresses after the first, each a new whole percentage.
        ASSERT_EQ(p.size(), 15u);
        EXPECT_EQ(p.front(), "7%");
        EXPECT_EQ(p[1], "13%");
        EXPECT_EQ(p.back(), "100%");
        EXPECT_EQ(std::count(p.begin(), p.end(), "0%"), 0);
        EXPECT_EQ(std::adjacent_find(p.begin(), p.end()), p.end());
    }
}
// The percentage rule itself is in TransferRulesTest.cpp.

TEST_P(BothFamilies, CompletionTextCarriesWholeElapsedSeconds) {
    for (bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        AnyRig fresh(GetParam());
        fresh->state.DataBuf = randomBytes(fresh->size(), 47);
        // Each event turn costs the window 5 ms.
        fresh->host.onEvents = [&] { fresh->clock.waited += 0.005; };
        const double start = fresh->clock.now();
        write ? fresh.access->writeAll() : fresh.access->readAll();
        ASSERT_EQ(fresh->link.ErrFlag, 0) << fresh->host.panelText(1);
        const double elapsed = fresh->clock.now() - start;
        ASSERT_GT(elapsed, 2.0);
        // A whole chip bit by bit takes many seconds on a real line.
        if (std::string(GetParam().firmware) == "4.10") {
            EXPECT_GT(elapsed, 5.0);
        }
        // Whole seconds, rounded down, of the time OpStart measured: the whole transfer.
        const double seconds = fresh.access->OpStart;
        EXPECT_NEAR(seconds, elapsed, 1e-6);
        EXPECT_EQ(fresh->host.panelText(1),
                  std::string(write ? texts::kWriteDone : texts::kReadDone) +
                      std::to_string(static_cast<long>(std::floor(seconds))) + "sec)");
    }
}

TEST_P(BothFamilies, MemorySizeOutsideTheSizeListIsRefusedBeforeTheChipIsPowered) {
    for (int memSize : {3, 0, -2, 31, 40}) {
        for (bool write : {false, true}) {
            SCOPED_TRACE(std::to_string(memSize) + (write ? " write" : " read"));
            AnyRig fresh(GetParam());
            fresh->state.MemSize = memSize;
            fresh->state.AccessSize = memSize == 40 ? 40 : 8;
            write ? fresh.access->writeAll() : fresh.access->readAll();
            EXPECT_EQ(fresh->link.ErrFlag, 1);
            EXPECT_EQ(fresh->host.panelText(1), "デバイス定義のメモリサイズが不正です。");
            EXPECT_TRUE(fresh->host.sizeSelections.empty());
            EXPECT_EQ(fresh->count(sim::CommandKind::PortWrite), 0u);
        }
    }
}

// The window lets events run during a transfer; one of them may select a smaller device or load
// a smaller file, which recreates the buffer under the running transfer: the commands of a
// device change, the family's transfers of a file load.
TEST_P(BothFamilies, BufferRecreatedUnderATransferIsNeverOverrun) {
    for (bool write : {false, true}) {
        const int halfway = cutPoints(GetParam(), [write](AnyRig& x) {
            write ? x.commands->blockWrite() : x.commands->blockRead();
        })[5];
        for (bool smallerDevice : {true, false}) {
            for (int switchAt : {1, 100, halfway}) {
                SCOPED_TRACE(std::string(smallerDevice ? "device " : "buffer ") +
                             std::to_string(switchAt) + (write ? " write" : " read"));
                AnyRig fresh(GetParam());
                fresh->state.DataBuf = randomBytes(fresh->size(), 43);
                fresh->board.load(randomBytes(fresh->size(), 44));
                int events = 0;
                fresh->host.onEvents = [&] {
                    if (++events != switchAt) return;
                    if (smallerDevice) {
                        fresh->state.MemSize = 4;
                        fresh->state.resetBuffer();
                    } else {
                        fresh->state.DataBuf.assign(16, 0x00);
                    }
                };
                if (smallerDevice)
                    write ? fresh.commands->blockWrite() : fresh.commands->blockRead();
                else
                    write ? fresh.access->writeAll() : fresh.access->readAll();
                fresh->host.onEvents = nullptr;
                EXPECT_EQ(fresh->link.ErrFlag, 1);
                EXPECT_TRUE(fresh->host.showed(texts::kBufferChanged));
                EXPECT_FALSE(fresh->board.chipPowered());
                ASSERT_EQ(fresh->state.DataBuf.size(), 16u);
                // Before the first byte: the read ends where the new buffer does.
                if (!write && switchAt == 1) {
                    for (std::size_t a = 0; a < 16; ++a)
                        EXPECT_EQ(fresh->state.DataBuf[a], fresh->board.peek(a)) << a;
                }
            }
        }
    }
}

// The retry rewrites only the unit that differed and reads back only that unit: counted in the
// bus-step commands of the whole Block Write.
TEST(Retry, OnlyTheDifferingUnitGoesAgain) {
    {
        BoardRig24 rig("24C02", "5.00");  // 32 pages of 8, one word-address byte
        rig.state.DataBuf = randomBytes(256, 41);
        rig.commands.setVerifyAfterWrite(true);
        rig.board.chip()->dropWritesAt(0x93, 1);
        rig.board.resetStats();
        rig.commands.blockWrite();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panelText(1);
        // Pages: control, word address, 8 data; each read-back: the dummy write's two bytes;
        // each write pass: the control byte of the poll before the power goes off.
        EXPECT_EQ(rig.count(sim::CommandKind::SendByte), 32u * 10u + 2u + 10u + 2u + 2u);
        EXPECT_EQ(rig.count(sim::CommandKind::GetByte), 256u + 8u);
    }
    {
        BoardRig93 rig("93C46", "5.00");
        rig.state.DataBuf = randomBytes(128, 43);
        rig.commands.setVerifyAfterWrite(true);
        rig.board.chip()->dropWritesAt(0x51, 1);
        rig.board.resetStats();
        rig.commands.blockWrite();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panelText(1);
        // Three fields per byte written, two per byte read back.
        EXPECT_EQ(rig.count(sim::CommandKind::SendBits93), 128u * 3u + 128u * 2u + 3u + 2u);
        EXPECT_EQ(rig.count(sim::CommandKind::GetByte93), 128u + 1u);
    }
}

// A whole 93Cxx is erased with its one erase-all instruction; a part of it byte by byte.
TEST(Erase93, WholeChipTakesTheEraseAllInstruction) {
    for (int bytes : {128, 64}) {
        SCOPED_TRACE(bytes);
        BoardRig93 rig("93C46", "5.00");
        rig.board.load(randomBytes(128, 39));
        rig.setAccessBytes(bytes);
        // Clears the counters so that only the erase and its verify are counted.
        rig.board.resetStats();
        rig.commands.erase();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panelText(1);
        // The verify reads the range with two fields per byte; byte writes would add three each.
        const std::uint64_t verifyFields = 2u * std::uint64_t(bytes);
        // For 128 bytes the verify's 256 fields are all there is, so the erase-all instruction
        // adds nothing to this count. For 64 bytes it is 128 for the verify plus 192 for the byte
        // writes, 320 in all.
        EXPECT_EQ(rig.count(sim::CommandKind::SendBits93),
                  bytes == 128 ? verifyFields : verifyFields + 3u * 64u);
        EXPECT_EQ(rig.board.image()[0], 0xFF);
    }
}

// The largest part: a cut anywhere in its long write still ends within seconds.
TEST(SilentBoard, LargestPartWriteGivesUpSoonAtAnyCut) {
    for (const Case& c :
         {Case{"24C1024_fw4", "24C1024", "4.10"}, Case{"24C1024_fw5", "24C1024", "5.00"}}) {
        SCOPED_TRACE(c.name);
        const auto cuts = cutPoints(c, [](AnyRig& x) { x.commands->blockWrite(); });
        for (std::size_t k = 0; k < cuts.size(); k += 2) {
            SCOPED_TRACE(cuts[k]);
            AnyRig fresh(c);
            fresh->state.DataBuf = randomBytes(fresh->size(), 37);
            const double silentAt =
                runFallingSilentAt(fresh, cuts[k], [](AnyRig& x) { x.commands->blockWrite(); });
            ASSERT_GT(silentAt, 0);
            EXPECT_EQ(fresh->link.ErrFlag, 1);
            EXPECT_LT(fresh->clock.now() - silentAt, 3.0);
        }
    }
}

// A Block Write with its verify announces both transfers once the connection check has said
// how the bus is driven, and the read's line bytes a byte are what the read then takes on the
// line; without the verify nothing is announced.
TEST_P(BothFamilies, WriteWithVerifyAnnouncesTheReadBackAtItsLineCost) {
    r->state.DataBuf = randomBytes(r->size(), 7);
    r.commands->setVerifyAfterWrite(false);
    r.commands->blockWrite();
    EXPECT_TRUE(r->host.plans.empty());
    r->board.advance(0.01);

    r.commands->setVerifyAfterWrite(true);
    r.commands->blockWrite();
    ASSERT_EQ(r->link.ErrFlag, 0) << r->host.panelText(1);
    ASSERT_EQ(r->host.plans.size(), 1u);
    const auto range = static_cast<std::int64_t>(std::size_t{1} << r->state.AccessSize);
    EXPECT_EQ(r->host.plans[0].writeBytes, range);
    EXPECT_EQ(r->host.plans[0].readBytes, range);

    // The line bytes of a read of the range less those of a 16-byte read: the bus set-up
    // around the bytes (power, start, address) drops out.
    auto readLineBytes = [&] {
        r->board.advance(0.01);
        r->board.resetStats();
        r.commands->blockRead();
        EXPECT_EQ(r->link.ErrFlag, 0) << r->host.panelText(1);
        return static_cast<double>(r->board.stats().bytesIn + r->board.stats().bytesOut);
    };
    const double whole = readLineBytes();
    r->state.AccessSize = kFirstSizeExponent;
    const double perByte = (whole - readLineBytes()) / static_cast<double>(range - 16);
    EXPECT_NEAR(r->host.plans[0].readLineBytesPerByte, perByte, 0.05 * perByte);
}

// The name becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores. Each family has its small chip on both firmware generations and a larger one on
// 5.00.
const Case kCases[] = {
    {"24C02_fw4", "24C02", "4.10"}, {"24C02_fw5", "24C02", "5.00"}, {"24C64_fw5", "24C64", "5.00"},
    {"93C46_fw4", "93C46", "4.10"}, {"93C46_fw5", "93C46", "5.00"}, {"93C66_fw5", "93C66", "5.00"},
};
INSTANTIATE_TEST_SUITE_P(Chips, BothFamilies, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A whole-chip read whose image repeats names the smaller part that may sit in the socket.
TEST(SizeCheck, SmallerPartInTheSocketIsNamed) {
    for (const char* fw : {"4.10", "5.00"}) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("24C32", fw);
        // Only the definition changes: the board still holds the 24C32, so a read of 8192 bytes
        // runs past its 4096 and wraps to the start.
        selectDevice24(rig.state, chip24("24C64"));
        rig.board.load(randomBytes(4096, 29));
        rig.commands.blockRead();
        EXPECT_EQ(rig.link.ErrFlag, 0);
        // Exponent 12 stands for 4096 bytes, the period found in the 8192 bytes read.
        EXPECT_EQ(rig.host.panelText(1), SmallerPartText(kFamily24Cxx, 12));
        EXPECT_TRUE(rig.host.showed(ElapsedText(texts::kReadDone, rig.access.OpStart)));
        // The buffer holds what was read, twice over.
        EXPECT_TRUE(std::equal(rig.state.DataBuf.begin(), rig.state.DataBuf.begin() + 4096,
                               rig.state.DataBuf.begin() + 4096));
    }
    // A one-byte-address part smaller than the definition answers only to its own select bits.
    for (const char* fw : {"4.10", "5.00"}) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("24C02", fw);
        selectDevice24(rig.state, chip24("24C04"));
        rig.board.load(randomBytes(256, 33));
        rig.commands.blockRead();
        EXPECT_EQ(rig.link.ErrFlag, 0) << rig.host.panelText(1);
        EXPECT_EQ(rig.host.panelText(1), SmallerPartText(kFamily24Cxx, 8));
        // Only the first 256 bytes are compared, as that is all the chip in the socket holds.
        EXPECT_EQ(
            std::vector<std::uint8_t>(rig.state.DataBuf.begin(), rig.state.DataBuf.begin() + 256),
            rig.board.image());
    }
    // The counter-example: when chip and definition agree, the read's own text stays last and no
    // smaller part is named.
    BoardRig24 right("24C64", "5.00");
    right.board.load(randomBytes(8192, 31));
    right.commands.blockRead();
    EXPECT_EQ(right.host.panelText(1).rfind(texts::kReadDone, 0), 0u);
}

}  // namespace
}  // namespace zanto::test
