/*
 * Turns the text of a serial option into a field layout, finds the largest number that layout
 * holds, encodes a number into chip bytes and picks the first number of a run. The width limits
 * applied while parsing keep the powers and shifts used later within 64 bits, and the encoder
 * refuses what the field cannot hold before it produces a byte. The functions share no state.
 * Failure comes back as an empty optional, with a text in `error` where the function takes one.
 */
#include "production/SerialNumber.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace zanto {

namespace {

// Empty parts are kept, so "0x10::be" gives three parts and the parser refuses the empty middle
// one.
std::vector<std::string> splitColons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(':', from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// Decimal or 0x-hex, no sign, no blanks.
std::optional<std::uint64_t> parseUnsigned(const std::string& text) {
    // The filter comes first because strtoull would skip blanks and accept a sign: "-1" would come
    // back as 2^64 - 1.
    if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEFxX") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // refuse a good number.
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (*end != '\0' || errno != 0) return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

// The widest field whose every number stays below 2^64: 9 BCD bytes are 18 digits, while 10 would
// be 20 digits and too many.
int maxBytes(SerialEncoding e) {
    switch (e) {
        case SerialEncoding::Binary:
            return 8;
        case SerialEncoding::Bcd:
            return 9;
        case SerialEncoding::Ascii:
            return 19;
    }
    return 0;
}

// The largest power asked for is 10^19, for 19 ASCII digits; it still fits, and 10^20 would wrap.
std::uint64_t powerOfTen(int digits) {
    std::uint64_t p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    return p;
}

}  // namespace

std::optional<SerialField> ParseSerialField(const std::string& text, std::string& error) {
    const std::vector<std::string> parts = splitColons(text);
    // Set in advance for the early returns; the BYTES check replaces it and success clears it.
    error = "--serial takes ADDR:BYTES[:bin|bcd|ascii][:be|le]: " + text;
    if (parts.size() < 2 || parts.size() > 4) return std::nullopt;
    SerialField f;
    const auto address = parseUnsigned(parts[0]);
    const auto bytes = parseUnsigned(parts[1]);
    if (!address || !bytes || *address > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    f.address = static_cast<std::uint32_t>(*address);
    bool encodingSeen = false;
    bool orderSeen = false;
    // Encoding and byte order may come either way round, each once: "0:4:le:bcd" passes,
    // "0:4:be:le" does not.
    for (std::size_t i = 2; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (!encodingSeen && (p == "bin" || p == "bcd" || p == "ascii")) {
            encodingSeen = true;
            f.encoding = p == "bin"   ? SerialEncoding::Binary
                         : p == "bcd" ? SerialEncoding::Bcd
                                      : SerialEncoding::Ascii;
        } else if (!orderSeen && (p == "be" || p == "le")) {
            orderSeen = true;
            f.bigEndian = p == "be";
        } else {
            return std::nullopt;
        }
    }
    // Checked after the loop because the limit depends on the encoding, and before the narrowing
    // to int.
    if (*bytes < 1 || *bytes > static_cast<std::uint64_t>(maxBytes(f.encoding))) {
        error = "--serial: BYTES must be 1 to " + std::to_string(maxBytes(f.encoding)) +
                " for this encoding: " + text;
        return std::nullopt;
    }
    f.bytes = static_cast<int>(*bytes);
    error.clear();
    return f;
}

std::uint64_t SerialFieldMax(const SerialField& f) {
    switch (f.encoding) {
        case SerialEncoding::Binary:
            // Shifting a 64-bit value by 64 is undefined, so 8 bytes are handled apart; 2 bytes
            // give 65535.
            return f.bytes >= 8 ? std::numeric_limits<std::uint64_t>::max()
                                : (std::uint64_t{1} << (8 * f.bytes)) - 1;
        case SerialEncoding::Bcd:
            return powerOfTen(2 * f.bytes) - 1;
        case SerialEncoding::Ascii:
            return powerOfTen(f.bytes) - 1;
    }
    return 0;
}

std::optional<std::vector<std::uint8_t>> EncodeSerial(const SerialField& f, std::uint64_t value) {
    if (f.bytes < 1 || value > SerialFieldMax(f)) return std::nullopt;
    // Built least significant byte first, then turned for big-endian.
    std::vector<std::uint8_t> out;
    std::uint64_t v = value;
    for (int i = 0; i < f.bytes; ++i) {
        switch (f.encoding) {
            case SerialEncoding::Binary:
                out.push_back(static_cast<std::uint8_t>(v & 0xFF));
                v >>= 8;
                break;
            case SerialEncoding::Bcd:
                // The lower digit goes into the low half: 1234 in two bytes gives 0x34, then 0x12,
                // and big-endian turns them to 12 34.
                out.push_back(static_cast<std::uint8_t>((v % 10) | ((v / 10 % 10) << 4)));
                v /= 100;
                break;
            case SerialEncoding::Ascii:
                out.push_back(static_cast<std::uint8_t>('0' + v % 10));
                v /= 10;
                break;
        }
    }
    if (f.bigEndian) std::reverse(out.begin(), out.end());
    return out;
}

std::optional<std::uint64_t> FirstSerial(std::optional<std::uint64_t> highestInLog,
                                         std::optional<std::uint64_t> start, std::uint64_t step,
                                         std::string& error) {
    error.clear();
    if (start && highestInLog && *start <= *highestInLog) {
        error = "--serial-start " + std::to_string(*start) +
                " would reuse a number: the log holds " + "numbers up to " +
                std::to_string(*highestInLog) + " (leave --serial-start out to continue after it)";
        return std::nullopt;
    }
    if (start) return start;
    if (!highestInLog) {
        error = "the log holds no serial number yet: give the first with --serial-start";
        return std::nullopt;
    }
    // Compared by subtraction, since the sum itself could wrap past the check.
    if (*highestInLog > std::numeric_limits<std::uint64_t>::max() - step) {
        error = "the serial numbers of the log are used up";
        return std::nullopt;
    }
    return *highestInLog + step;
}

}  // namespace zanto
