#pragma once

#include <cstdint>

namespace zanto::op93 {

// The start bit and opcode of a 93Cxx instruction as one 3-bit field, as the chip sees them:
// READ 1 10, WRITE 1 01, and the mode instructions 1 00, whose next two bits say which one
// (EWEN 11, ERAL 10; zeros for the rest of the address).
inline constexpr std::uint8_t kReadOp = 0x06;
inline constexpr std::uint8_t kWriteOp = 0x05;
inline constexpr std::uint8_t kModeOp = 0x04;
inline constexpr std::uint8_t kEwenMark = 0x03;
inline constexpr std::uint8_t kEralMark = 0x02;

}  // namespace zanto::op93
