#pragma once

#include <cstdint>

#include "link/Link.h"

namespace zanto::board {

// Pin use of the programmer board that both chip families share. A direction bit of 1 makes the
// pin an input.
inline constexpr std::uint8_t kSupply = 0x40;     // port B bit 6: the socket's supply
inline constexpr std::uint8_t kPortCHigh = 0x80;  // port C bit 7, held high
inline constexpr std::uint8_t kAllInputs = 0xFF;  // port A or B direction while unpowered
inline constexpr std::uint8_t kDirCIdle = 0x7F;   // port C: only bit 7 stays an output
inline constexpr std::uint8_t kDirCPowered = 0x77;

// A port read for a pin check. After a reply wait found the board silent it fails at once
// (0 into the shadow, ErrFlag set), as the read itself would after its time-out.
inline std::uint8_t readPort(Link& link, std::uint8_t (Link::*read)(), std::uint8_t& shadow) {
    if (link.LostReplies > 0) {
        link.ErrFlag = 1;
        return shadow = 0;
    }
    return (link.*read)();
}

}  // namespace zanto::board
