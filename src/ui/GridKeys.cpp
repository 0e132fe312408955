/*
 * Stateless helpers behind the grid's keyboard and clipboard handling. moveCell turns a cell and a
 * move into the next cell; hexBytesText writes bytes as text, which parseHexBytes can read back,
 * and parseHexAddress reads a single number. Both parsers share the small character helpers and
 * give no value at the first thing they cannot read, so a caller never receives a partial result.
 */
#include "ui/GridKeys.h"

#include <algorithm>

namespace zanto {

namespace {

// The -1 for a character that is no hex digit must be tested before the value enters a sum.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

// True for a bare "0x" too, so callers have to check that digits remain once the prefix is
// removed.
bool hasHexPrefix(std::string_view s) {
    return s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
}

}  // namespace

GridCell moveCell(GridCell from, GridMove move, int rows, int pageRows) {
    if (rows < 1) return {};
    // Clamping first lets a cell outside the byte columns take part: from the text column 17, Left
    // starts at 16 and ends at 15. Row 0 counts as row 1, so Down from there gives row 2.
    int row = std::clamp(from.row, 1, rows);
    int col = std::clamp(from.col, 1, kByteColumns);
    // A page of at least one row keeps Page Up and Page Down moving when the view reports no full
    // row.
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
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        std::string_view token = text.substr(i, end - i);
        // The scan resumes behind the token whatever its form; the token holds at least one
        // character, so the loop always advances.
        i = end;
        const bool prefixed = hasHexPrefix(token);
        if (prefixed) token.remove_prefix(2);
        if (token.empty()) return std::nullopt;
        if (!std::all_of(token.begin(), token.end(), [](char c) { return digitValue(c) >= 0; }))
            return std::nullopt;
        // One digit is a whole byte here: "5" gives 0x05.
        if (token.size() <= 2) {
            int value = 0;
            for (char c : token)
                value = value * 16 + digitValue(c);
            bytes.push_back(static_cast<std::uint8_t>(value));
        } else {
            // "0x5A00" is one number too large for a byte, not two bytes.
            if (prefixed || token.size() % 2 != 0) return std::nullopt;
            // "5A00FF" gives 5A, 00, FF; "5A0" was refused above because its last digit has no
            // partner.
            for (std::size_t k = 0; k < token.size(); k += 2)
                bytes.push_back(static_cast<std::uint8_t>(digitValue(token[k]) * 16 +
                                                          digitValue(token[k + 1])));
        }
    }
    // Empty text or separators alone end here.
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

std::optional<std::int64_t> parseHexAddress(std::string_view text) {
    while (!text.empty() && isSeparator(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSeparator(text.back()))
        text.remove_suffix(1);
    if (hasHexPrefix(text)) text.remove_prefix(2);
    // Twelve digits are 48 bits, so the sum below can neither overflow nor turn negative. Leading
    // zeros count towards the limit, the prefix does not.
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int d = digitValue(c);
        if (d < 0) return std::nullopt;
        // "1F0" builds up as 1, 31, 496.
        value = value * 16 + d;
    }
    return value;
}

}  // namespace zanto
