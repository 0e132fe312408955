#pragma once

// The one byte generator and the one Intel HEX builder of the tests. The builder computes every
// record and checksum here, independently of the code under test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace zanto::test {

// `n` bytes that depend on `seed` alone.
inline std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

// A well-formed record of `type` at the 16-bit `addr` with `data`, without a line end.
inline std::string hexRecord(int type, unsigned addr, std::span<const std::uint8_t> data) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = ":";
    unsigned sum = 0;
    auto put = [&](unsigned b) {
        sum += b;
        out += hex[(b >> 4) & 0xF];
        out += hex[b & 0xF];
    };
    put(static_cast<unsigned>(data.size()));
    put((addr >> 8) & 0xFF);
    put(addr & 0xFF);
    put(static_cast<unsigned>(type) & 0xFF);
    for (std::uint8_t b : data)
        put(b);
    put((0x100 - (sum & 0xFF)) & 0xFF);
    return out;
}

inline std::string rec(int type, unsigned addr, std::initializer_list<int> data) {
    std::vector<std::uint8_t> bytes;
    for (int b : data)
        bytes.push_back(static_cast<std::uint8_t>(b));
    return hexRecord(type, addr, bytes);
}

// A whole Intel HEX file of `data` from address 0: records of `perRecord` bytes, an extended
// linear address record (04) at every 64 KiB above the first, the end record, CR LF line ends.
inline std::string hexImage(std::span<const std::uint8_t> data, std::size_t perRecord = 16) {
    std::string out;
    std::size_t segment = 0;
    for (std::size_t a = 0; a < data.size(); a += perRecord) {
        const std::size_t n = std::min(perRecord, data.size() - a);
        if (a >> 16 != segment) {
            segment = a >> 16;
            const std::uint8_t upper[2] = {static_cast<std::uint8_t>(segment >> 8),
                                           static_cast<std::uint8_t>(segment)};
            out += hexRecord(4, 0, upper) + "\r\n";
        }
        out += hexRecord(0, static_cast<unsigned>(a & 0xFFFF), data.subspan(a, n)) + "\r\n";
    }
    return out + ":00000001FF\r\n";
}

// A well-formed S-record of `type` ('0'..'9') with an address of `addressBytes` bytes, without a
// line end; the count and the checksum computed here.
inline std::string srecRecord(char type, std::uint32_t addr, int addressBytes,
                              std::span<const std::uint8_t> data) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = {'S', type};
    unsigned sum = 0;
    auto put = [&](unsigned b) {
        sum += b;
        out += hex[(b >> 4) & 0xF];
        out += hex[b & 0xF];
    };
    put(static_cast<unsigned>(data.size() + static_cast<std::size_t>(addressBytes) + 1));
    for (int k = addressBytes - 1; k >= 0; --k)
        put((addr >> (8 * k)) & 0xFF);
    for (std::uint8_t b : data)
        put(b);
    put(~sum & 0xFF);
    return out;
}

inline std::string srec(char type, std::uint32_t addr, std::initializer_list<int> data) {
    std::vector<std::uint8_t> bytes;
    for (int b : data)
        bytes.push_back(static_cast<std::uint8_t>(b));
    const int addressBytes = (type == '2' || type == '6' || type == '8') ? 3
                             : (type == '3' || type == '7')              ? 4
                                                                         : 2;
    return srecRecord(type, addr, addressBytes, bytes);
}

}  // namespace zanto::test
