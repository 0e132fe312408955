#pragma once

#include <vector>

#include "transfer/ChipIdentity.h"

namespace zanto {

class Bus93;
class Link;

// Which of `parts` (93Cxx entries) fit the chip in the socket, told without writing, with the
// chip powered by the caller. Only READ instructions are sent, with each address length the
// parts use and at a few addresses. A part takes an address of its own length; a longer one it
// cuts short and shifts its data out early, a shorter one it completes with the zeros clocked
// while reading and then puts its dummy 0 on DO. How the reads line up, and where they fold,
// tells the address width and the size. DO has no known pull-up: a released DO says nothing,
// so a chip shows itself by its ready status (1 when CS rises) and its dummy 0.
FamilyProbe Probe93Cxx(Bus93& bus, Link& link, const std::vector<PartCandidate>& parts);

}  // namespace zanto
