/*
 * Turns --ini, --device and --size into a device table and a DeviceState set up for one chip. A
 * command gets the table from loadDeviceTable() and passes it to setupDevice(), which finds the
 * row through findDevice() and sizes the state from it. Bad input leaves as a UsageError, whereas
 * findDevice() reports a miss with an empty optional.
 */
#include "cli/DeviceLookup.h"

#include <charconv>
#include <cstdio>

#include "app/DataFolder.h"
#include "app/Files.h"
#include "i18n/Language.h"

namespace zanto::cli {

std::string iniPathFor(const CliOptions& opts) {
    if (!opts.iniPath.empty()) return opts.iniPath;
    return DataFilePath(opts.programDir, "zanto.ini");
}

namespace {

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Rounds down: 1000 gives 9, since 512 fits and 1024 does not. Anything below 2 gives 0.
int log2Of(long bytes) {
    int n = 0;
    while ((1L << (n + 1)) <= bytes)
        ++n;
    return n;
}

}  // namespace

DeviceTable loadDeviceTable(const CliOptions& opts) {
    const std::string path = iniPathFor(opts);
    std::string why;
    int err = 0;
    // Opened only to get the reason for a failure into the message; LoadDeviceFile() is given the
    // path, not this handle.
    std::FILE* f = OpenRegularFile(path, why, err);  // a pipe or a device is refused unopened
    if (!f) throw UsageError{"cannot read the device definition file: " + path + " (" + why + ")"};
    std::fclose(f);
    DeviceTable table = LoadDeviceFile(path);
    if (const std::string note = table.ignoredNote(); !note.empty())
        std::fprintf(stderr, "zanto-cli: %s\n", i18n::CoreText(note).c_str());
    return table;
}

std::optional<int> findDevice(const DeviceTable& table, const std::string& nameOrIndex) {
    if (nameOrIndex.empty()) return std::nullopt;
    // Names go first, so an entry named "12" wins over index 12; among equal names the first row
    // wins.
    for (int i = 0; i < table.entryCount(); ++i)
        if (sameNameIgnoringCase(table.DevTable[static_cast<std::size_t>(i)].Name, nameOrIndex))
            return i;
    int index = -1;
    const char* end = nameOrIndex.data() + nameOrIndex.size();
    auto [ptr, ec] = std::from_chars(nameOrIndex.data(), end, index);
    // ptr == end rejects trailing text such as "3x", and index >= 0 rejects "-1", which from_chars
    // accepts.
    if (ec == std::errc() && ptr == end && index >= 0 && index < table.entryCount()) return index;
    return std::nullopt;
}

int setupDevice(const CliOptions& opts, const DeviceTable& table, DeviceState& state) {
    if (opts.device.empty()) throw UsageError{"--device NAME is required for this command"};
    auto index = findDevice(table, opts.device);
    if (!index) throw UsageError{"no device named " + opts.device + " in " + iniPathFor(opts)};
    std::string why;
    if (!ApplyDeviceRow(table, *index, state, why)) throw UsageError{why};
    state.resetBuffer();
    state.AccessSize = state.MemSize;
    if (opts.sizeBytes) {
        int want = log2Of(*opts.sizeBytes);
        // --size can only narrow the range: with MemSize 15, 4096 bytes give 12, while 65536 bytes
        // give 16 and leave it at 15.
        if (want < state.AccessSize) state.AccessSize = want;
    }
    return *index;
}

}  // namespace zanto::cli
