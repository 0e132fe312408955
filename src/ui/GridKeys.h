#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/GridColumns.h"

namespace zanto {

// GridCell (row 1 holds address 0, columns 1..16 the bytes of the row, 17 its text) is in
// buffer/GridColumns.h.

// The keyboard's moves of the current cell.
enum class GridMove {
    Left,      // previous byte; from a row's first byte to the last byte of the row above
    Right,     // next byte; from a row's last byte to the first byte of the row below
    Up,        // same column, one row up
    Down,      // same column, one row down
    PageUp,    // same column, a page of rows up
    PageDown,  // same column, a page of rows down
    Home,      // first byte of the row
    End,       // last byte of the row
    First,     // address 0
    Last,      // the buffer's last byte
};

// Where `move` takes the current cell in a grid of `rows` data rows, `pageRows` rows to a page.
// Moves stay on the byte cells: a cell in the text column moves as the row's last byte does
// (a click there selects that byte too), and a move past the first or last cell stops there.
// With no rows there is no cell to go to: the result is row 0, column 0.
GridCell moveCell(GridCell from, GridMove move, int rows, int pageRows);

// Bytes as the clipboard carries them: two upper-case digits each, one blank between.
std::string hexBytesText(std::span<const std::uint8_t> bytes);

// Reads hex text from the clipboard: bytes separated by blanks, tabs, line ends or commas, each
// as one or two digits with an optional "0x"; a run of digits without "0x" and of even length
// ("5A00FF") is read two digits to a byte. Anything else (or no byte at all) gives no result.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text);

// An address typed into the go-to box: hexadecimal, with or without "0x", blanks around it
// allowed. No result for anything else or for a number too large to be any address.
std::optional<std::int64_t> parseHexAddress(std::string_view text);

}  // namespace zanto
