// The socket probe against the simulated chips: every shipped part with blank, random and
// mirrored contents on both board generations, the protection behaviours, the empty socket and
// the wrong family.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "support/ProbeRig.h"

namespace zanto {
namespace {

using test::Contents;
using test::runProbe;
using Names = std::set<std::string>;

// What a probe of random contents can at best say: a part whose reads look the same as a larger
// part's holding repeated contents (same select bits and addressing, or the same address width)
// cannot be told from it without writing.
const std::map<std::string, Names>& randomResults() {
    static const std::map<std::string, Names> table = {
        {"24C01", {"24C01", "24C02"}},
        {"24C02", {"24C02"}},
        {"24C04", {"24C04"}},
        {"24C08", {"24C08"}},
        {"24C16", {"24C16"}},
        {"24C32", {"24C32", "24C64", "24C128", "24C256", "24C512"}},
        {"24C64", {"24C64", "24C128", "24C256", "24C512"}},
        {"24C128", {"24C128", "24C256", "24C512"}},
        {"24C256", {"24C256", "24C512"}},
        {"24C512", {"24C512"}},
        {"24C1024", {"24C1024"}},
        {"93C46", {"93C46"}},
        {"93C56", {"93C56", "93C66"}},
        {"93C66", {"93C66"}},
        {"93C76", {"93C76", "93C86"}},
        {"93C86", {"93C86"}},
    };
    return table;
}

void expectRightAmong(const test::ProbeRun& run, const std::string& part) {
    EXPECT_FALSE(run.written);
    const Names names = test::partNames(run.result);
    EXPECT_EQ(names.count(part), 1u) << ProbeLine(run.result);
    // Never another family, never a wrong part alone.
    for (const PartCandidate& p : run.result.parts)
        EXPECT_EQ(p.name.substr(0, 2), part.substr(0, 2)) << ProbeLine(run.result);
    if (names.size() == 1) {
        EXPECT_EQ(run.result.outcome, ProbeResult::Outcome::Found);
        EXPECT_EQ(ProbeLine(run.result), part);
    } else {
        EXPECT_EQ(run.result.outcome, ProbeResult::Outcome::Ambiguous);
        EXPECT_EQ(ProbeLine(run.result).rfind("ambiguous: ", 0), 0u);
    }
}

// A board generation, and whether a released DO reads high (nothing may depend on either).
struct Board {
    const char* firmware;
    bool doPullUp;
};

class ProbeTable : public ::testing::TestWithParam<Board> {};

TEST_P(ProbeTable, EveryShippedPartWithEachContents) {
    ASSERT_EQ(test::shippedParts().size(), randomResults().size());
    for (const PartCandidate& p : test::shippedParts()) {
        const std::size_t size = std::size_t{1} << p.memSize;
        for (Contents c : {Contents::Blank, Contents::Random, Contents::Mirrored}) {
            for (unsigned seed : {3u, 11u}) {
                SCOPED_TRACE(p.name + " " + test::contentsName(c) + " " + std::to_string(seed));
                const test::ProbeRun run =
                    runProbe(p.name, GetParam().firmware, test::probeImage(size, c, seed),
                             sim::Chip::Protect::Off, GetParam().doPullUp);
                expectRightAmong(run, p.name);
                if (c == Contents::Random) {
                    EXPECT_EQ(test::partNames(run.result), randomResults().at(p.name));
                } else if (test::partNames(run.result).size() > 1) {
                    // It says why the candidates are alike.
                    EXPECT_NE(run.panel.find(c == Contents::Blank ? "すべて 0xFF" : "繰り返し"),
                              std::string::npos)
                        << run.panel;
                }
            }
        }
    }
}

TEST_P(ProbeTable, EmptySocketIsNone) {
    const test::ProbeRun run =
        runProbe("none", GetParam().firmware, {}, sim::Chip::Protect::Off, GetParam().doPullUp);
    EXPECT_EQ(run.result.outcome, ProbeResult::Outcome::None);
    EXPECT_EQ(ProbeLine(run.result), "none");
    EXPECT_EQ(run.panel, texts::kProbeNone);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, ProbeTable,
    ::testing::Values(Board{"4.10", false}, Board{"5.00", false}, Board{"5.00", true}),
    [](const auto& param) {
        return std::string(param.param.firmware == std::string("5.00") ? "fw5" : "fw4") +
               (param.param.doPullUp ? "_doPullUp" : "");
    });

// A protected chip is read like any other: both 24Cxx behaviours and a 93Cxx's.
TEST(ProbeProtected, WriteProtectedChipsAreFoundAlike) {
    for (const char* part : {"24C02", "24C16", "24C512", "93C46", "93C66"}) {
        for (auto mode : {sim::Chip::Protect::NackData, sim::Chip::Protect::AckIgnore}) {
            SCOPED_TRACE(std::string(part) +
                         (mode == sim::Chip::Protect::NackData ? " nack" : " ack"));
            const PartCandidate& p =
                *std::find_if(test::shippedParts().begin(), test::shippedParts().end(),
                              [&](const PartCandidate& c) { return c.name == part; });
            const test::ProbeRun run =
                runProbe(part, "5.00",
                         test::probeImage(std::size_t{1} << p.memSize, Contents::Random, 5), mode);
            expectRightAmong(run, part);
            EXPECT_EQ(test::partNames(run.result), randomResults().at(part));
        }
    }
}

// With only the other family's entries in the table, the chip in the socket is none of them.
TEST(ProbeWrongFamily, AChipOfTheOtherFamilyIsNone) {
    for (const char* chip : {"24C02", "93C46"}) {
        SCOPED_TRACE(chip);
        const bool is24 = std::string(chip).rfind("24", 0) == 0;
        const std::vector<PartCandidate> others =
            ProbeCandidates(test::shippedParts(), is24 ? kFamily93Cxx : kFamily24Cxx);
        test::SimBoardLink rig(chip, "5.00");
        rig.board.load(test::randomBytes(rig.board.chip()->size(), 9));
        const ProbeResult r = ProbeChip(rig.link, rig.host, rig.settings, others);
        EXPECT_EQ(r.outcome, ProbeResult::Outcome::None) << ProbeLine(r);
        EXPECT_TRUE(r.parts.empty());
    }
}

// A probe reads no range: the connection check's access-size notice, which a stale memo from a
// large read would otherwise keep, is cleared at either firmware.
TEST(ProbeMemo, TheAccessSizeNoticeIsNotShown) {
    for (const char* fw : {"5.00", "4.10"}) {
        test::SimBoardLink rig("24C256", fw);
        rig.host.memo = "stale";
        const ProbeResult r = ProbeChip(rig.link, rig.host, rig.settings, test::shippedParts());
        EXPECT_NE(r.outcome, ProbeResult::Outcome::Failed) << fw;
        EXPECT_EQ(rig.host.memoText(), "") << fw;
    }
}

// A board that stays silent is a failure, not an empty socket.
TEST(ProbeFailure, SilentBoardFails) {
    test::SimBoardLink rig("24C02", "5.00");
    rig.board.faults().silent = true;
    const ProbeResult r = ProbeChip(rig.link, rig.host, rig.settings, test::shippedParts());
    EXPECT_EQ(r.outcome, ProbeResult::Outcome::Failed);
    EXPECT_EQ(rig.link.ErrFlag, 1);
}

// The bits an address length brings back from a 93Cxx of another width, as the datasheet
// describes them, without the bus: one part's facts with the reads of another.
TEST(ImageFactsTest, ConflictingBitsDoNotFit) {
    ImageFacts f(7);
    f.putByte(0x05, 0xA5);
    f.putByte(0x85, 0xA5);  // folds onto 0x05 with the same value
    EXPECT_TRUE(f.fits());
    f.putBit(0x05, 0, 0);  // bit 0 of 0xA5 is 1
    EXPECT_FALSE(f.fits());
}

}  // namespace
}  // namespace zanto
