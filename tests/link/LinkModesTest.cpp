// Block Read and Block Write through the chip commands in strict and in fast link mode, over
// the simulated board on a timed line: the same chip contents, buffer, texts and ErrFlag.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "support/LineRig.h"

namespace zanto {
namespace {

struct Outcome {
    int errFlag = 0;
    std::string panel1;  // elapsed seconds masked: the modes take different times
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint8_t> chip;
    std::uint64_t droppedAtBoard = 0;
};

// Each run of digits becomes one '#'.
std::string maskDigits(const std::string& s) {
    std::string out;
    for (const char c : s) {
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (!digit)
            out += c;
        else if (out.empty() || out.back() != '#')
            out += '#';
    }
    return out;
}

Outcome run(const std::string& chip, const std::string& fw, bool write, const test::LinkMode& m,
            int rangeBytes, sim::LineOptions options = {}) {
    test::LineRig rig(chip, fw, m, options);
    rig.setAccessBytes(rangeBytes);
    std::vector<std::uint8_t> image(rig.board.image().size());
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 53 + 7);
    rig.board.load(image);
    for (std::size_t i = 0; i < rig.state.DataBuf.size(); ++i)
        rig.state.DataBuf[i] = static_cast<std::uint8_t>(~image[i]);
    if (write)
        rig.commands->blockWrite();
    else
        rig.commands->blockRead();
    return {rig.link.ErrFlag, maskDigits(rig.host.panelText(1)), rig.state.DataBuf,
            rig.board.image(), rig.port.line().droppedAtBoard()};
}

struct Case {
    const char* chip;
    const char* fw;
    int range;
    // The PC's transmit buffer. A port-level 93Cxx write sends only port writes; with a large
    // buffer the strict mode runs seconds ahead of the line and its closing power check times
    // out waiting behind them, so this case uses a port that blocks early.
    std::size_t pcTxBuffer = 4096;
};

std::string caseName(const Case& c) {
    std::string fw = c.fw;
    fw.erase(fw.find('.'), 1);
    return std::string(c.chip) + "_fw" + fw;
}

class BothModes : public ::testing::TestWithParam<Case> {};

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
                                           Case{"93C46", "5.00", 128},
                                           Case{"93C46", "4.10", 32, 64},
                                           Case{"93C66", "5.00", 512}),
                         [](const auto& param) { return caseName(param.param); });

TEST(FastMode, ASmallBoardReceiveBufferNeverOverflows) {
    sim::LineOptions small;
    small.rxBuffer = 16;
    for (const char* chip : {"24C02", "93C46"}) {
        for (const bool write : {false, true}) {
            const Outcome f = run(chip, "5.00", write, {true, 32, 16}, 128, small);
            EXPECT_EQ(f.droppedAtBoard, 0u) << chip << (write ? " write" : " read");
            EXPECT_EQ(f.errFlag, 0) << chip << (write ? " write" : " read") << ": " << f.panel1;
        }
    }
}

}  // namespace
}  // namespace zanto
