#pragma once

#include <cstddef>
#include <string>

namespace zanto::sim::test {

// A string literal with embedded NULs, all of it and nothing beyond it.
template <std::size_t N>
std::string raw(const char (&s)[N]) {
    return std::string(s, N - 1);
}

}  // namespace zanto::sim::test
