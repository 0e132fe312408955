#pragma once

#include <string>

#include "app/DeviceFile.h"
#include "buffer/DeviceState.h"

namespace zanto {

// Copies row `index` into the device geometry (DevFamily, MemSize, PageSize, AddrMode24,
// AddrBits93, DevNote). Refuses a row that cannot be used (MemSize outside 4..17, a field 2..6
// that is not a number, a 24Cxx PageSize below 1, a 93Cxx AddrBits93 outside 0..24): returns
// false with a Japanese reason in `why` and leaves `state` as it was. Does not touch the buffer.
bool ApplyDeviceRow(const DeviceTable& table, int index, DeviceState& state, std::string& why);

}  // namespace zanto
