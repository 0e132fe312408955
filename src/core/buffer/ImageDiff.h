#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zanto {

// A run of consecutive addresses where two images differ, `first` to `last` inclusive.
struct DiffRange {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t count() const { return last - first + 1; }
    bool operator==(const DiffRange&) const = default;
};

// The runs where `a` and `b` differ, in address order. Of images of different length the part
// past the shorter end is one more range (it exists in one image only).
std::vector<DiffRange> DiffRanges(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// An address as the grid's address column shows it: "0x" and six upper-case digits (more when
// the address needs them).
std::string AddressText(std::size_t address);

// A range as one line of a difference list: "0xFIRST-0xLAST COUNT", a single byte as "0xADDR".
std::string DiffRangeText(const DiffRange& range);

}  // namespace zanto
