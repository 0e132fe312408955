#pragma once

#include <optional>
#include <string>

#include "app/DeviceFile.h"
#include "buffer/DeviceGeometry.h"
#include "cli/CliOptions.h"

namespace zanto::cli {

// Loads the device definition file of `opts` (--ini, else zanto.ini beside the program).
// Throws UsageError when the file cannot be read.
DeviceTable loadDeviceTable(const CliOptions& opts);

// The entry named `nameOrIndex`: field 0 compared without regard to ASCII case, else a decimal
// index 0..entryCount-1. Empty when there is no such entry.
std::optional<int> findDevice(const DeviceTable& table, const std::string& nameOrIndex);

// Selects the device of --device the way the device list does: geometry from its row, a fresh
// buffer of 2^MemSize bytes of 0xFF, and AccessSize from --size (log2 of the bytes, at most
// MemSize), default the whole chip. Returns the entry index. Throws UsageError when --device is
// missing, names no entry, or the entry cannot be used (the reason is in the message).
int setupDevice(const CliOptions& opts, const DeviceTable& table, DeviceState& state);

}  // namespace zanto::cli
