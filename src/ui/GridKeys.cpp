/*
 * Works out keyboard moves in the hex grid and converts hex text to and from bytes and addresses.
 * The functions keep no state: the caller passes in the cell, the grid's size or the text and
 * applies the result itself. Text that cannot be read comes back as an empty optional, so a caller
 * can refuse it before changing anything.
 */
#include "ui/GridKeys.h"

#include <algorithm>

#include "buffer/ByteSearch.h"

namespace zanto {

GridCell moveCell(GridCell from, GridMove move, int rows, int pageRows) {
    if (rows < 1) return {};
    // Clamping first lets the switch assume a byte cell: column 17 becomes 16, so Left from the
    // text column lands on 15.
    int row = std::clamp(from.row, 1, rows);
    int col = std::clamp(from.col, 1, kByteColumns);
    // A page of zero or negative height would leave Page Up and Page Down stuck or reversed, so it
    // counts as one row.
    const int page = std::max(1, pageRows);
    switch (move) {
        case GridMove::Left:
            if (col > 1) {
                --col;
            } else if (row > 1) {
                --row;
                col = kByteColumns;
            }
            break;
        case GridMove::Right:
            if (col < kByteColumns) {
                ++col;
            } else if (row < rows) {
                ++row;
                col = 1;
            }
            break;
        case GridMove::Up:
            row = std::max(1, row - 1);
            break;
        case GridMove::Down:
            row = std::min(rows, row + 1);
            break;
        case GridMove::PageUp:
            row = std::max(1, row - page);
            break;
        case GridMove::PageDown:
            row = std::min(rows, row + page);
            break;
        case GridMove::Home:
            col = 1;
            break;
        case GridMove::End:
            col = kByteColumns;
            break;
        case GridMove::First:
            row = 1;
            col = 1;
            break;
        case GridMove::Last:
            row = rows;
            col = kByteColumns;
            break;
    }
    return {row, col};
}

std::string hexBytesText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text) {
    const auto pattern = ParseHexPattern(text, false);
    if (!pattern) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pattern->elements.size());
    for (const auto& e : pattern->elements)
        bytes.push_back(e.value);
    return bytes;
}

std::optional<std::int64_t> parseHexAddress(std::string_view text) {
    while (!text.empty() && IsByteSeparator(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsByteSeparator(text.back()))
        text.remove_suffix(1);
    if (HasHexPrefix(text)) text.remove_prefix(2);
    // Twelve digits make at most 48 bits, so the loop cannot overflow the signed 64-bit value.
    // Leading zeros count towards the limit, and a bare prefix leaves nothing and is refused.
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int d = HexDigitOf(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

}  // namespace zanto
