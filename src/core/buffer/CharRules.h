#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zanto {

// How buffer bytes appear as characters. A byte shown as itself is its single-byte character of
// code page 932 (ASCII, half-width katakana U+FF61..U+FF9F); any other byte is the half-width
// middle dot. Which bytes count as shown-as-themselves differs by place:
enum class CharRule {
    GridRebuild,  // full grid rebuild, text column: 0x21..0x7F and 0xA0..0xDF, except , and "
    Refresh,      // character box set by the panel refresh: 0x20..0x7E
    Edit,         // character box after an edit elsewhere, text cell of an edited row:
                  // 0x20..0x7F and 0xA0..0xDF
};

// U+FF65, code 0xA5 of the single-byte set.
inline constexpr std::string_view kMiddleDot = "\xEF\xBD\xA5";

// True when the rule shows `b` as its own character.
bool showsItself(CharRule rule, std::uint8_t b);

// How byte 0x7F shows as itself: U+25A1, a white square, which the window's fonts have (the
// symbol for delete, U+2421, is in none of them and drew as the font's missing-glyph mark).
inline constexpr const char* kDeleteStandIn = "\xE2\x96\xA1";

// The character of byte `b` under `rule`, UTF-8. Bytes 0x7F and 0xA0 have no visible character
// in the code page; when a rule shows them as themselves they are drawn as kDeleteStandIn and
// U+00A0 (no-break space), one column wide like the rest.
std::string_view charText(CharRule rule, std::uint8_t b);

// The sixteen (or however many) characters of a grid row's text cell.
std::string rowText(CharRule rule, std::span<const std::uint8_t> bytes);

// The single-byte code of the first character of `utf8`, or nothing when the text is empty or
// its first character is not a single-byte character of code page 932 (a double-byte kanji, an
// invalid sequence). The stand-ins of charText for 0x7F and 0xA0 read back as those bytes, and
// so does U+2421, the earlier stand-in of 0x7F.
std::optional<std::uint8_t> singleByteCode(std::string_view utf8);

}  // namespace zanto
