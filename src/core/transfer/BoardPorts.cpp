/*
 * Checks pins of the board's ports and reports the first mismatch in panel 1. When the link sends
 * ahead, the reads are queued and judged in callbacks; otherwise each read is judged before the
 * next is sent.
 */
#include "transfer/BoardPorts.h"

#include <cassert>
#include <memory>

#include "app/Host.h"

namespace zanto::board {

std::uint8_t readPort(Link& link, char port) {
    switch (port) {
        case 'a':
            return readPort(link, &Link::Read_PortA, link.PortAIn);
        case 'b':
            return readPort(link, &Link::Read_PortB, link.PortBIn);
        default:
            assert(port == 'c');
            return readPort(link, &Link::Read_PortC, link.PortCIn);
    }
}

void checkPorts(Link& link, Host& host, std::span<const PortCheck> checks) {
    if (link.sendingAhead() && link.LostReplies == 0 && link.ErrFlag == 0) {
        // The callbacks may run after this function has returned, so they share ownership of the
        // flag and copy their check. They hold link and host by reference, so both must outlive
        // the pending replies.
        const auto failed = std::make_shared<bool>(false);
        for (const PortCheck& c : checks) {
            link.readPort(c.port, [&link, &host, failed, c](std::uint8_t pins) {
                if (((pins & c.mask) == c.want && link.ErrFlag == 0) || *failed) return;
                *failed = true;
                host.setPanel(1, c.text);
            });
        }
        return;
    }
    for (const PortCheck& c : checks) {
        if ((readPort(link, c.port) & c.mask) != c.want || link.ErrFlag != 0) {
            host.setPanel(1, c.text);
            return;
        }
    }
}

}  // namespace zanto::board
