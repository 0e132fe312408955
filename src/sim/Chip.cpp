/*
 * Holds the catalogue of supported EEPROM parts and builds the matching chip model from a part
 * name given in any letter case.
 */
#include "sim/Chip.h"

#include <algorithm>
#include <cctype>

#include "sim/Chip24.h"
#include "sim/Chip93.h"

namespace zanto::sim {

namespace {

// Sizes must be powers of two, because the chip models wrap addresses with bytes - 1. A 24C16
// needs 11 address bits for 2048 bytes: 8 come from the word address and 3 from the select byte,
// hence the mask 0x7.
constexpr Geometry24 kParts24[] = {
    {"24C01", 128, 8, 1, 0x0},      {"24C02", 256, 8, 1, 0x0},        {"24C04", 512, 16, 1, 0x1},
    {"24C08", 1024, 16, 1, 0x3},    {"24C16", 2048, 16, 1, 0x7},      {"24C32", 4096, 32, 2, 0x0},
    {"24C64", 8192, 32, 2, 0x0},    {"24C128", 16384, 64, 2, 0x0},    {"24C256", 32768, 64, 2, 0x0},
    {"24C512", 65536, 128, 2, 0x0}, {"24C1024", 131072, 256, 2, 0x1},
};

// A 93C56 clocks 9 address bits although 256 bytes need only 8; Chip93 masks off the surplus.
constexpr Geometry93 kParts93[] = {
    {"93C46", 128, 7},   {"93C56", 256, 9},   {"93C66", 512, 9},
    {"93C76", 1024, 11}, {"93C86", 2048, 11},
};

std::string upper(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return r;
}

}  // namespace

Chip::Chip(std::string name, std::size_t bytes) : m_mem(bytes, 0xFF), m_name(std::move(name)) {}

std::unique_ptr<Chip> makeChip(std::string_view name) {
    const std::string n = upper(name);
    for (const auto& g : kParts24) {
        if (n == g.name) return std::make_unique<Chip24>(g);
    }
    for (const auto& g : kParts93) {
        if (n == g.name) return std::make_unique<Chip93>(g);
    }
    return nullptr;
}

std::vector<std::string> chipNames() {
    std::vector<std::string> r;
    for (const auto& g : kParts24)
        r.emplace_back(g.name);
    for (const auto& g : kParts93)
        r.emplace_back(g.name);
    return r;
}

}  // namespace zanto::sim
