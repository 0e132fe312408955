#pragma once

// The chip commands on the CH341A back end, over the simulated adapter in process: the adapter
// with the chip in its socket on a simulated USB bus, device geometry, main window, link and
// commands. The clock is the adapter's: USB round trips and bus time.

#include <memory>
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "ch341a/Ch341a.h"
#include "ch341a/Ch341aAccess.h"
#include "commands/ChipCommands.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "sim/Ch341aSim.h"
#include "support/Chips24.h"
#include "support/Chips93.h"
#include "support/FakePort.h"
#include "support/RecordingHost.h"

namespace zanto::test {

// Seconds of adapter time; a sleep lets the adapter's time run on.
class AdapterClock : public Clock {
public:
    explicit AdapterClock(sim::Ch341aSim& adapter) : m_adapter(adapter) {}
    double now() override { return 100.0 + m_adapter.now(); }
    void sleepMs(int ms) override { m_adapter.advance(ms / 1000.0); }

private:
    sim::Ch341aSim& m_adapter;
};

// One adapter with `chip` ("24…" or "93…"; "none" an empty socket) plugged into its own bus,
// the `device` (default: the chip's own; 24C02 for "none") selected as its definition would.
struct AdapterRig {
    explicit AdapterRig(const std::string& chip, std::string device = {}) {
        adapter.insert(sim::makeChip(chip));
        bus.plug(adapter);
        if (device.empty()) device = chip == "none" ? "24C02" : chip;
        if (device.rfind("93", 0) == 0) {
            selectDevice93(state, device);
        } else {
            selectDevice24(state, chip24(device));
        }
        commands.setVerifyAfterWrite(false);
    }
    AdapterRig(const AdapterRig&) = delete;
    AdapterRig& operator=(const AdapterRig&) = delete;

    std::vector<std::uint8_t>& memory() { return adapter.chip()->memory(); }
    std::size_t size() const { return state.DataBuf.size(); }
    // The panel texts as the window would show them.
    const std::string& panel(int n) { return host.panels[n]; }

    sim::Ch341aSim adapter;
    sim::Ch341aSimBus bus;
    AdapterClock clock{adapter};
    DeviceState state;
    MemorySettings settings;
    RecordingHost host{state, settings};
    FakePort port;
    Link link{port, clock, host};
    Ch341aPort usb{bus, link};
    Ch341a24 i2c{usb, state, host, settings};
    Ch341a93 microwire{usb, state, host, settings};
    ChipCommands commands{link, state, host, &i2c, &microwire};
};

}  // namespace zanto::test
