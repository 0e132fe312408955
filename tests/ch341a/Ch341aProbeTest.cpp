// The socket probe on the CH341A adapter against the simulated adapter and chips: every shipped
// part with blank, random and mirrored contents, a protected chip, the empty socket, with and
// without a pull-up on D7; each answer the same as the board's for the same chip and contents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ch341a/Ch341aProbe.h"
#include "support/AdapterProbeRig.h"

namespace zanto::test {
namespace {

// The adapter's answer is the board's, to the candidates and the text.
void expectSameAsBoard(const AdapterProbeRun& usb, const ProbeRun& board) {
    EXPECT_FALSE(usb.written);
    EXPECT_FALSE(usb.open);
    EXPECT_EQ(usb.result.outcome, board.result.outcome);
    EXPECT_EQ(usb.result.family, board.result.family);
    EXPECT_EQ(partNames(usb.result), partNames(board.result)) << ProbeLine(usb.result);
    EXPECT_EQ(ProbeLine(usb.result), ProbeLine(board.result));
    EXPECT_EQ(usb.result.uniform, board.result.uniform);
    EXPECT_EQ(usb.panel, board.panel);
}

class AdapterProbeTable : public ::testing::TestWithParam<bool> {};

TEST_P(AdapterProbeTable, EveryShippedPartAnswersAsOnTheBoard) {
    for (const PartCandidate& p : shippedParts()) {
        const std::size_t size = std::size_t{1} << p.memSize;
        for (Contents c : {Contents::Blank, Contents::Random, Contents::Mirrored}) {
            SCOPED_TRACE(p.name + " " + contentsName(c));
            const std::vector<std::uint8_t> image = probeImage(size, c, 7);
            const AdapterProbeRun usb =
                runAdapterProbe(p.name, image, sim::Chip::Protect::Off, GetParam());
            const ProbeRun board = runProbe(p.name, "5.00", image);
            ASSERT_NE(board.result.outcome, ProbeResult::Outcome::None);
            expectSameAsBoard(usb, board);
            // The right part always among them; random contents name it alone where the board
            // can.
            EXPECT_EQ(partNames(usb.result).count(p.name), 1u) << ProbeLine(usb.result);
        }
    }
}

TEST_P(AdapterProbeTable, EmptySocketIsNone) {
    const AdapterProbeRun usb = runAdapterProbe("none", {}, sim::Chip::Protect::Off, GetParam());
    EXPECT_EQ(usb.result.outcome, ProbeResult::Outcome::None);
    EXPECT_EQ(ProbeLine(usb.result), "none");
    EXPECT_EQ(usb.panel, texts::kProbeNone);
    EXPECT_FALSE(usb.open);
}

INSTANTIATE_TEST_SUITE_P(D7, AdapterProbeTable, ::testing::Bool(), [](const auto& param) {
    return std::string(param.param ? "pullUp" : "noPullUp");
});

// A protected chip is read like any other: both 24Cxx behaviours and a 93Cxx's.
TEST(AdapterProbe, WriteProtectedChipsAreFoundAsOnTheBoard) {
    for (const char* part : {"24C02", "24C16", "24C512", "93C46", "93C66"}) {
        for (auto mode : {sim::Chip::Protect::NackData, sim::Chip::Protect::AckIgnore}) {
            SCOPED_TRACE(std::string(part) +
                         (mode == sim::Chip::Protect::NackData ? " nack" : " ack"));
            const std::size_t size = sim::makeChip(part)->size();
            const std::vector<std::uint8_t> image = probeImage(size, Contents::Random, 5);
            const AdapterProbeRun usb = runAdapterProbe(part, image, mode);
            expectSameAsBoard(usb, runProbe(part, "5.00", image, mode));
            EXPECT_EQ(usb.result.outcome, ProbeResult::Outcome::Found) << ProbeLine(usb.result);
        }
    }
}

// With only the other family's entries in the table, the chip in the socket is none of them.
TEST(AdapterProbe, AChipOfTheOtherFamilyIsNone) {
    for (const char* chip : {"24C02", "93C46"}) {
        SCOPED_TRACE(chip);
        const bool is24 = std::string(chip).rfind("24", 0) == 0;
        const std::vector<PartCandidate> others =
            ProbeCandidates(shippedParts(), is24 ? kFamily93Cxx : kFamily24Cxx);
        const std::size_t size = sim::makeChip(chip)->size();
        const AdapterProbeRun usb =
            runAdapterProbe(chip, randomBytes(size, 9), sim::Chip::Protect::Off, true, others);
        EXPECT_EQ(usb.result.outcome, ProbeResult::Outcome::None) << ProbeLine(usb.result);
        EXPECT_FALSE(usb.written);
    }
}

// No adapter, or one unplugged during the probe: a failure with the adapter's own text, not an
// empty socket.
TEST(AdapterProbe, AMissingOrUnpluggedAdapterFails) {
    {
        AdapterRig rig("24C02");
        rig.usb.setPortName("ch341a:9:9");
        Ch341aProbe probe(rig.usb, rig.settings);
        const ProbeResult r = ProbeChip(probe, rig.link, rig.host, shippedParts());
        EXPECT_EQ(r.outcome, ProbeResult::Outcome::Failed);
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_EQ(rig.panel(1), texts::kCh341aNotFound);
        EXPECT_EQ(rig.adapter.transfers(), 0u);
    }
    for (const char* chip : {"24C02", "93C46"}) {
        SCOPED_TRACE(chip);
        AdapterRig rig(chip);
        rig.adapter.unplugAfter(3);
        Ch341aProbe probe(rig.usb, rig.settings);
        const ProbeResult r = ProbeChip(probe, rig.link, rig.host, shippedParts());
        EXPECT_EQ(r.outcome, ProbeResult::Outcome::Failed);
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_EQ(rig.panel(1), texts::kCh341aGone) << rig.panel(1);
        EXPECT_FALSE(rig.usb.isOpen());
    }
}

// A board fault that holds SDA and D7 low answers like no chip of either family.
TEST(AdapterProbe, AStuckBusIsNoChip) {
    AdapterRig rig("24C02");
    rig.adapter.setStuckBus(true);
    Ch341aProbe probe(rig.usb, rig.settings);
    const ProbeResult r = ProbeChip(probe, rig.link, rig.host, shippedParts());
    EXPECT_EQ(r.outcome, ProbeResult::Outcome::None) << ProbeLine(r);
}

}  // namespace
}  // namespace zanto::test
