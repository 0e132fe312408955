// The fault table: a copy of one reply byte (1 ms late), a lost byte, a copy and a loss three
// replies later, and a held identification tail, at every position of a Block Read and a Byte
// Read of a 24C02 and a 93C46, in strict and fast mode, at firmware 5.00 and 4.10, against
// each reply style of "9" and "0". Each run ends failed, right, or right after a repeat (the
// link repeats nothing, so that column stays 0), or wrong: exit 0 with a wrong byte, which must
// never happen. All line time, so the table is the same on every machine.
//   bench_fault_table [--stride N] [--range BYTES]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/FaultTable.h"

int main(int argc, char** argv) {
    using namespace zanto;
    using namespace zanto::test;
    long stride = 1;
    int range = 32;
    double latencyMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stride") == 0 && i + 1 < argc) stride = std::atol(argv[++i]);
        if (std::strcmp(argv[i], "--range") == 0 && i + 1 < argc) range = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--latency") == 0 && i + 1 < argc)
            latencyMs = std::atof(argv[++i]);
    }
    if (stride < 1) stride = 1;
    std::printf("Block Read of %d bytes and Byte Read; every %ld-th reply byte\n", range, stride);
    std::printf("%-6s %-4s %-6s %-6s %-5s %-9s %6s %7s %7s %6s  %s\n", "chip", "fw", "mode",
                "reply", "op", "fault", "runs", "failed", "repeat", "wrong", "wrong at");
    const sim::SendReply styles[] = {sim::SendReply::Letter, sim::SendReply::Echo,
                                     sim::SendReply::Zero, sim::SendReply::Random};
    const FaultShape shapes[] = {FaultShape::Copy, FaultShape::Loss, FaultShape::CopyThenLoss,
                                 FaultShape::HeldTail};
    int totalRuns = 0, totalWrong = 0;
    for (const char* chip : {"24C02", "93C46"}) {
        for (const char* fw : {"5.00", "4.10"}) {
            for (const bool fast : {false, true}) {
                for (const auto style : styles) {
                    for (const bool byteRead : {false, true}) {
                        for (const auto shape : shapes) {
                            FaultSetup s;
                            s.chip = chip;
                            s.firmware = fw;
                            s.fast = fast;
                            s.style = style;
                            s.byteRead = byteRead;
                            s.rangeBytes = range;
                            s.latencyMs = latencyMs;
                            const FaultTally t = tallyFaults(s, shape, stride);
                            std::string at;
                            for (std::size_t i = 0; i < t.wrongAt.size() && i < 8; ++i)
                                at += std::to_string(t.wrongAt[i]) + " ";
                            std::printf("%-6s %-4s %-6s %-6s %-5s %-9s %6d %7d %7d %6d  %s\n", chip,
                                        fw, fast ? "fast" : "strict",
                                        std::string(sim::sendReplyName(style)).c_str(),
                                        byteRead ? "byte" : "block", faultShapeName(shape), t.runs,
                                        t.failed, 0, t.wrong, at.c_str());
                            std::fflush(stdout);
                            totalRuns += t.runs;
                            totalWrong += t.wrong;
                        }
                    }
                }
            }
        }
    }
    std::printf("runs %d, wrong %d (goal 0)\n", totalRuns, totalWrong);
    return totalWrong == 0 ? 0 : 1;
}
