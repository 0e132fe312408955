#pragma once

#include <memory>

#include "buffer/DeviceState.h"
#include "cli/AdapterAccess.h"
#include "cli/CliOptions.h"
#include "cli/PortSetup.h"
#include "cli/Runner.h"
#include "cli/TerminalHost.h"
#include "commands/ChipCommands.h"
#include "i2c/Access24.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "microwire/Access93.h"

namespace zanto::cli {

// The chip commands of one port and everything under them, built in the order the parts depend
// on each other: the port from --port (a board, or a USB adapter when it names one), the
// terminal Host, the link and both families' accesses.
struct ChipStack {
    ChipStack(const CliOptions& opts, const PortContext& ctx, const DeviceState& initial)
        : state(initial), setup(opts) {
        if (opts.fast) link.setFastMode(true, opts.fastWindow);
        commands.setCheckChip(opts.checkChip);
        host.setPrefix(ctx.prefix);
        host.setPortPath(setup.path());
        host.setQuiet(opts.quiet);
        if (ctx.several) host.setTerminal(false);  // one line per port cannot be redrawn
    }

    // The access of the device's family (DevFamily 2 or 3).
    ChipAccess& familyAccess() {
        return *(state.DevFamily == kFamily24Cxx ? i2cAccess(usb, i2c)
                                                 : microwireAccess(usb, microwire));
    }

    DeviceState state;
    PortSetup setup;
    TerminalHost host{state, setup.settings()};
    SteadyClock clock;
    Link link{setup.port(), clock, host};
    Access24 i2c{link, state, host, setup.settings()};
    Access93 microwire{link, state, host, setup.settings()};
    // A USB adapter in place of the board when --port names one.
    std::unique_ptr<AdapterAccess> usb = adapterFor(setup, link, state, host);
    ChipCommands commands{link, state, host, i2cAccess(usb, i2c), microwireAccess(usb, microwire)};
};

}  // namespace zanto::cli
