// A copied, lost or held-back reply byte at every position of a Block Read and a Byte Read,
// against the boards' reply styles: the command fails or comes out right, never an exit 0 with
// a wrong byte. Before the link counted stray bytes a copy shifted every later reply by one and
// the read succeeded with the shifted bytes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/FaultTable.h"

namespace zanto {
namespace {

using test::FaultSetup;
using test::FaultShape;
using test::FaultTally;

struct TableParam {
    const char* chip;
    const char* firmware;
    bool fast;
};

void PrintTo(const TableParam& p, std::ostream* os) {
    *os << p.chip << " fw " << p.firmware << (p.fast ? " fast" : " strict");
}

std::string paramName(const ::testing::TestParamInfo<TableParam>& i) {
    std::string n = std::string(i.param.chip) + "_fw" + i.param.firmware + "_" +
                    (i.param.fast ? "fast" : "strict");
    for (char& c : n)
        if (c == '.') c = '_';
    return n;
}

class FaultTable : public ::testing::TestWithParam<TableParam> {};

std::string where(const FaultSetup& s, FaultShape shape, const FaultTally& t) {
    std::string at;
    for (const long a : t.wrongAt)
        at += " " + std::to_string(a);
    return std::string(sim::sendReplyName(s.style)) + (s.byteRead ? " byte " : " block ") +
           test::faultShapeName(shape) + ": wrong at" + at;
}

TEST_P(FaultTable, NoFaultEndsInSuccessWithAWrongByte) {
    const TableParam p = GetParam();
    // A copy+loss pair balances the reply count: sent ahead, the copy shows as a byte sooner
    // than the board could have answered the commands due.
    const FaultShape shapes[] = {FaultShape::Copy, FaultShape::Loss, FaultShape::CopyThenLoss,
                                 FaultShape::HeldTail};
    for (const auto style : {sim::SendReply::Letter, sim::SendReply::Echo}) {
        for (const bool byteRead : {false, true}) {
            FaultSetup s;
            s.chip = p.chip;
            s.firmware = p.firmware;
            s.fast = p.fast;
            s.style = style;
            s.byteRead = byteRead;
            s.rangeBytes = 16;
            for (const auto shape : shapes) {
                const FaultTally t = test::tallyFaults(s, shape);
                EXPECT_EQ(t.wrong, 0) << where(s, shape, t);
                EXPECT_GT(t.runs, 0);
                // A lost byte can never come out right: its reply is missing.
                if (shape == FaultShape::Loss) {
                    EXPECT_EQ(t.failed, t.runs) << where(s, shape, t);
                }
                // A tail held long enough to arrive during the transfer is seen.
                if (shape == FaultShape::HeldTail) {
                    EXPECT_GE(t.failed, 1) << where(s, shape, t);
                }
            }
        }
    }
}

// Behind an adapter that holds replies back the timing cannot show a copy; at port-level
// firmware a known answer then differs from the port read before it on a pin the PC drives, so
// a copy of that read never passes for it.
TEST(FaultTableHeldBack, PortLevelFirmwareCatchesACopyAndALossBehindAnAdapter) {
    for (const char* chip : {"24C02", "93C46"}) {
        FaultSetup s;
        s.chip = chip;
        s.firmware = "4.10";
        s.fast = true;
        s.rangeBytes = 16;
        s.latencyMs = 16;
        const FaultTally t = test::tallyFaults(s, FaultShape::CopyThenLoss);
        EXPECT_EQ(t.wrong, 0) << chip << " " << where(s, FaultShape::CopyThenLoss, t);
        EXPECT_GT(t.failed, 0) << chip;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FaultTable,
    ::testing::Values(TableParam{"24C02", "5.00", false}, TableParam{"24C02", "5.00", true},
                      TableParam{"24C02", "4.10", false}, TableParam{"24C02", "4.10", true},
                      TableParam{"93C46", "5.00", false}, TableParam{"93C46", "5.00", true},
                      TableParam{"93C46", "4.10", false}, TableParam{"93C46", "4.10", true}),
    paramName);

// Without a fault every reply style gives the chip's bytes in both modes.
TEST(FaultTableClean, EveryReplyStyleReadsRightInBothModes) {
    for (const char* chip : {"24C02", "93C46"}) {
        for (const char* fw : {"5.00", "4.10"}) {
            for (const auto style : {sim::SendReply::Letter, sim::SendReply::Echo,
                                     sim::SendReply::Zero, sim::SendReply::Random}) {
                for (const bool fast : {false, true}) {
                    FaultSetup s;
                    s.chip = chip;
                    s.firmware = fw;
                    s.fast = fast;
                    s.style = style;
                    s.rangeBytes = 64;
                    const auto r = test::runWithFault(s, {});
                    EXPECT_EQ(r.outcome, test::FaultOutcome::Right)
                        << chip << " " << fw << " " << sim::sendReplyName(style)
                        << (fast ? " fast: " : " strict: ") << r.panel1;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zanto
