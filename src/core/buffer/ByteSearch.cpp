/*
 * Turns typed hex or text into a pattern with one element per byte and looks for it in a span of
 * bytes. Both parsers fill a SearchPattern piece by piece and give nothing when a piece is refused
 * or no element results. FindPattern splits the possible starts in two at `from` and hands each
 * part to scan, which checks candidates with MatchesAt.
 */
#include "buffer/ByteSearch.h"

#include <algorithm>
#include <cstring>

#include "buffer/CharRules.h"

namespace zanto {

int HexDigitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsByteSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

bool HasHexPrefix(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

namespace {

using Element = SearchPattern::Element;
using Kind = SearchPattern::Kind;

// One blank-separated token into `out`; false when it is no byte, bytes or wildcards.
bool parseToken(std::string_view token, bool wildcards, std::vector<Element>& out) {
    const bool prefixed = HasHexPrefix(token);
    if (prefixed) token.remove_prefix(2);
    if (token.empty()) return false;
    if (token.size() <= 2 && !prefixed && token == "??") {
        if (!wildcards) return false;
        out.push_back({Kind::Any, 0});
        return true;
    }
    if (token.size() <= 2) {
        int value = 0;
        for (char c : token) {
            const int d = HexDigitOf(c);
            if (d < 0) return false;
            value = value * 16 + d;
        }
        out.push_back({Kind::Byte, static_cast<std::uint8_t>(value)});
        return true;
    }
    // "0x5A00" is one number too large for a byte, not two bytes.
    if (prefixed || token.size() % 2 != 0) return false;
    for (std::size_t k = 0; k < token.size(); k += 2) {
        if (token[k] == '?' && token[k + 1] == '?') {
            if (!wildcards) return false;
            out.push_back({Kind::Any, 0});
            continue;
        }
        const int hi = HexDigitOf(token[k]), lo = HexDigitOf(token[k + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back({Kind::Byte, static_cast<std::uint8_t>(hi * 16 + lo)});
    }
    return true;
}

// Bytes the grid's text column shows as the middle dot: those its rebuild rule does not show
// as themselves, and 0xA5, the dot's own code.
bool showsAsDot(std::uint8_t b) {
    // The rebuild rule leaves out the blank, the comma and the double quote, so a dot in the text
    // finds those too.
    return b == 0xA5 || !showsItself(CharRule::GridRebuild, b);
}

bool matches(const Element& e, std::uint8_t b) {
    switch (e.kind) {
        case Kind::Byte:
            return b == e.value;
        case Kind::Any:
            return true;
        case Kind::Dot:
            return showsAsDot(b);
    }
    return false;
}

// The first match starting in [begin, end) (forward) or the last one (backward).
std::optional<std::size_t> scan(std::span<const std::uint8_t> data, const SearchPattern& p,
                                std::size_t begin, std::size_t end, bool forward) {
    const std::size_t m = p.elements.size();
    if (m == 0 || m > data.size()) return std::nullopt;
    // One past the last start where the whole pattern fits: 10 bytes and a pattern of 3 give 8, so
    // 7 is the last start. The size check above keeps the subtraction from wrapping.
    end = std::min(end, data.size() - m + 1);
    if (begin >= end) return std::nullopt;
    const Element& lead = p.elements.front();
    if (forward) {
        for (std::size_t i = begin; i < end; ++i) {
            if (lead.kind == Kind::Byte) {
                // The first byte found by memchr, the rest compared.
                const void* at = std::memchr(data.data() + i, lead.value, end - i);
                if (!at) return std::nullopt;
                i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - data.data());
            }
            if (MatchesAt(data, i, p)) return i;
        }
        return std::nullopt;
    }
    // The test comes before the decrement, so i runs from end - 1 down to begin and the loop ends
    // at 0 although i is unsigned.
    for (std::size_t i = end; i-- > begin;)
        if (MatchesAt(data, i, p)) return i;
    return std::nullopt;
}

}  // namespace

bool SearchPattern::hasWildcards() const {
    return std::any_of(elements.begin(), elements.end(),
                       [](const Element& e) { return e.kind != Kind::Byte; });
}

std::optional<SearchPattern> ParseHexPattern(std::string_view text, bool wildcards) {
    SearchPattern p;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsByteSeparator(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsByteSeparator(text[end]))
            ++end;
        if (!parseToken(text.substr(i, end - i), wildcards, p.elements)) return std::nullopt;
        i = end;
    }
    if (p.elements.empty()) return std::nullopt;
    return p;
}

std::optional<SearchPattern> ParseTextPattern(std::string_view utf8) {
    SearchPattern p;
    while (!utf8.empty()) {
        // Tested before singleByteCode, which would read the dot as the exact byte 0xA5.
        if (utf8.substr(0, kMiddleDot.size()) == kMiddleDot) {
            p.elements.push_back({Kind::Dot, 0});
            utf8.remove_prefix(kMiddleDot.size());
            continue;
        }
        const auto code = singleByteCode(utf8);
        if (!code) return std::nullopt;
        p.elements.push_back({Kind::Byte, *code});
        // The length of the character just read.
        const auto lead = static_cast<unsigned char>(utf8.front());
        const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        utf8.remove_prefix(std::min(len, utf8.size()));
    }
    if (p.elements.empty()) return std::nullopt;
    return p;
}

bool MatchesAt(std::span<const std::uint8_t> data, std::size_t at, const SearchPattern& pattern) {
    const std::size_t m = pattern.elements.size();
    // Subtracting instead of computing at + m avoids an overflow for a large `at`.
    if (at > data.size() || data.size() - at < m) return false;
    for (std::size_t k = 0; k < m; ++k)
        if (!matches(pattern.elements[k], data[at + k])) return false;
    return true;
}

std::optional<FindHit> FindPattern(std::span<const std::uint8_t> data, const SearchPattern& pattern,
                                   std::size_t from, bool forward) {
    const std::size_t n = data.size();
    if (n == 0) return std::nullopt;
    // A start past the end counts as the last byte.
    from = std::min(from, n - 1);
    if (forward) {
        // With n = 16 and from = 5, the starts 5 to 15 are tried, then 0 to 4 as wrapped. A
        // wrapped match may reach past `from`, but no match runs over the end of the data to its
        // start.
        if (auto at = scan(data, pattern, from, n, true)) return FindHit{*at, false};
        if (auto at = scan(data, pattern, 0, from, true)) return FindHit{*at, true};
    } else {
        // Backward, from = 5 tries 5 down to 0, then 15 down to 6; the + 1 keeps `from` itself in
        // the first pass.
        if (auto at = scan(data, pattern, 0, from + 1, false)) return FindHit{*at, false};
        if (auto at = scan(data, pattern, from + 1, n, false)) return FindHit{*at, true};
    }
    return std::nullopt;
}

}  // namespace zanto
