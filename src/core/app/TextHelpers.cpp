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

namespace zanto {

namespace {

// Length of the valid UTF-8 sequence at the start of `s` (shortest form, no surrogates, at most
// U+10FFFF), or 0.
std::size_t utf8Length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    if (b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < len; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    return len;
}

}  // namespace

std::string QuotedName(std::string_view text, std::size_t maxChars) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";     // U+2026
    if (maxChars == 0) maxChars = 1;
    std::string out;
    std::size_t chars = 0;
    std::size_t cutAt = std::string::npos;  // where the text stands after maxChars - 1 characters
    for (std::size_t i = 0; i < text.size();) {
        if (chars == maxChars - 1) cutAt = out.size();
        if (chars == maxChars) {
            out.resize(cutAt);
            out += kEllipsis;
            return out;
        }
        const std::size_t len = utf8Length(text.substr(i));
        const auto c = static_cast<unsigned char>(text[i]);
        if (len == 0 || c < 0x20 || c == 0x7F) {
            out += kReplacement;
            i += len == 0 ? 1 : len;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
        ++chars;
    }
    return out;
}

std::string EnglishCount(std::int64_t n, std::string_view singular, std::string_view plural) {
    std::string out = std::to_string(n) + " ";
    if (n == 1) return out.append(singular);
    if (!plural.empty()) return out.append(plural);
    return out.append(singular).append("s");
}

}  // namespace zanto
