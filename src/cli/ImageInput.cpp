/*
 * Loads an image file into the device state and decides whether the command may go on with it.
 * LoadInputImage() prints the loader's report and its own warnings to stderr, then returns false
 * for a failed load or a refused image. FileReasonLine() adds the system's reason only where the
 * report lacks it.
 */
#include "cli/ImageInput.h"

#include <cstdio>

#include "app/TextHelpers.h"
#include "cli/FileFormat.h"
#include "hexfile/BinImage.h"
#include "i18n/Language.h"

namespace zanto::cli {

std::string FileReasonLine(const std::string& shown, const std::string& path,
                           const std::string& osError) {
    if (osError.empty() || shown.find(osError) != std::string::npos) return {};
    return "zanto-cli: " + path + ": " + osError;
}

bool LoadInputImage(const CliOptions& opts, const std::string& path, DeviceState& state,
                    bool forWriting) {
    const ImageLoadResult loaded = LoadImageFile(path, state, formatFor(opts, path));
    // Malformed records stop a command only when it writes and --force is absent; otherwise they
    // end in the warning at the bottom.
    const bool refused = forWriting && loaded.badLines != 0 && !opts.force;
    const std::string report = i18n::CoreText(loaded.message);
    // --quiet drops the report only for a load that is accepted; the warnings below are printed
    // regardless of it.
    if (!opts.quiet || !loaded.loaded || refused) std::fprintf(stderr, "%s\n", report.c_str());
    if (!loaded.loaded) {
        const std::string reason = FileReasonLine(report, path, loaded.osError);
        if (!reason.empty()) std::fprintf(stderr, "%s\n", reason.c_str());
        return false;
    }
    // Bytes past the device's end are a warning, not a failure: the return value does not depend
    // on them.
    if (loaded.bytesBeyond != 0) {
        const bool one = loaded.bytesBeyond == 1;
        std::fprintf(stderr, "zanto-cli: %s beyond the device and %s skipped\n",
                     EnglishCount(static_cast<std::int64_t>(loaded.bytesBeyond), "byte")
                         .append(one ? " lies" : " lie")
                         .c_str(),
                     one ? "was" : "were");
    }
    if (refused) {
        // A script must not take a damaged image for a whole one: the chip would get zeros
        // where the digits were bad.
        std::fprintf(stderr,
                     "zanto-cli: %s is damaged (malformed records: %zu, the first in line %zu); "
                     "nothing was written (--force writes it as loaded)\n",
                     path.c_str(), loaded.badLines, loaded.firstBadLine);
        return false;
    }
    if (loaded.badLines != 0)
        std::fprintf(stderr, "zanto-cli: %zu malformed records, the first in line %zu\n",
                     loaded.badLines, loaded.firstBadLine);
    return true;
}

}  // namespace zanto::cli
