// Block Write then Block Read through the chip commands, against the simulated board's 24Cxx
// models, with both firmware generations.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <tuple>

#include "support/BoardRig.h"
#include "support/Images.h"

namespace zanto {
namespace {

using test::BoardRig24;

// Writes a random image to a simulated 24Cxx chip, compares the chip model's own memory with it,
// then clears the buffer and reads the data back. Looking inside the chip between the two steps
// keeps a wrong write from being hidden by a read that is wrong in the same way. The steps share
// one rig, so their order matters, and each chip and firmware pair gets a fresh one.
struct RoundTrip {
    std::string chip;
    int rangeBytes;  // 0 = the whole chip
};
// GoogleTest finds this by argument-dependent lookup and uses it when it prints the parameter.
void PrintTo(const RoundTrip& r, std::ostream* os) {
    *os << r.chip;
    if (r.rangeBytes != 0) *os << " range " << r.rangeBytes;
}

class RoundTripTest : public ::testing::TestWithParam<std::tuple<RoundTrip, std::string>> {};

TEST_P(RoundTripTest, WrittenImageReadsBackAndSitsInTheChip) {
    const auto& [trip, firmware] = GetParam();
    BoardRig24 rig(trip.chip, firmware);
    // Set before the write, so one range governs both the write and the read.
    if (trip.rangeBytes != 0) rig.setAccessBytes(trip.rangeBytes);
    const std::size_t range = trip.rangeBytes != 0 ? trip.rangeBytes : rig.size();
    // The seed depends on the chip size, so a failure repeats exactly: 256 bytes gives seed 263.
    const auto image = test::randomBytes(rig.size(), 7u + static_cast<unsigned>(rig.size()));

    // The buffer holds data past the range too, so a write that runs over shows up as bytes other
    // than 0xFF.
    rig.state.DataBuf = image;
    rig.commands.blockWrite();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
    EXPECT_EQ(rig.host.panels[1].rfind("書き込み終了。 (", 0), 0u) << rig.host.panels[1];
    const auto chipImage = rig.board.image();
    ASSERT_EQ(chipImage.size(), rig.size());
    for (std::size_t a = 0; a < rig.size(); ++a) {
        // Beyond the range the chip keeps its erased state.
        std::uint8_t want = a < range ? image[a] : 0xFF;
        ASSERT_EQ(chipImage[a], want) << "chip address " << a;
    }

    // Without this the read could pass on what the write left in the buffer.
    rig.state.resetBuffer();
    rig.commands.blockRead();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
    EXPECT_EQ(rig.host.panels[1].rfind("読み出し終了。 (", 0), 0u) << rig.host.panels[1];
    for (std::size_t a = 0; a < rig.size(); ++a) {
        std::uint8_t want = a < range ? image[a] : 0xFF;
        ASSERT_EQ(rig.state.DataBuf[a], want) << "buffer address " << a;
    }
    EXPECT_EQ(rig.host.shownBuffer, rig.state.DataBuf);
}

INSTANTIATE_TEST_SUITE_P(
    Chips, RoundTripTest,
    ::testing::Combine(::testing::Values(RoundTrip{"24C01", 0}, RoundTrip{"24C02", 0},
                                         RoundTrip{"24C16", 0}, RoundTrip{"24C64", 0},
                                         RoundTrip{"24C256", 0}, RoundTrip{"24C1024", 16384}),
                       ::testing::Values(std::string("4.10"), std::string("5.00"))),
    [](const auto& param) {
        // Test names take no dots, so the firmware version becomes a word, as in
        // 24C1024_16384_BusCommands.
        const RoundTrip& rt = std::get<0>(param.param);
        std::string fw = std::get<1>(param.param) == "5.00" ? "BusCommands" : "PortLevel";
        return rt.chip + (rt.rangeBytes ? "_" + std::to_string(rt.rangeBytes) : "") + "_" + fw;
    });

// The whole of the largest part: every page, including those at and above 0x10000 that need
// address bit 16 in the control byte.
TEST(RoundTripWholeChip, Largest24C1024) {
    for (const char* fw : {"4.10", "5.00"}) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("24C1024", fw);
        const auto image = test::randomBytes(rig.size(), 99);
        rig.state.DataBuf = image;
        rig.commands.blockWrite();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
        ASSERT_EQ(rig.board.image(), image);
        // Cleared so that the final comparison proves the read.
        rig.state.resetBuffer();
        rig.commands.blockRead();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
        ASSERT_EQ(rig.state.DataBuf, image);
    }
}

}  // namespace
}  // namespace zanto
