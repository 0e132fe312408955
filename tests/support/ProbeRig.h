#pragma once

// The socket probe against the simulated board: the shipped device table's parts, a chip of
// one of them (or none) in the socket with blank, random or mirrored contents.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/DeviceFile.h"
#include "commands/ChipProbe.h"
#include "support/BoardRig.h"
#include "support/Images.h"

namespace zanto::test {

enum class Contents { Blank, Random, Mirrored };

inline const char* contentsName(Contents c) {
    switch (c) {
        case Contents::Blank:
            return "blank";
        case Contents::Random:
            return "random";
        default:
            return "mirrored";
    }
}

// Random bytes; mirrored: a random half repeated, as a smaller part's image written twice.
inline std::vector<std::uint8_t> probeImage(std::size_t size, Contents c, unsigned seed) {
    if (c == Contents::Blank) return std::vector<std::uint8_t>(size, 0xFF);
    if (c == Contents::Random) return randomBytes(size, seed);
    std::vector<std::uint8_t> half = randomBytes(size / 2, seed);
    std::vector<std::uint8_t> image = half;
    image.insert(image.end(), half.begin(), half.end());
    return image;
}

inline const std::vector<PartCandidate>& shippedParts() {
    static const std::vector<PartCandidate> parts =
        ProbeParts(LoadDeviceFile(ZANTO_SOURCE_DIR "/data/zanto.ini"));
    return parts;
}

// The names of a probe's result, in table order.
inline std::set<std::string> partNames(const ProbeResult& r) {
    std::set<std::string> out;
    for (const PartCandidate& p : r.parts)
        out.insert(p.name);
    return out;
}

struct ProbeRun {
    ProbeResult result;
    double lineSeconds = 0;
    bool written = false;  // the chip's memory changed
    std::string panel;
};

// Probes `chip` ("none" for an empty socket) holding `image` on a board of `firmware`; with
// `doPullUp` a released DO reads high.
inline ProbeRun runProbe(const std::string& chip, const std::string& firmware,
                         const std::vector<std::uint8_t>& image,
                         sim::Chip::Protect protect = sim::Chip::Protect::Off,
                         bool doPullUp = false) {
    SimBoardLink rig(chip, firmware);
    rig.board.faults().doPullUp = doPullUp;
    rig.board.load(image);
    rig.board.setProtect(protect);
    const std::vector<std::uint8_t> before = rig.board.image();
    const double start = rig.clock.now();
    ProbeRun run;
    run.result = ProbeChip(rig.link, rig.host, rig.settings, shippedParts());
    run.lineSeconds = rig.clock.now() - start;
    run.written = rig.board.image() != before;
    run.panel = rig.host.panelText(1);
    return run;
}

}  // namespace zanto::test
