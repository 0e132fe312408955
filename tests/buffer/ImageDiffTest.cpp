/*
 * Compares DiffRanges with a slow byte-by-byte reference on random images, then pins edge cases
 * and the printed form of a range. A DiffRange includes both its first and its last address. The
 * part of the longer image past the shorter one's end is a range of its own.
 */
#include "buffer/ImageDiff.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The ranges by the plain definition: walk every address of the longer image.
std::vector<DiffRange> directRanges(const Bytes& a, const Bytes& b) {
    std::vector<DiffRange> out;
    const std::size_t n = std::min(a.size(), b.size());
    bool open = false;
    for (std::size_t i = 0; i < n; ++i) {
        // For {1, 2, 3} and {1, 9, 9, 4, 5}, address 1 opens {1, 1} and address 2 extends it to
        // {1, 2}. An equal byte clears open, so the next difference starts a new range. The tail
        // then adds {3, 4} without joining it.
        const bool differs = a[i] != b[i];
        if (differs && open) {
            out.back().last = i;
        } else if (differs) {
            out.push_back({i, i});
        }
        open = differs;
    }
    if (std::max(a.size(), b.size()) > n) out.push_back({n, std::max(a.size(), b.size()) - 1});
    return out;
}

TEST(DiffRanges, MatchTheDirectComputation) {
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const std::size_t n = rng() % 300;
        Bytes a(n);
        for (auto& v : a)
            v = static_cast<std::uint8_t>(rng());
        Bytes b = a;
        // Changes of every length, at the start, the end, next to each other, at word edges.
        const int changes = static_cast<int>(rng() % 12);
        for (int k = 0; k < changes && n > 0; ++k) {
            const std::size_t at = rng() % n;
            const std::size_t len = 1 + rng() % 20;
            for (std::size_t i = at; i < std::min(n, at + len); ++i)
                b[i] = static_cast<std::uint8_t>(b[i] ^ (1 + rng() % 255));
        }
        // One round in three makes b longer by up to 39 bytes, one makes it shorter and one keeps
        // the length. The swapped call below then has the longer image on the other side.
        if (round % 3 == 1) b.resize(b.size() + rng() % 40, 0xFF);
        if (round % 3 == 2 && !b.empty()) b.resize(rng() % b.size());
        EXPECT_EQ(DiffRanges(a, b), directRanges(a, b));
        EXPECT_EQ(DiffRanges(b, a), directRanges(b, a));
    }
}

TEST(DiffRanges, EdgeCases) {
    EXPECT_TRUE(DiffRanges(Bytes{}, Bytes{}).empty());
    EXPECT_TRUE(DiffRanges(Bytes(4096, 7), Bytes(4096, 7)).empty());
    EXPECT_EQ(DiffRanges(Bytes{}, Bytes(3, 0)), (std::vector<DiffRange>{{0, 2}}));
    // A difference that reaches the shorter end stays apart from the part past it.
    EXPECT_EQ(DiffRanges(Bytes{1, 2, 3}, Bytes{1, 9, 9, 4, 5}),
              (std::vector<DiffRange>{{1, 2}, {3, 4}}));
    Bytes a(0x20000, 0xFF), b = a;
    b[0] = 0;
    b[0x1FFFF] = 0;
    EXPECT_EQ(DiffRanges(a, b), (std::vector<DiffRange>{{0, 0}, {0x1FFFF, 0x1FFFF}}));
}

TEST(DiffRangeText, OneLinePerRange) {
    // A single address is printed without a count. Otherwise the count is last - first + 1, here
    // 0x1F - 0x10 + 1 = 16. Six digits are the minimum width, and larger addresses get more.
    EXPECT_EQ(DiffRangeText({0x10, 0x10}), "0x000010");
    EXPECT_EQ(DiffRangeText({0x10, 0x1F}), "0x000010-0x00001F 16");
    EXPECT_EQ(DiffRangeText({0, 0x1FFFF}), "0x000000-0x01FFFF 131072");
    EXPECT_EQ(AddressText(0x12345678), "0x12345678");
}

}  // namespace
}  // namespace zanto
