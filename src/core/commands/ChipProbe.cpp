#include "commands/ChipProbe.h"

#include <string>

#include "app/Host.h"
#include "buffer/DeviceGeometry.h"
#include "buffer/DeviceState.h"
#include "i2c/Bus24.h"
#include "i2c/Probe24.h"
#include "link/Link.h"
#include "microwire/Bus93.h"
#include "microwire/Probe93.h"

namespace zanto {

std::vector<PartCandidate> ProbeParts(const DeviceTable& table) {
    std::vector<PartCandidate> out;
    for (int i = 0; i < table.entryCount(); ++i) {
        DeviceState state;
        std::string why;
        if (!ApplyDeviceRow(table, i, state, why)) continue;
        if (state.DevFamily != kFamily24Cxx && state.DevFamily != kFamily93Cxx) continue;
        out.push_back({i, table.DevTable[static_cast<std::size_t>(i)].Name, state.DevFamily,
                       state.MemSize, state.AddrMode24, state.AddrBits93});
    }
    return out;
}

ProbeResult ProbeChip(Link& link, Host& host, SettingsStore& settings,
                      const std::vector<PartCandidate>& parts) {
    ProbeResult failed;
    failed.outcome = ProbeResult::Outcome::Failed;
    Read_Version(link, settings);
    if (link.ErrFlag != 0) return failed;
    link.LostReplies = 0;
    host.setPanel(1, texts::kProbing);

    ProbeResult result;
    const std::vector<PartCandidate> parts24 = ProbeCandidates(parts, kFamily24Cxx);
    if (!parts24.empty()) {
        Bus24 bus(link, host);
        bus.PowerOn_24Cxx();
        const FamilyProbe found = Probe24Cxx(bus, link, parts24);
        bus.PowerOff_24Cxx();
        if (link.ErrFlag != 0) return failed;
        result = ProbeOutcome(kFamily24Cxx, parts24, found);
    }
    const std::vector<PartCandidate> parts93 = ProbeCandidates(parts, kFamily93Cxx);
    if (result.family == 0 && !parts93.empty()) {
        Bus93 bus(link, host);
        bus.PowerOn_93Cxx();
        const FamilyProbe found = Probe93Cxx(bus, link, parts93);
        bus.PowerOff_93Cxx();
        if (link.ErrFlag != 0) return failed;
        result = ProbeOutcome(kFamily93Cxx, parts93, found);
    }
    host.setPanel(1, ProbeText(result));
    return result;
}

}  // namespace zanto
