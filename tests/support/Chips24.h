#pragma once

#include <string>
#include <vector>

#include "buffer/DeviceState.h"

namespace zanto::test {

// Geometry of the 24Cxx parts as a device definition gives it.
struct Chip24 {
    std::string name;
    int memSize;     // exponent of the byte count
    int pageSize;    // bytes
    int addrMode24;  // 1 = one word-address byte
};

inline const std::vector<Chip24>& chips24() {
    static const std::vector<Chip24> table = {
        {"24C01", 7, 8, 1},     {"24C02", 8, 8, 1},      {"24C04", 9, 16, 1},
        {"24C08", 10, 16, 1},   {"24C16", 11, 16, 1},    {"24C32", 12, 32, 2},
        {"24C64", 13, 32, 2},   {"24C128", 14, 64, 2},   {"24C256", 15, 64, 2},
        {"24C512", 16, 128, 2}, {"24C1024", 17, 256, 2},
    };
    return table;
}

inline const Chip24& chip24(const std::string& name) {
    for (const auto& c : chips24())
        if (c.name == name) return c;
    throw name;
}

// The device state as selecting the chip's definition leaves it: whole chip, blank buffer.
inline void selectDevice24(DeviceState& state, const Chip24& c) {
    state.DevFamily = kFamily24Cxx;
    state.MemSize = c.memSize;
    state.PageSize = c.pageSize;
    state.AddrMode24 = c.addrMode24;
    state.AccessSize = c.memSize;
    state.resetBuffer();
}

}  // namespace zanto::test
