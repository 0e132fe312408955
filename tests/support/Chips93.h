#pragma once

#include <string>

#include "buffer/DeviceState.h"

namespace zanto::test {

// Geometry of the 93Cxx parts (8-bit organisation) as a device definition gives it.
struct ChipGeometry {
    const char* name;
    int memSize;   // exponent of the byte count
    int addrBits;  // address bits of an instruction
};

inline constexpr ChipGeometry kChips93[] = {
    {"93C46", 7, 7}, {"93C56", 8, 9}, {"93C66", 9, 9}, {"93C76", 10, 11}, {"93C86", 11, 11},
};

// An unknown name ("none": an empty socket) gets the 93C46 geometry.
inline ChipGeometry geometryOf(const std::string& name) {
    for (const auto& g : kChips93) {
        if (name == g.name) return g;
    }
    return {"none", 7, 7};
}

// The device state as selecting the chip's definition leaves it: whole chip, blank buffer.
inline void selectDevice93(DeviceState& state, const std::string& chip) {
    const ChipGeometry g = geometryOf(chip);
    state.DevFamily = kFamily93Cxx;
    state.MemSize = g.memSize;
    state.AddrBits93 = g.addrBits;
    state.AccessSize = g.memSize;
    state.resetBuffer();
}

}  // namespace zanto::test
