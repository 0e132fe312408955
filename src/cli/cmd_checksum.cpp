// zanto-cli checksum: load an image file (Intel HEX or raw) into a buffer of the device's size and
// print the checksum the main window would show under the grid; the load's result goes to stderr.
#include <cstdio>
#include <string>

#include "buffer/DeviceState.h"
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/DeviceLookup.h"
#include "cli/FileFormat.h"
#include "cli/Json.h"
#include "hexfile/IntelHex.h"
#include "i18n/Language.h"

namespace zanto::cli {

int cmdChecksum(const CliOptions& opts) {
    if (opts.args.size() != 1)
        throw UsageError{opts.args.empty() ? "checksum needs the file to load: checksum IN.hex"
                                           : "checksum takes one file: " + opts.args[1]};
    const DeviceTable table = loadDeviceTable(opts);
    DeviceState state;
    const int index = setupDevice(opts, table, state);

    if (!opts.quiet) std::fprintf(stderr, "%s\n", i18n::CoreText(std::string(kHexLoading)).c_str());
    const ImageLoadResult r =
        LoadImageFile(opts.args.front(), state, formatFor(opts, opts.args.front()));
    const std::string message = i18n::CoreText(r.message);
    if (!r.loaded) {
        // Only the plain open failure lacks the file's name and reason.
        if (r.message == kHexOpenFailed)
            std::fprintf(stderr, "%s %s (%s)\n", message.c_str(), opts.args.front().c_str(),
                         r.osError.c_str());
        else
            std::fprintf(stderr, "%s\n", message.c_str());
        return 1;
    }
    // A load that skipped bytes says so whether quiet or not.
    if (!opts.quiet || r.bytesBeyond != 0 || r.badLines != 0)
        std::fprintf(stderr, "%s\n", message.c_str());
    if (opts.json) {
        JsonObject o;
        o.add("command", "checksum")
            .add("device", table.DevTable[static_cast<std::size_t>(index)].Name)
            .add("file", opts.args.front())
            .add("bytes", static_cast<std::int64_t>(state.DataBuf.size()))
            .add("checksum", state.CheckSumDigits());
        std::printf("%s\n", o.text().c_str());
    } else {
        std::printf("%s\n", r.checkSumText.c_str());
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace zanto::cli
