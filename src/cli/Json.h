#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/JsonText.h"

namespace zanto::cli {

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
inline std::string jsonString(const std::string& text) {
    return JsonQuote(text);
}

// One JSON object, members in the order added; values are JSON text already.
class JsonObject {
public:
    // The value is stored without a check or escaping, so it must be valid JSON. A key added twice
    // appears twice.
    JsonObject& raw(const std::string& key, std::string json) {
        m_members.emplace_back(key, std::move(json));
        return *this;
    }
    JsonObject& add(const std::string& key, const std::string& text) {
        return raw(key, jsonString(text));
    }
    // Without this overload a string literal would convert to bool rather than to std::string and
    // print as true.
    JsonObject& add(const std::string& key, const char* text) { return raw(key, jsonString(text)); }
    // Pass an exact std::int64_t: a plain int converts equally well to the integer, bool and
    // double overloads and does not compile.
    JsonObject& add(const std::string& key, std::int64_t n) { return raw(key, std::to_string(n)); }
    JsonObject& add(const std::string& key, bool b) { return raw(key, b ? "true" : "false"); }
    JsonObject& add(const std::string& key, double seconds) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", seconds);
        return raw(key, buf);
    }
    // With no members this gives exactly "{}", which resultJson compares against.
    std::string text() const {
        std::string out = "{";
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            if (i != 0) out += ", ";
            out += jsonString(m_members[i].first) + ": " + m_members[i].second;
        }
        return out + "}";
    }

private:
    std::vector<std::pair<std::string, std::string>> m_members;
};

}  // namespace zanto::cli
