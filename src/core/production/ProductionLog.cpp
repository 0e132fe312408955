/*
 * Turns a log entry into one line of JSON and back, and scans a whole log for serial numbers that
 * were reserved but never got a result. Formatting ends each entry with a newline, and the scan
 * relies on it: text after the last newline counts as torn and is not parsed. Each complete line
 * goes through a small parser for flat objects, then through type checks member by member. A line
 * that fails either step is counted as bad and adds nothing to the serial bookkeeping.
 */
#include "production/ProductionLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/JsonText.h"

namespace zanto {

std::string FormatLogLine(const LogEntry& e) {
    std::string out = "{";
    // A size above 1 means something already follows the opening brace, so the separator goes in
    // no matter which optional members were left out.
    auto member = [&out](const char* key, const std::string& json) {
        if (out.size() > 1) out += ", ";
        out += JsonQuote(key) + ": " + json;
    };
    auto text = [&member](const char* key, const std::string& value) {
        if (!value.empty()) member(key, JsonQuote(value));
    };
    text("time", e.time);
    text("host", e.host);
    text("port", e.port);
    text("device", e.device);
    text("image_sha256", e.imageSha256);
    // Written even without a serial, as null; the parser treats null and an absent member alike.
    member("serial", e.serial ? std::to_string(*e.serial) : "null");
    text("serial_bytes", e.serialBytes);
    text("result", e.result);
    text("reason", e.reason);
    // Tests for presence, not value: a count of 0 is still written.
    if (e.mismatches) member("mismatches", std::to_string(*e.mismatches));
    if (e.seconds) {
        // Room for the largest finite double in fixed notation.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.3f", *e.seconds);
        member("seconds", buf);
    }
    text("version", e.version);
    return out + "}\n";
}

namespace {

// A flat JSON object's members: strings decoded, every other value kept as its text.
class FlatObject {
public:
    explicit FlatObject(std::string_view s) : m_s(s) {}

    bool parse() {
        skipBlanks();
        if (!take('{')) return false;
        skipBlanks();
        if (take('}')) return atEnd();
        // After a comma the loop demands another quoted key, so a trailing comma as in {"a": 1,}
        // is refused. Nested objects and arrays fail in scalar().
        for (;;) {
            std::string key;
            skipBlanks();
            if (!string(key)) return false;
            skipBlanks();
            if (!take(':')) return false;
            skipBlanks();
            Value v;
            if (peek() == '"') {
                v.isString = true;
                if (!string(v.text)) return false;
            } else if (!scalar(v.text)) {
                return false;
            }
            // A repeated key keeps its last value.
            members[key] = v;
            skipBlanks();
            if (take('}')) return atEnd();
            if (!take(',')) return false;
        }
    }

