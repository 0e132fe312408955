/*
 * Turns typed values into stored text and back for one section of the settings store. A typed
 * getter hands its default to the store as text, converts whatever comes back, and falls back to
 * the same default when that text is refused. Setters write straight to the store, and nothing is
 * cached here, so each getter call reads the store again. Number parsing first checks the shape of
 * the text and then converts it, and the result does not depend on the locale.
 */
#include "app/Settings.h"

#include <charconv>
#include <cmath>

namespace zanto {

namespace {

// Strips blanks only; a tab or line end stays and makes the number checks refuse the text.
std::string_view trimmed(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Plain decimal notation only: sign, digits, one point, digits, optional exponent. This keeps
// "inf", "nan" and hex forms out, which from_chars would otherwise take.
bool plainDecimal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and "-"
    // do not.
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    // Anything left over, such as the "x" in "12x", refuses the whole text.
    return i == s.size();
}

}  // namespace

std::optional<std::int16_t> Settings::toInt16(std::string_view text) {
    std::string_view s = trimmed(text);
    if (!plainDecimal(s) || s.find_first_of("eE") != std::string_view::npos) return std::nullopt;
    // from_chars takes a minus but no plus. front() is valid here because plainDecimal has found
    // at least one digit.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    // A fraction rounds to the nearest whole number, halves to the even neighbour.
    double r = std::nearbyint(v);
    // The range is tested after rounding and before the cast, which would be undefined for a value
    // that does not fit: "32767.4" gives 32767, "32767.5" rounds to 32768 and is refused.
    if (!(r >= -32768.0 && r <= 32767.0)) return std::nullopt;
    return static_cast<std::int16_t>(r);
}

// Unlike toInt16, this accepts an exponent, which singleText can produce: 1000000 is written as
// "1e+06".
std::optional<float> Settings::toSingle(std::string_view text) {
    std::string_view s = trimmed(text);
    if (!plainDecimal(s)) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    float v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string Settings::singleText(float value) {
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}

std::string Settings::text(const char* key, const std::string& def) const {
    return m_store.read(kSection, key, def);
}

// The default serves twice: as text for the store's read, and through value_or when the stored
// text does not convert.
std::int16_t Settings::int16(const char* key, std::int16_t def) const {
    return toInt16(text(key, std::to_string(def))).value_or(def);
}

float Settings::single(const char* key, float def) const {
    return toSingle(text(key, singleText(def))).value_or(def);
}

// The number is rounded first, so "-1" is on, "0.4" is off, and "on" gives the default.
bool Settings::level(const char* key, bool def) const {
    // Read as a number like the other keys: any non-zero value switches the line on.
    auto v = toInt16(text(key, def ? "1" : "0"));
    return v ? *v != 0 : def;
}

float Settings::mainLeft() const {
    return single("MainLeft", kMainLeftDefault);
}
float Settings::mainTop() const {
    return single("MainTop", kMainTopDefault);
}
void Settings::setMainLeft(float twips) {
    m_store.save(kSection, "MainLeft", singleText(twips));
}
void Settings::setMainTop(float twips) {
    m_store.save(kSection, "MainTop", singleText(twips));
}

std::int16_t Settings::dut() const {
    return int16("DUT", kDutDefault);
}
// dut() reads back 16 bits, so an index above 32767 would return as the default.
void Settings::setDut(int index) {
    m_store.save(kSection, "DUT", std::to_string(index));
}

std::int16_t Settings::accessSize() const {
    return int16("AccessSize", kAccessSizeDefault);
}
void Settings::setAccessSize(int index) {
    m_store.save(kSection, "AccessSize", std::to_string(index));
}

std::string Settings::saveDir() const {
    return text("SAVE_DIR", "");
}
std::string Settings::openDir0() const {
    return text("OPEN_DIR0", "");
}
void Settings::setSaveDir(const std::string& folder) {
    m_store.save(kSection, "SAVE_DIR", folder);
}
void Settings::setOpenDir0(const std::string& folder) {
    m_store.save(kSection, "OPEN_DIR0", folder);
}

std::int16_t Settings::comNo() const {
    return int16("ComNo", kComNoDefault);
}
void Settings::setComNo(int index) {
    m_store.save(kSection, "ComNo", std::to_string(index));
}

bool Settings::rts() const {
    return level("RTS", kRtsDefault);
}
bool Settings::dtr() const {
    return level("DTR", kDtrDefault);
}
void Settings::setRts(bool on) {
    m_store.save(kSection, "RTS", on ? "1" : "0");
}
void Settings::setDtr(bool on) {
    m_store.save(kSection, "DTR", on ? "1" : "0");
}

}  // namespace zanto
