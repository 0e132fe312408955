// zanto-cli probe: which device of the device table is in the socket, told without writing.
#include <memory>
#include <optional>
#include <string>

#include "buffer/DeviceState.h"
#include "ch341a/Ch341aProbe.h"
#include "cli/AdapterAccess.h"
#include "cli/Commands.h"
#include "cli/DeviceLookup.h"
#include "cli/PortSetup.h"
#include "cli/Runner.h"
#include "cli/TerminalHost.h"
#include "commands/ChipProbe.h"
#include "link/Clock.h"
#include "link/Link.h"

namespace zanto::cli {

// Turns the device table into a list of candidate parts once, then has ProbeChip test the socket
// on each port against it. The list is const and captured by reference, so the ports share it,
// while each run of the lambda builds its own link, host and programmer. Found and Ambiguous end
// with status 0, every other outcome with 1.
int cmdProbe(const CliOptions& opts) {
    if (!opts.args.empty()) throw UsageError{"probe takes no arguments"};
    const std::vector<PartCandidate> parts = ProbeParts(loadDeviceTable(opts));
    return runOnPorts(
        opts, "probe", [&](const CliOptions& o, const PortContext& ctx, PortResult& r) {
            PortSetup setup(o);
            DeviceState device;
            TerminalHost host(device, setup.settings());
            host.setPrefix(ctx.prefix);
            host.setQuiet(o.quiet);
            SteadyClock clock;
            Link link(setup.port(), clock, host);
            // A USB adapter in place of the board when --port names one.
            const std::unique_ptr<AdapterAccess> usb = adapterFor(setup, link, device, host);
            BoardProbe board(link, host, setup.settings());
            // Filled only when there is an adapter port to build it on. It is declared out here,
            // not inside the if, because the reference below may point into it until ProbeChip
            // returns.
            std::optional<Ch341aProbe> adapter;
            if (usb) adapter.emplace(usb->port, setup.settings());
            // The two probe classes are separate types, so one arm is cast to the base they share;
            // the conditional then yields a reference to whichever object is in use.
            ProbeProgrammer& programmer = adapter ? static_cast<ProbeProgrammer&>(*adapter) : board;

            const ProbeResult result = ProbeChip(programmer, link, host, parts);
            host.finish();
            const bool answered = result.outcome == ProbeResult::Outcome::Found ||
                                  result.outcome == ProbeResult::Outcome::Ambiguous;
            // Failed leaves with no result line. A probe that ran but matched nothing goes on
            // instead, so it still reports "none" before it gets status 1.
            if (result.outcome == ProbeResult::Outcome::Failed) {
                host.showHeldLines();
                if (!setup.port().isOpen() && !setup.port().errorText().empty())
                    host.error("zanto-cli: " + setup.port().errorText());
                r.status = 1;
                return;
            }
            if (!answered) host.showHeldLines();
            r.lines = {ProbeLine(result)};
            const char* outcome = result.outcome == ProbeResult::Outcome::Found       ? "found"
                                  : result.outcome == ProbeResult::Outcome::Ambiguous ? "ambiguous"
                                                                                      : "none";
            std::string candidates = "[";
            for (const PartCandidate& p : result.parts) {
                // A size of 1 means only the opening bracket is there, so the comma starts with
                // the second name: no parts give [], two give ["A", "B"].
                if (candidates.size() > 1) candidates += ", ";
                candidates += jsonString(p.name);
            }
            r.extra.add("result", outcome).raw("candidates", candidates + "]");
            // Only Found settles on one device, and front() relies on it carrying at least one
            // part; Ambiguous leaves the device unset and lists its candidates.
            if (result.outcome == ProbeResult::Outcome::Found) r.device = result.parts.front().name;
            r.status = answered ? 0 : 1;
        });
}

}  // namespace zanto::cli
