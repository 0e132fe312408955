#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "transfer/ChipIdentity.h"

namespace zanto {

class Bus24;
class Link;

// The bus steps the 24Cxx probe needs, on whichever programmer holds the chip. None of them
// writes: a write control byte and its word address are always ended by a START.
class ProbeBus24 {
public:
    virtual ~ProbeBus24() = default;
    // Each control byte after a START (a repeated one after the first), then a STOP; whether
    // each was acknowledged.
    virtual std::vector<bool> selects(std::span<const std::uint8_t> controls) = 0;
    // A dummy write of the word address (one byte, or high and low), a repeated START, a
    // sequential read of `n` bytes and a STOP; empty when the chip did not acknowledge one of
    // its control bytes or the programmer failed.
    virtual std::vector<std::uint8_t> read(bool twoByte, std::uint32_t word, int n) = 0;
    // The programmer failed (ErrFlag): nothing read says anything.
    virtual bool failed() const = 0;
};

// Which of `parts` (24Cxx entries) fit the chip in the socket, told without writing, with the
// chip powered by the caller. It asks which select bytes are acknowledged (the block-select bits
// that are memory-address bits on the part, the rest being A2 A1 A0 pins tied low), then reads
// a few short runs with one-byte and with two-byte word addresses and at the addresses where a
// smaller part would fold.
FamilyProbe Probe24Cxx(ProbeBus24& bus, const std::vector<PartCandidate>& parts);
// The same on the board's bus steps.
FamilyProbe Probe24Cxx(Bus24& bus, Link& link, const std::vector<PartCandidate>& parts);

}  // namespace zanto
