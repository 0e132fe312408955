#include <cstdio>

#include "buffer/DeviceState.h"
#include "cli/CliOptions.h"
#include "cli/PortSetup.h"
#include "cli/TerminalHost.h"
#include "link/Clock.h"
#include "link/Link.h"

namespace zanto::cli {

int cmdIdentify(const CliOptions& opts) {
    if (!opts.args.empty()) throw UsageError{"identify takes no arguments"};
    PortSetup setup(opts);
    DeviceState device;
    TerminalHost host(device, setup.settings());
    host.setShowPanel2(true);
    SteadyClock clock;
    Link link(setup.port(), clock, host);

    Read_Version(link, setup.settings());
    host.finish();
    if (link.ErrFlag != 0) {
        if (!setup.port().isOpen() && !setup.port().errorText().empty())
            std::fprintf(stderr, "zanto-cli: %s\n", setup.port().errorText().c_str());
        return 1;
    }
    std::printf("%s\n%.2f\n", link.FwIdent.c_str(), static_cast<double>(link.FwVersion));
    return 0;
}

}  // namespace zanto::cli
