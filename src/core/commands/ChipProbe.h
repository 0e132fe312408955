#pragma once

#include <vector>

#include "app/DeviceFile.h"
#include "transfer/ChipIdentity.h"

namespace zanto {

class Host;
class Link;
class SettingsStore;

// The parts of the device table a probe looks for: 24Cxx and 93Cxx entries whose geometry can
// be used, in table order.
std::vector<PartCandidate> ProbeParts(const DeviceTable& table);

// Tells which entry of the device table is in the socket, without writing anything: the
// connection check, then the 24Cxx probe and, when no 24Cxx answered, the 93Cxx probe, each
// with the chip powered only for it. Panel 1 says the result (ProbeText); a failed connection
// check or link gives Failed with ErrFlag 1 and its own texts.
ProbeResult ProbeChip(ProbeProgrammer& programmer, Link& link, Host& host,
                      const std::vector<PartCandidate>& parts);
// The same on the programmer board behind `link`.
ProbeResult ProbeChip(Link& link, Host& host, SettingsStore& settings,
                      const std::vector<PartCandidate>& parts);

// The programmer board as a probe's programmer: Read_Version, and each family powered on its
// ports.
class BoardProbe final : public ProbeProgrammer {
public:
    BoardProbe(Link& link, Host& host, SettingsStore& settings)
        : m_link(link), m_host(host), m_settings(settings) {}

    bool connect() override;
    FamilyProbe probe24(const std::vector<PartCandidate>& parts) override;
    FamilyProbe probe93(const std::vector<PartCandidate>& parts) override;

private:
    Link& m_link;
    Host& m_host;
    SettingsStore& m_settings;
};

}  // namespace zanto
