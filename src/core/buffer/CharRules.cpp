#include "buffer/CharRules.h"

#include <array>

namespace zanto {

namespace {

// UTF-8 of every single-byte character of code page 932, with empty entries for lead bytes and
// codes without a character. One table serves all three rules.
struct SingleByteTable {
    std::array<std::string, 256> text;

    SingleByteTable() {
        for (int b = 0x20; b <= 0x7E; ++b)
            text[b] = std::string(1, static_cast<char>(b));
        text[0x7F] = kDeleteStandIn;
        text[0xA0] = "\xC2\xA0";  // U+00A0
        for (int b = 0xA1; b <= 0xDF; ++b) {
            // U+FF61..U+FF9F: EF BD A1..BF, then EF BE 80..9F.
            const int cp = 0xFF61 + (b - 0xA1);
            text[b] = {static_cast<char>(0xE0 | (cp >> 12)),
                       static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (cp & 0x3F))};
        }
    }
};

const SingleByteTable& table() {
    static const SingleByteTable t;
    return t;
}

}  // namespace

bool showsItself(CharRule rule, std::uint8_t b) {
    switch (rule) {
        case CharRule::GridRebuild:
            return ((b >= 0x21 && b <= 0x7F) || (b >= 0xA0 && b <= 0xDF)) && b != 0x2C && b != 0x22;
        case CharRule::Refresh:
            return b >= 0x20 && b <= 0x7E;
        case CharRule::Edit:
            return (b >= 0x20 && b <= 0x7F) || (b >= 0xA0 && b <= 0xDF);
    }
    return false;
}

std::string_view charText(CharRule rule, std::uint8_t b) {
    if (!showsItself(rule, b)) return kMiddleDot;
    return table().text[b];
}

std::string rowText(CharRule rule, std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes)
        out += charText(rule, b);
    return out;
}

std::optional<std::uint8_t> singleByteCode(std::string_view utf8) {
    if (utf8.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    if (len > utf8.size()) return std::nullopt;
    const std::string_view first = utf8.substr(0, len);
    if (len == 1) {
        // Control characters are single bytes of the code page too.
        return lead;
    }
    // The symbol for delete stood for 0x7F before: texts copied then still read back.
    if (first == "\xE2\x90\xA1") return 0x7F;
    const auto& t = table().text;
    for (int b = 0x7F; b <= 0xDF; ++b)
        if (!t[b].empty() && t[b] == first) return static_cast<std::uint8_t>(b);
    return std::nullopt;
}

}  // namespace zanto
