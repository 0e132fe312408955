#pragma once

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

}  // namespace zanto
