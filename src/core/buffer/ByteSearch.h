#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// The value of one hexadecimal digit, -1 for any other character.
int HexDigitOf(char c);
// What may stand between the bytes of a typed byte list: blanks, line ends and commas.
bool IsByteSeparator(char c);
// "0x" or "0X" at the start.
bool HasHexPrefix(std::string_view text);

// What a find looks for: one element per byte of a match.
struct SearchPattern {
    enum class Kind : std::uint8_t {
        Byte,  // exactly `value`
        Any,   // any byte ("??" in hex)
        Dot,   // any byte the grid's text column shows as the middle dot ("･" in text)
    };
    struct Element {
        Kind kind = Kind::Byte;
        std::uint8_t value = 0;
        bool operator==(const Element&) const = default;
    };
    std::vector<Element> elements;
    bool hasWildcards() const;
    bool operator==(const SearchPattern&) const = default;
};

// Hex bytes as typed or pasted: bytes separated by blanks, tabs, line ends or commas, each as
// one or two digits with an optional "0x"; a run of digits without "0x" and of even length
// ("5A00FF") is read two digits to a byte; with `wildcards`, "??" stands for any byte, alone or
// inside such a run ("5A??FF"). Anything else, or nothing at all, gives no result.
std::optional<SearchPattern> ParseHexPattern(std::string_view text, bool wildcards = true);

// Text as the grid's text column shows it (UTF-8): every character a single-byte character of
// code page 932 (ASCII, half-width katakana, and the column's stand-ins for 0x7F and 0xA0); the
// middle dot "･" matches whatever the column shows as that dot. No result for an empty text or
// one with a character the column never shows (a kanji, a full-width letter).
std::optional<SearchPattern> ParseTextPattern(std::string_view utf8);

// Whether the pattern matches `data` at `at` (false when it runs past the end).
bool MatchesAt(std::span<const std::uint8_t> data, std::size_t at, const SearchPattern& pattern);

struct FindHit {
    std::size_t address = 0;  // the match's first byte
    bool wrapped = false;     // found only after going round the end (or the start) of the data
};

// The next match starting at `from` or after it (forward), or at `from` or before it
// (backward); when there is none that side, the search goes on from the other end of the data
// round to `from` and says it wrapped. Nothing when the data holds no match at all.
std::optional<FindHit> FindPattern(std::span<const std::uint8_t> data, const SearchPattern& pattern,
                                   std::size_t from, bool forward);

}  // namespace zanto
