#pragma once

#include <vector>

#include "ch341a/Ch341a.h"
#include "transfer/ChipIdentity.h"

namespace zanto {

class SettingsStore;

// The CH341A adapter as a probe's programmer: the connection check opens it, the 24Cxx probe
// runs on the I2C stream (every acknowledge in status form), the 93Cxx probe on the UIO stream,
// and the adapter is let go at the end. Each bus step the probes ask for is one exchange.
class Ch341aProbe final : public ProbeProgrammer {
public:
    Ch341aProbe(Ch341aPort& port, const SettingsStore& settings)
        : m_port(port), m_settings(settings) {}

    bool connect() override { return m_port.connect(m_settings); }
    FamilyProbe probe24(const std::vector<PartCandidate>& parts) override;
    FamilyProbe probe93(const std::vector<PartCandidate>& parts) override;
    void release() override { m_port.close(); }

private:
    Ch341aPort& m_port;
    const SettingsStore& m_settings;
};

}  // namespace zanto
