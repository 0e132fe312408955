#pragma once

#include <vector>

#include "transfer/ChipIdentity.h"

namespace zanto {

class Bus24;
class Link;

// Which of `parts` (24Cxx entries) fit the chip in the socket, told without writing, with the
// chip powered by the caller. It asks which select bytes are acknowledged (the block-select bits
// that are memory-address bits on the part, the rest being A2 A1 A0 pins tied low), then reads
// a few short runs with one-byte and with two-byte word addresses and at the addresses where a
// smaller part would fold. Only write control bytes with their word address are sent, each ended
// by a START: nothing is written.
FamilyProbe Probe24Cxx(Bus24& bus, Link& link, const std::vector<PartCandidate>& parts);

}  // namespace zanto
