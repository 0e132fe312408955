#pragma once

#include <cstdint>

// The programmer board's command bytes as the PC sends them. The simulated board parses the
// same bytes (sim/Board.cpp); a test sends each of these to it and checks what it made of them.
namespace zanto::protocol {

// Port commands, every firmware: "m" action port [value].
inline constexpr std::uint8_t kPort = 'm';
inline constexpr std::uint8_t kPortWrite = 'w';
inline constexpr std::uint8_t kPortRead = 'r';
inline constexpr std::uint8_t kPortDir = 't';
inline constexpr std::uint8_t kPortA = 'a';
inline constexpr std::uint8_t kPortB = 'b';
inline constexpr std::uint8_t kPortC = 'c';

// The identification request, answered by 17 bytes of text.
inline constexpr std::uint8_t kIdentify = '?';

// Bus-step commands, firmware 5.0 and above.
inline constexpr std::uint8_t kBit1 = '1';        // one I2C data bit 1, no reply
inline constexpr std::uint8_t kBit0 = '2';        // one I2C data bit 0, no reply
inline constexpr std::uint8_t kGetBit = '3';      // one I2C bit in; reply 0x00 or 0x01
inline constexpr std::uint8_t kGetByte = '7';     // eight I2C bits in; reply the byte
inline constexpr std::uint8_t kGetByte93 = '8';   // eight Microwire bits in; reply the byte
inline constexpr std::uint8_t kSendByte = '9';    // + byte: eight I2C bits out; reply the byte
inline constexpr std::uint8_t kSendBits93 = '0';  // + n hi lo: n Microwire bits; reply lo

}  // namespace zanto::protocol
