#include "buffer/DeviceState.h"

#include <cstdio>

namespace zanto {

void DeviceState::resetBuffer() {
    DataBuf.assign(ValidExponent(MemSize) ? std::size_t{1} << MemSize : 0, 0xFF);
}

std::string DeviceState::CheckSumDigits() {
    // A local sum: stores through the byte pointer could alias the member and block
    // vectorising. Unsigned, so that a buffer past 8 MiB (an image of zanto-cli diff) wraps
    // instead of overflowing; the digits are its low 16 bits either way.
    std::uint32_t sum = 0;
    for (std::uint8_t b : DataBuf)
        sum += b;
    CheckSum = static_cast<std::int32_t>(sum & 0x7FFFFFFFu);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(CheckSum) & 0xFFFFu);
    return digits;
}

}  // namespace zanto
