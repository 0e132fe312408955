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
ProbeResult ProbeChip(Link& link, Host& host, SettingsStore& settings,
                      const std::vector<PartCandidate>& parts);

}  // namespace zanto
