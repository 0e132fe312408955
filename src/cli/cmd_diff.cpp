// zanto-cli diff A B: compare two image files byte for byte and print every range where they
// differ; exit 0 when equal, 1 when they differ, 2 when a file cannot be compared.
#include <cstdio>
#include <string>
#include <vector>

#include "buffer/DeviceState.h"
#include "buffer/ImageDiff.h"
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/DeviceLookup.h"
#include "cli/FileFormat.h"
#include "cli/Json.h"
#include "hexfile/IntelHex.h"
#include "i18n/Language.h"

namespace zanto::cli {

namespace {

// Without a device an image is as long as its data: a raw file's bytes, the highest address a
// HEX or S-record file stores. Up to 16 MiB, the reach of a 24-bit address.
constexpr std::int32_t kFreeImageExponent = 24;

// The image of `path`; false (its reason on stderr) when it cannot be loaded.
bool loadImage(const CliOptions& opts, const std::string& path, bool sized, DeviceState& state) {
    const ImageLoadResult r = LoadImageFile(path, state, formatFor(opts, path));
    const std::string message = i18n::CoreText(r.message);
    if (!r.loaded) {
        if (r.message == kHexOpenFailed)
            std::fprintf(stderr, "%s %s (%s)\n", message.c_str(), path.c_str(), r.osError.c_str());
        else
            std::fprintf(stderr, "%s\n", message.c_str());
        return false;
    }
    // Data left out or read from broken lines: the comparison would not be of the whole file.
    if (r.bytesBeyond != 0 || r.badLines != 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), message.c_str());
        if (r.bytesBeyond != 0) return false;
    }
    if (!sized) state.DataBuf.resize(r.extent);
    return true;
}

}  // namespace

int cmdDiff(const CliOptions& opts) {
    if (opts.args.size() != 2) throw UsageError{"diff takes two image files: diff A B"};
    DeviceState a, b;
    const bool sized = !opts.device.empty();
    if (sized) {
        // Both images in buffers of the device's size, as the window compares them.
        const DeviceTable table = loadDeviceTable(opts);
        setupDevice(opts, table, a);
        setupDevice(opts, table, b);
    } else {
        a.MemSize = b.MemSize = kFreeImageExponent;
    }
    if (!loadImage(opts, opts.args[0], sized, a) || !loadImage(opts, opts.args[1], sized, b))
        return 2;
    const std::vector<DiffRange> ranges = DiffRanges(a.DataBuf, b.DataBuf);
    if (opts.json) {
        std::string list = "[";
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            if (i != 0) list += ", ";
            JsonObject r;
            r.add("first", static_cast<std::int64_t>(ranges[i].first))
                .add("last", static_cast<std::int64_t>(ranges[i].last))
                .add("count", static_cast<std::int64_t>(ranges[i].count()));
            list += r.text();
        }
        list += "]";
        JsonObject o;
        o.add("command", "diff")
            .add("a", opts.args[0])
            .add("b", opts.args[1])
            .add("bytesA", static_cast<std::int64_t>(a.DataBuf.size()))
            .add("bytesB", static_cast<std::int64_t>(b.DataBuf.size()))
            .add("equal", ranges.empty())
            .raw("ranges", list);
        std::printf("%s\n", o.text().c_str());
    } else {
        std::string out;
        for (const DiffRange& r : ranges)
            out += DiffRangeText(r) + "\n";
        std::fputs(out.c_str(), stdout);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 2;
    return ranges.empty() ? 0 : 1;
}

}  // namespace zanto::cli
