// zanto-cli devices: the device table as the device list shows it, plus the fields it uses.
#include <cstdio>
#include <span>
#include <string>

#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/DeviceLookup.h"
#include "cli/Json.h"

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

// The columns after index and list line: fields 2..12 by their names.
constexpr std::span<const DeviceField> kColumns = std::span(kDeviceFields).subspan(2);

std::string tableText(const DeviceTable& table) {
    std::string out = printable(table.IniVersion) + "\nindex\tdevice";
    for (const auto& column : kColumns)
        out += std::string("\t") + column.name;
    out += "\n";
    const auto lines = table.listLines();
    for (int i = 0; i < table.entryCount(); ++i) {
        const DeviceEntry& entry = table.DevTable[static_cast<std::size_t>(i)];
        out += std::to_string(i) + "\t" + printable(lines[static_cast<std::size_t>(i)]);
        for (const auto& column : kColumns) {
            out += '\t';
            out += printable(entry.*column.text);
        }
        out += "\n";
    }
    return out;
}

// {"version": ..., "devices": [{"index": 0, "name": field 0, "device": list line, "DevFamily":
// field 2, ...}]}; the fields are the file's text as it stands.
std::string tableJson(const DeviceTable& table) {
    const auto lines = table.listLines();
    std::string devices;
    for (int i = 0; i < table.entryCount(); ++i) {
        const DeviceEntry& entry = table.DevTable[static_cast<std::size_t>(i)];
        JsonObject o;
        o.add("index", std::int64_t{i})
            .add("name", entry.Name)
            .add("device", lines[static_cast<std::size_t>(i)]);
        for (const auto& column : kColumns)
            o.add(column.name, entry.*column.text);
        devices += (i == 0 ? "" : ", ") + o.text();
    }
    return "{\"version\": " + jsonString(table.IniVersion) + ", \"devices\": [" + devices + "]}\n";
}

}  // namespace

int cmdDevices(const CliOptions& opts) {
    if (!opts.args.empty()) throw UsageError{"devices takes no arguments: " + opts.args.front()};
    const DeviceTable table = loadDeviceTable(opts);
    const std::string out = opts.json ? tableJson(table) : tableText(table);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace zanto::cli
