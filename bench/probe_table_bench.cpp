// The socket probe against its goal: every part of the shipped device table with blank, random
// and mirrored contents, and the empty socket, on both board generations. Each line: what the
// probe said, whether the right part is in it (alone for random contents where that can be
// told at all), whether a byte was written, and the simulated line time. Then the cost of the
// chip checks on a 24C02 Block Write at firmware 5.00. Exit status 1 when a goal is missed.
#include <cstdio>
#include <string>
#include <vector>

#include "support/AdapterProbeRig.h"
#include "support/ProbeRig.h"

namespace {

using zanto::PartCandidate;
using zanto::ProbeLine;
using zanto::ProbeResult;
using zanto::test::Contents;

// A smaller part whose every read equals a larger part's holding its contents repeated: no
// probe that does not write can tell them apart, so random contents name both.
bool foldsLikeALargerPart(const std::string& name) {
    for (const char* p : {"24C01", "24C32", "24C64", "24C128", "24C256", "93C56", "93C76"})
        if (name == p) return true;
    return false;
}

// Line seconds of a 24C02 Block Write at 5.00 with the presence look and the first page's
// read-back as given.
double blockWriteSeconds(bool look, bool readBack) {
    zanto::test::BoardRig24 rig("24C02", "5.00");
    rig.commands.setCheckChip(look);
    rig.access.transfer()->setReadBackFirstUnit(readBack);
    rig.state.DataBuf = zanto::test::randomBytes(256, 5);
    const double start = rig.clock.now();
    rig.commands.blockWrite();
    return rig.clock.now() - start;
}

}  // namespace

int main() {
    int missed = 0;
    double longest5 = 0;
    std::printf("%-8s %-8s %-4s %-7s %-6s %-8s %s\n", "part", "contents", "fw", "right", "wrote",
                "line s", "probe");
    for (const char* fw : {"4.10", "5.00"}) {
        for (const PartCandidate& p : zanto::test::shippedParts()) {
            for (Contents c : {Contents::Blank, Contents::Random, Contents::Mirrored}) {
                const auto image = zanto::test::probeImage(std::size_t{1} << p.memSize, c, 7);
                const zanto::test::ProbeRun run = zanto::test::runProbe(p.name, fw, image);
                const auto names = zanto::test::partNames(run.result);
                bool right = names.count(p.name) == 1;
                bool wrongFamily = false;
                for (const std::string& n : names)
                    wrongFamily = wrongFamily || n.substr(0, 2) != p.name.substr(0, 2);
                if (c == Contents::Random && !foldsLikeALargerPart(p.name))
                    right = right && names.size() == 1;
                const bool ok = right && !wrongFamily && !run.written;
                if (!ok) ++missed;
                if (std::string(fw) == "5.00" && run.lineSeconds > longest5)
                    longest5 = run.lineSeconds;
                std::printf("%-8s %-8s %-4s %-7s %-6s %8.2f %s\n", p.name.c_str(),
                            zanto::test::contentsName(c), fw, ok ? "yes" : "NO",
                            run.written ? "YES" : "no", run.lineSeconds,
                            ProbeLine(run.result).c_str());
            }
        }
        const zanto::test::ProbeRun none = zanto::test::runProbe("none", fw, {});
        const bool ok = none.result.outcome == ProbeResult::Outcome::None;
        if (!ok) ++missed;
        if (std::string(fw) == "5.00" && none.lineSeconds > longest5) longest5 = none.lineSeconds;
        std::printf("%-8s %-8s %-4s %-7s %-6s %8.2f %s\n", "(empty)", "-", fw, ok ? "yes" : "NO",
                    "no", none.lineSeconds, ProbeLine(none.result).c_str());
    }
    std::printf("longest probe at firmware 5.00: %.2f s of line time (goal 3 s)\n", longest5);
    if (longest5 > 3.0) ++missed;

    // The CH341A adapter (1 ms per bulk OUT transfer): the board's answer for every chip.
    std::printf("\n%-8s %-8s %-7s %-6s %-8s %-9s %s\n", "part", "contents", "same", "wrote",
                "usb s", "transfers", "probe on the adapter");
    double longestUsb = 0;
    std::vector<std::string> chips{"none"};
    for (const PartCandidate& p : zanto::test::shippedParts())
        chips.push_back(p.name);
    for (const std::string& chip : chips) {
        for (Contents c : {Contents::Blank, Contents::Random, Contents::Mirrored}) {
            const std::size_t size = chip == "none" ? 0 : zanto::sim::makeChip(chip)->size();
            const auto image = zanto::test::probeImage(size, c, 7);
            const zanto::test::AdapterProbeRun usb = zanto::test::runAdapterProbe(chip, image);
            const zanto::test::ProbeRun board = zanto::test::runProbe(chip, "5.00", image);
            const bool same = ProbeLine(usb.result) == ProbeLine(board.result) &&
                              usb.panel == board.panel && !usb.written;
            if (!same) ++missed;
            if (usb.seconds > longestUsb) longestUsb = usb.seconds;
            std::printf(
                "%-8s %-8s %-7s %-6s %8.3f %9llu %s\n", chip.c_str(), zanto::test::contentsName(c),
                same ? "yes" : "NO", usb.written ? "YES" : "no", usb.seconds,
                static_cast<unsigned long long>(usb.transfers), ProbeLine(usb.result).c_str());
            if (chip == "none") break;
        }
    }
    std::printf("longest probe on the adapter: %.3f s\n", longestUsb);

    const double plain = blockWriteSeconds(false, false);
    const double look = blockWriteSeconds(true, false);
    const double both = blockWriteSeconds(true, true);
    const double lookShare = 100.0 * (look - plain) / plain;
    std::printf(
        "24C02 Block Write at 5.00: %.3f s; with the presence look %.3f s (+%.1f %%, goal "
        "5 %%); with the first page read back too %.3f s (+%.1f %%)\n",
        plain, look, lookShare, both, 100.0 * (both - plain) / plain);
    if (lookShare > 5.0) ++missed;
    std::printf("goals missed: %d\n", missed);
    return missed == 0 ? 0 : 1;
}
