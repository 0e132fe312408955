// zanto-cli identify: the connection check, on one port or several.
#include <cstdio>

#include "buffer/DeviceState.h"
#include "ch341a/Ch341a.h"
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/PortSetup.h"
#include "cli/Runner.h"
#include "cli/TerminalHost.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "usb/LibUsbBus.h"

namespace zanto::cli {

// Hands runOnPorts a lambda that checks one port and fills its PortResult. PortSetup decides the
// path: a non-empty adapter name opens a CH341A through libusb, otherwise Read_Version asks the
// board over the link. Either path ends with status 0 and the identification, or with the held
// lines shown and status 1.
int cmdIdentify(const CliOptions& opts) {
    if (!opts.args.empty()) throw UsageError{"identify takes no arguments"};
    return runOnPorts(
        opts, "identify", [](const CliOptions& o, const PortContext& ctx, PortResult& r) {
            PortSetup setup(o);
            DeviceState device;
            TerminalHost host(device, setup.settings());
            host.setPrefix(ctx.prefix);
            host.setPortPath(setup.path());
            host.setQuiet(o.quiet);
            host.setShowPanel2(true);
            SteadyClock clock;
            Link link(setup.port(), clock, host);

            if (!setup.adapter().empty()) {
                // A USB adapter has no firmware to identify: the check opens it.
                LibUsbBus bus;
                Ch341aPort adapter(bus, link);
                adapter.setPortName(setup.adapter());
                const bool ok = adapter.connect(setup.settings());
                // Closed on both outcomes, as opening it was the whole check; openedPort() is
                // still read after this for the result.
                adapter.close();
                host.finish();
                if (!ok) {
                    host.showHeldLines();
                    r.status = 1;
                    return;
                }
                r.lines = {"CH341A", adapter.openedPort()};
                r.extra.add("ident", std::string("CH341A")).add("adapter", adapter.openedPort());
                r.status = 0;
                return;
            }
            Read_Version(link, setup.settings());
            host.finish();
            // Failure is read from the link's ErrFlag, so FwIdent and FwVersion below are used
            // only when it is 0.
            if (link.ErrFlag != 0) {
                host.showHeldLines();
                // The port's own error text is added only when the port is not open; a port that
                // opened but failed the check shows just the held lines.
                if (!setup.port().isOpen() && !setup.port().errorText().empty())
                    host.error("zanto-cli: " + setup.port().errorText());
                r.status = 1;
                return;
            }
            char version[32];
            // A FwVersion of 5 becomes the text 5.00, which raw() puts in as it stands, keeping
            // both decimals.
            std::snprintf(version, sizeof version, "%.2f", static_cast<double>(link.FwVersion));
            // The identification as the board gave it ("MOXTEL Ver 5.00"); the version as a
            // number only in --json.
            r.lines = {link.FwIdent};
            r.extra.add("ident", link.FwIdent).raw("version", version);
            r.status = 0;
        });
}

}  // namespace zanto::cli
