/*
 * Finds out which table entry is in the socket by trying the 24Cxx family first and the 93Cxx
 * family only if that found nothing. The table is first reduced to candidates with usable
 * geometry; a programmer object then connects, runs the family searches and is released. ErrFlag
 * is looked at after every step on the chip, because a search result alone does not show that the
 * link broke.
 */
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
        // A fresh state for each row, so nothing from the row before can end up in this candidate.
        // A row that cannot be applied is left out and its reason dropped.
        DeviceState state;
        std::string why;
        if (!ApplyDeviceRow(table, i, state, why)) continue;
        if (state.DevFamily != kFamily24Cxx && state.DevFamily != kFamily93Cxx) continue;
        // The table index goes along because skipped rows make positions in `out` differ from
        // those in the table.
        out.push_back({i, table.DevTable[static_cast<std::size_t>(i)].Name, state.DevFamily,
                       state.MemSize, state.AddrMode24, state.AddrBits93});
    }
    return out;
}

bool BoardProbe::connect() {
    // A probe reads no range, so the access-size notice has nothing to tell.
    Read_Version(m_link, m_settings, 0);
    if (m_link.ErrFlag != 0) return false;
    // Reset after the connection check, so replies lost during that check are not counted against
    // the probe.
    m_link.LostReplies = 0;
    return true;
}

FamilyProbe BoardProbe::probe24(const std::vector<PartCandidate>& parts) {
    Bus24 bus(m_link, m_host);
    bus.PowerOn_24Cxx();
    FamilyProbe found = Probe24Cxx(bus, m_link, parts);
    // The result is held until the power is off, so a search that failed also leaves the chip
    // unpowered.
    bus.PowerOff_24Cxx();
    return found;
}

FamilyProbe BoardProbe::probe93(const std::vector<PartCandidate>& parts) {
    Bus93 bus(m_link, m_host);
    bus.PowerOn_93Cxx();
    FamilyProbe found = Probe93Cxx(bus, m_link, parts);
    bus.PowerOff_93Cxx();
    return found;
}

ProbeResult ProbeChip(Link& link, Host& host, SettingsStore& settings,
                      const std::vector<PartCandidate>& parts) {
    BoardProbe board(link, host, settings);
    return ProbeChip(board, link, host, parts);
}

ProbeResult ProbeChip(ProbeProgrammer& programmer, Link& link, Host& host,
                      const std::vector<PartCandidate>& parts) {
    ProbeResult failed;
    failed.outcome = ProbeResult::Outcome::Failed;
    ProbeResult result;
    // The steps sit in a lambda so that each early return still reaches the release below, even
    // when connect() failed.
    const bool ok = [&] {
        if (!programmer.connect() || link.ErrFlag != 0) return false;
        host.setPanel(1, texts::kProbing);
        const std::vector<PartCandidate> parts24 = ProbeCandidates(parts, kFamily24Cxx);
        if (!parts24.empty()) {
            const FamilyProbe found = programmer.probe24(parts24);
            // Checked before the result is judged, or a broken link would pass for an empty socket
            // and the 93Cxx search would start.
            if (link.ErrFlag != 0) return false;
            result = ProbeOutcome(kFamily24Cxx, parts24, found);
        }
        const std::vector<PartCandidate> parts93 = ProbeCandidates(parts, kFamily93Cxx);
        // Family 0 means nothing has been identified yet. The 93Cxx outcome then replaces the
        // 24Cxx one; without 93Cxx candidates the earlier result stands.
        if (result.family == 0 && !parts93.empty()) {
            const FamilyProbe found = programmer.probe93(parts93);
            if (link.ErrFlag != 0) return false;
            result = ProbeOutcome(kFamily93Cxx, parts93, found);
        }
        return true;
    }();
    programmer.release();
    // Returns before the result text, so panel 1 keeps whatever the failing step wrote there.
    if (!ok) return failed;
    host.setPanel(1, ProbeText(result));
    return result;
}

}  // namespace zanto
