// The find command's patterns, typed by the user: any text parses or is refused without harm; a
// hex pattern without wildcards reads back the same from its own text; and a find agrees with a
// plain scan of the data for the first match at or after the start, round the end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/ByteSearch.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void checkFind(const std::vector<std::uint8_t>& data, const zanto::SearchPattern& p,
               std::size_t from) {
    using zanto::MatchesAt;
    std::optional<std::size_t> want;
    for (std::size_t k = 0; k < data.size() && !want; ++k) {
        const std::size_t at = (from + k) % data.size();
        if (MatchesAt(data, at, p)) want = at;
    }
    const auto hit = zanto::FindPattern(data, p, from, true);
    if (hit.has_value() != want.has_value()) fail("find and the plain scan disagree");
    if (hit && (hit->address != *want || hit->wrapped != (*want < from)))
        fail("find gave another match");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte splits the input: the pattern's text, then the data searched.
    const std::size_t split = 1 + data[0] % (size - 1);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), split - 1);
    const std::vector<std::uint8_t> bytes(data + split, data + size);

    if (const auto hex = zanto::ParseHexPattern(text)) {
        if (hex->elements.empty()) fail("an empty pattern was taken");
        if (!hex->hasWildcards()) {
            static const char* digits = "0123456789ABCDEF";
            std::string again;
            for (const auto& e : hex->elements) {
                again += digits[e.value >> 4];
                again += digits[e.value & 0xF];
                again += ' ';
            }
            if (zanto::ParseHexPattern(again, false) != hex) fail("hex bytes do not read back");
        } else if (zanto::ParseHexPattern(text, false)) {
            fail("wildcards taken where none are allowed");
        }
        if (!bytes.empty()) checkFind(bytes, *hex, bytes.size() / 2);
    }
    if (const auto t = zanto::ParseTextPattern(text)) {
        if (t->elements.empty() || t->elements.size() > text.size()) fail("text pattern size");
        if (!bytes.empty()) checkFind(bytes, *t, 0);
    }
    return 0;
}
