#pragma once

#include <cstdint>
#include <vector>

#include "transfer/ChipIdentity.h"

namespace zanto {

class Bus93;
class Link;

// One READ instruction of the 93Cxx probe and what DO showed.
struct ProbeRead93 {
    int length = 0;  // address bits sent
    std::uint32_t address = 0;
    bool ready = false;     // DO as CS rose (a chip shows its ready status)
    std::vector<int> bits;  // DO right after the last address bit, then each bit clocked out
};

// The bus steps the 93Cxx probe needs, on whichever programmer holds the chip: READ alone.
class ProbeBus93 {
public:
    virtual ~ProbeBus93() = default;
    // CS high and DO looked at, the start bit and READ opcode, `length` address bits of
    // `address`, DO looked at, `bits` bits clocked out (DI low), CS low.
    virtual ProbeRead93 read(int length, std::uint32_t address, int bits) = 0;
    // The programmer failed (ErrFlag): nothing read says anything.
    virtual bool failed() const = 0;
};

// Which of `parts` (93Cxx entries) fit the chip in the socket, told without writing, with the
// chip powered by the caller. Only READ instructions are sent, with each address length the
// parts use and at a few addresses. A part takes an address of its own length; a longer one it
// cuts short and shifts its data out early, a shorter one it completes with the zeros clocked
// while reading and then puts its dummy 0 on DO. How the reads line up, and where they fold,
// tells the address width and the size. DO has no known pull-up: a released DO says nothing,
// so a chip shows itself by its ready status (1 when CS rises) and its dummy 0.
FamilyProbe Probe93Cxx(ProbeBus93& bus, const std::vector<PartCandidate>& parts);
// The same on the board's bus steps.
FamilyProbe Probe93Cxx(Bus93& bus, Link& link, const std::vector<PartCandidate>& parts);

}  // namespace zanto
