#pragma once

#include <cassert>
#include <cstdint>

namespace zanto {

// The hex grid's numbering, which the window's grid, the chip commands' current cell and
// zanto-cli all use: row 0 is the header, row 1 holds address 0; column 0 is the row's address,
// columns 1..16 are its bytes and 17 is its text.
inline constexpr int kAddressColumn = 0;
inline constexpr int kByteColumns = 16;  // bytes to a row: columns 1..kByteColumns
inline constexpr int kTextColumn = kByteColumns + 1;

// A cell in that numbering.
struct GridCell {
    int row = 0;
    int col = 0;
    bool operator==(const GridCell&) const = default;
};

// The byte cell of `address` (the inverse of CellAddress for a byte cell).
constexpr GridCell AddressCell(std::int64_t address) {
    assert(address >= 0);
    return {static_cast<int>(address / kByteColumns) + 1,
            static_cast<int>(address % kByteColumns) + 1};
}

}  // namespace zanto
