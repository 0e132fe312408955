#pragma once

#include <string>

namespace zanto {

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string JsonQuote(const std::string& text);

}  // namespace zanto
