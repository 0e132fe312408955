#include "buffer/DeviceState.h"

#include <cstdio>

namespace zanto {

void DeviceState::resetBuffer() {
    DataBuf.assign(ValidExponent(MemSize) ? std::size_t{1} << MemSize : 0, 0xFF);
}

std::string DeviceState::CheckSumDigits() {
    // A local sum: stores through the byte pointer could alias the member and block
    // vectorising.
    std::int32_t sum = 0;
    for (std::uint8_t b : DataBuf)
        sum += b;
    CheckSum = sum;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(CheckSum) & 0xFFFFu);
    return digits;
}

}  // namespace zanto
