#pragma once

// The socket probe on the simulated CH341A adapter: a chip of a shipped part (or none) in its
// socket, as support/ProbeRig.h does it on the simulated board.

#include <cstdint>
#include <string>
#include <vector>

#include "ch341a/Ch341aProbe.h"
#include "support/AdapterRig.h"
#include "support/ProbeRig.h"

namespace zanto::test {

struct AdapterProbeRun {
    ProbeResult result;
    bool written = false;  // the chip's memory changed
    std::string panel;
    double seconds = 0;           // adapter time: USB round trips and bus time
    std::uint64_t transfers = 0;  // bulk OUT transfers
    bool open = false;            // the adapter still held after the probe
};

// Probes `chip` ("none": an empty socket) holding `image` in the adapter's socket; without
// `doPullUp` a released D7 reads low.
inline AdapterProbeRun runAdapterProbe(const std::string& chip,
                                       const std::vector<std::uint8_t>& image,
                                       sim::Chip::Protect protect = sim::Chip::Protect::Off,
                                       bool doPullUp = true,
                                       const std::vector<PartCandidate>& parts = shippedParts()) {
    AdapterRig rig(chip);
    rig.adapter.setDoPullUp(doPullUp);
    if (rig.adapter.chip() != nullptr) {
        rig.memory() = image;
        rig.adapter.chip()->setProtect(protect);
    }
    Ch341aProbe probe(rig.usb, rig.settings);
    const double start = rig.clock.now();
    AdapterProbeRun run;
    run.result = ProbeChip(probe, rig.link, rig.host, parts);
    run.seconds = rig.clock.now() - start;
    run.written = rig.adapter.chip() != nullptr && rig.memory() != image;
    run.panel = rig.panel(1);
    run.transfers = rig.usb.transfers();
    run.open = rig.usb.isOpen();
    return run;
}

}  // namespace zanto::test
