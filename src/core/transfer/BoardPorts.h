#pragma once

#include <cstdint>
#include <span>

#include "link/Link.h"

namespace zanto {
class Host;
}  // namespace zanto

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
// The same for port 'a', 'b' or 'c'.
std::uint8_t readPort(Link& link, char port);

// One port read of a pin check: the pins under `mask` must be `want`, else `text` is shown.
struct PortCheck {
    char port;  // 'a', 'b' or 'c'
    std::uint8_t mask;
    std::uint8_t want;
    const char* text;  // a text that outlives the link's pending replies (a literal)
};

// The port reads after a power change, in order. The first check that fails shows its text in
// status panel 1 and ends the rest; a failed read fails its check, so after a time-out every
// later check of the same kind reports too. Nothing here sets ErrFlag: only a read that times
// out does, inside the link. While the link sends ahead the replies are matched later, with the
// same first-failure rule.
void checkPorts(Link& link, Host& host, std::span<const PortCheck> checks);

}  // namespace zanto::board
