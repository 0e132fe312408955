#include "app/TextHelpers.h"

namespace zanto {

std::int32_t HexDigitValue(std::string_view digit) {
    if (digit.size() != 1) return 0;
    const char c = digit[0];
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

std::int32_t HexToValue(std::string_view text) {
    // "000" in front, then the last four characters: of a longer text only its last four count,
    // a shorter one is read as if padded with leading "0"s (whose digit value is 0 anyway).
    if (text.size() > 4) text.remove_prefix(text.size() - 4);
    std::int32_t value = 0;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        value = value * 16 + HexDigitValue(std::string_view(&c, 1));
    }
    return value;
}

void AddRecordChecksum(std::string& record) {
    std::int32_t sum = 0;
    for (std::size_t i = 1; i < record.size(); i += 2)
        sum += HexToValue(std::string_view(record).substr(i, 2));
    const std::int32_t check = (256 - sum % 256) % 256;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    record.push_back(kDigits[check >> 4]);
    record.push_back(kDigits[check & 0xF]);
}

}  // namespace zanto
