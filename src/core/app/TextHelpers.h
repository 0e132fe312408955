#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zanto {

// "0".."9" give 0..9 and "A".."F" give 10..15; any other text (lower case included) gives 0.
std::int32_t HexDigitValue(std::string_view digit);

// The last four characters of the text (padded in front with "0"), upper-cased, read as four
// hexadecimal digits: 0..65535. A character that is not a hexadecimal digit counts as 0.
std::int32_t HexToValue(std::string_view text);

// Appends the Intel HEX checksum (two upper-case digits) to a record text that starts with ":".
// The pairs after the mark are summed with HexToValue; an unpaired last character counts alone.
void AddRecordChecksum(std::string& record);

// A name or value from a file, fit to be quoted in a message: every control character (U+0000 to
// U+001F, U+007F) and every byte that is not part of valid UTF-8 becomes U+FFFD, and a text of
// more than `maxChars` characters keeps its first maxChars - 1 followed by "…".
inline constexpr std::size_t kQuotedNameChars = 40;
std::string QuotedName(std::string_view text, std::size_t maxChars = kQuotedNameChars);

// An English count with its noun: "1 byte", "0 bytes", "2048 bytes" (`plural` when the noun
// does not just take an s: "entries").
std::string EnglishCount(std::int64_t n, std::string_view singular, std::string_view plural = {});

}  // namespace zanto
