#include "buffer/ImageDiff.h"

#include <algorithm>
#include <cstring>

namespace zanto {

namespace {

// The first index from `i` on where the images differ, or `n`. Equal stretches are passed a
// word at a time.
std::size_t nextDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t i,
                           std::size_t n) {
    while (i + 8 <= n) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
        i += 8;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

}  // namespace

std::vector<DiffRange> DiffRanges(std::span<const std::uint8_t> a,
                                  std::span<const std::uint8_t> b) {
    std::vector<DiffRange> ranges;
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (;;) {
        i = nextDifference(a.data(), b.data(), i, n);
        if (i >= n) break;
        const std::size_t first = i;
        while (i < n && a[i] != b[i])
            ++i;
        ranges.push_back({first, i - 1});
    }
    const std::size_t longer = std::max(a.size(), b.size());
    // Kept apart from a difference that ends at the shorter end, so the length shows.
    if (longer > n) ranges.push_back({n, longer - 1});
    return ranges;
}

std::string AddressText(std::size_t address) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[address & 0xF]);
        address >>= 4;
    } while (address != 0);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return "0x" + digits;
}

std::string DiffRangeText(const DiffRange& range) {
    if (range.first == range.last) return AddressText(range.first);
    return AddressText(range.first) + "-" + AddressText(range.last) + " " +
           std::to_string(range.count());
}

}  // namespace zanto
