#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/Files.h"

namespace zanto::test {

// A well-formed record, its checksum computed here from the bytes (independently of the code
// under test).
inline std::string rec(int type, unsigned addr, std::initializer_list<int> data) {
    static const char* hex = "0123456789ABCDEF";
    std::vector<int> bytes{static_cast<int>(data.size()), static_cast<int>((addr >> 8) & 0xFF),
                           static_cast<int>(addr & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    int sum = 0;
    std::string out = ":";
    for (int b : bytes) {
        sum += b;
        out += hex[(b >> 4) & 0xF];
        out += hex[b & 0xF];
    }
    const int check = (0x100 - (sum & 0xFF)) & 0xFF;
    out += hex[check >> 4];
    out += hex[check & 0xF];
    return out;
}

}  // namespace zanto::test
