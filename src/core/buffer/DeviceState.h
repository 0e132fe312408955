#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zanto {

// An exponent a buffer or a range can have: 0..30 (2^30 bytes at the most).
inline bool ValidExponent(std::int32_t exponent) {
    return exponent >= 0 && exponent <= 30;
}

// DevFamily values.
inline constexpr std::int32_t kFamily24Cxx = 2;  // I2C
inline constexpr std::int32_t kFamily93Cxx = 3;  // Microwire

// The PC-side image of the chip and the geometry of the selected device.
struct DeviceState {
    std::vector<std::uint8_t> DataBuf;
    std::int32_t CheckSum = 0;
    std::int32_t DevFamily = 0;   // 2 = 24Cxx (I2C), 3 = 93Cxx (Microwire)
    std::int32_t MemSize = 0;     // exponent: the chip holds 2^MemSize bytes
    std::int32_t PageSize = 0;    // bytes per page write
    std::int32_t AddrMode24 = 0;  // 1 = one word-address byte, else two
    std::int32_t AddrBits93 = 0;  // address bits after a 93Cxx opcode
    std::string DevNote;
    std::int32_t AccessSize = 0;  // exponent of the block range: size-list index + 4
    bool Updating = false;

    // One byte where the chip differed from the buffer at the last verify.
    struct VerifyMismatch {
        std::int32_t address;
        std::uint8_t buffer;
        std::uint8_t chip;
    };
    // Result of the last verify, in address order; cleared by clearVerify().
    std::vector<VerifyMismatch> VerifyMismatches;
    // The window calls it whenever the buffer changes (edit, load, read).
    void clearVerify() { VerifyMismatches.clear(); }

    // The buffer reset: 2^MemSize bytes of 0xFF, an erased EEPROM (empty for a MemSize no
    // buffer can have).
    void resetBuffer();
    // Recomputes CheckSum and returns its low 16 bits as four hex digits: "FE01".
    std::string CheckSumDigits();
    // "CheckSum:" + CheckSumDigits(), the text under the grid.
    std::string CheckSumText() { return "CheckSum:" + CheckSumDigits(); }
    // `buffer` has the size of this geometry's buffer.
    bool fitsGeometry(const std::vector<std::uint8_t>& buffer) const {
        return ValidExponent(MemSize) && buffer.size() == (std::size_t{1} << MemSize);
    }
};

}  // namespace zanto
