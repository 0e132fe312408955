// zanto-cli devices: the device table as the device list shows it, plus the fields it uses.
#include <cstdio>
#include <string>

#include "cli/CliOptions.h"
#include "cli/DeviceLookup.h"

namespace zanto::cli {

namespace {

// The file is outside input: control characters would reach the terminal as escape sequences
// or break the tab-separated columns, so they are shown as U+FFFD.
std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            out.append("\xEF\xBF\xBD");
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

int cmdDevices(const CliOptions& opts) {
    if (!opts.args.empty()) throw UsageError{"devices takes no arguments: " + opts.args.front()};
    const DeviceTable table = loadDeviceTable(opts);
    std::string out = printable(table.IniVersion) + "\n";
    const auto lines = table.listLines();
    for (int i = 0; i < table.entryCount(); ++i) {
        const DevRow& row = table.DevTable[static_cast<std::size_t>(i)];
        out += std::to_string(i) + "\t" + printable(lines[static_cast<std::size_t>(i)]);
        for (std::size_t f = 2; f <= 12; ++f)
            out += "\t" + printable(row[f]);
        out += "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::ferror(stdout) ? 1 : 0;
}

}  // namespace zanto::cli