    struct Value {
        bool isString = false;
        std::string text;
    };
    std::map<std::string, Value> members;

private:
    char peek() const { return m_at < m_s.size() ? m_s[m_at] : '\0'; }
    // peek() gives '\0' at the end of the text as well as for a real NUL, hence the separate
    // bounds test.
    bool take(char c) {
        if (peek() != c || m_at >= m_s.size()) return false;
        ++m_at;
        return true;
    }
    // '\r' counts as a blank, so a line that ends in CR LF parses once the scan has cut it at the
    // LF.
    void skipBlanks() {
        while (m_at < m_s.size() && (m_s[m_at] == ' ' || m_s[m_at] == '\t' || m_s[m_at] == '\r'))
            ++m_at;
    }
    bool atEnd() {
        skipBlanks();
        return m_at == m_s.size();
    }
    // A number, true, false or null.
    bool scalar(std::string& out) {
        const std::size_t from = m_at;
        // Takes the longest run of characters that could belong to a scalar and judges it
        // afterwards. "1.5e3" passes; "+5" does not, as from_chars takes no leading plus.
        while (m_at < m_s.size() && std::string_view("0123456789+-.eEtruefalsn").find(m_s[m_at]) !=
                                        std::string_view::npos)
            ++m_at;
        out = std::string(m_s.substr(from, m_at - from));
        if (out == "true" || out == "false" || out == "null") return true;
        double d = 0;
        const auto [end, ec] = std::from_chars(out.data(), out.data() + out.size(), d);
        return !out.empty() && ec == std::errc() && end == out.data() + out.size();
    }
    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Needs exactly four hex digits: with "12G4" from_chars stops after two, and the end test
    // refuses it. m_at moves only on success.
    bool hex4(std::uint32_t& v) {
        if (m_s.size() - m_at < 4) return false;
        const auto [end, ec] = std::from_chars(m_s.data() + m_at, m_s.data() + m_at + 4, v, 16);
        if (ec != std::errc() || end != m_s.data() + m_at + 4) return false;
        m_at += 4;
        return true;
    }
    // Appends to `out` without clearing it, so callers pass an empty string. Fails on an unknown
    // escape or when the closing quote is missing.
    bool string(std::string& out) {
        if (!take('"')) return false;
        while (m_at < m_s.size()) {
            const char c = m_s[m_at++];
            if (c == '"') return true;
            // The cast matters where char is signed: bytes from 0x80 up would be negative and be
            // refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_s.size()) return false;
            const char e = m_s[m_at++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        std::uint32_t low = 0;
                        if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 ||
                            low >= 0xE000)
                            return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return false;
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    std::string_view m_s;
    std::size_t m_at = 0;
};

// The whole text must be consumed, so "12.0" and "1e3" are refused although scalar() lets them
// through, as are values that overflow T and, for an unsigned T, negative ones.
template <typename T>
bool integerOf(const std::string& text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<LogEntry> ParseLogLine(std::string_view line) {
    FlatObject o(line);
    if (!o.parse()) return std::nullopt;
    LogEntry e;
    // An absent member is fine and leaves the field empty; only a value that is not a string fails
    // the line. Members with unknown keys are ignored.
    auto text = [&o](const char* key, std::string& out) {
        auto it = o.members.find(key);
        if (it == o.members.end()) return true;
        if (!it->second.isString) return false;
        out = it->second.text;
        return true;
    };
    if (!text("time", e.time) || !text("host", e.host) || !text("port", e.port) ||
        !text("device", e.device) || !text("image_sha256", e.imageSha256) ||
        !text("serial_bytes", e.serialBytes) || !text("result", e.result) ||
        !text("reason", e.reason) || !text("version", e.version))
        return std::nullopt;
    // The one member a line can't do without.
    if (e.result.empty()) return std::nullopt;
    if (auto it = o.members.find("serial"); it != o.members.end() && it->second.text != "null") {
        std::uint64_t v = 0;
        if (it->second.isString || !integerOf(it->second.text, v)) return std::nullopt;
        e.serial = v;
    }
    if (auto it = o.members.find("mismatches"); it != o.members.end()) {
        std::int64_t v = 0;
        if (it->second.isString || !integerOf(it->second.text, v)) return std::nullopt;
        e.mismatches = v;
    }
    if (auto it = o.members.find("seconds"); it != o.members.end()) {
        double v = 0;
        const std::string& t = it->second.text;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // "nan" consists of characters scalar() accepts and from_chars parses it, so the finite
        // test is what stops it here.
        if (it->second.isString || ec != std::errc() || end != t.data() + t.size() ||
            !std::isfinite(v))
            return std::nullopt;
        e.seconds = v;
    }
    return e;
}

LogScan ScanLog(std::string_view text) {
    LogScan scan;
    // Reserved numbers still waiting for their result, by number, in log order.
    std::map<std::uint64_t, std::size_t> waiting;
    std::vector<LogEntry> reserved;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            // For "ab\ncd" completeBytes ends up 3 and tornBytes 2.
            scan.tornBytes = text.size() - at;
            break;
        }
        ++scan.lines;
        scan.completeBytes = end + 1;
        const auto entry = ParseLogLine(text.substr(at, end - at));
        at = end + 1;
        if (!entry) {
            // Line numbers count from 1, and bad lines count too.
            if (scan.badLines++ == 0) scan.firstBadLine = scan.lines;
            continue;
        }
        if (!entry->serial) continue;
        const std::uint64_t n = *entry->serial;
        // Taken from any parsed line with a serial, whatever its result. Testing for presence
        // first lets serial 0 count.
        if (!scan.highest || n > *scan.highest) scan.highest = n;
        if (entry->result == "reserved") {
            // A number reserved again points to its newest entry. Older entries stay in
            // `reserved`, so the stored indices remain valid.
            waiting[n] = reserved.size();
            reserved.push_back(*entry);
        } else {
            // Any result other than "reserved" settles the number; erasing one that isn't waiting
            // does nothing.
            waiting.erase(n);
        }
    }
    std::vector<std::size_t> order;
    for (const auto& [n, index] : waiting)
        order.push_back(index);
    // The map yields numbers in ascending order; sorting the indices restores log order. With 7
    // reserved before 3, the map gives indices 1, 0 and the sort puts 7 first again.
    std::sort(order.begin(), order.end());
    for (std::size_t i : order)
        scan.unfinished.push_back(reserved[i]);
    return scan;
}

}  // namespace zanto
