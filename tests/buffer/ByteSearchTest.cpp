/*
 * Checks how typed hex or text turns into a SearchPattern and how FindPattern then looks for it in
 * a byte vector. The helper bytes writes the expected patterns and also supplies most of the
 * searches. Expected hits are either listed by hand or found by asking MatchesAt at one address
 * after another, so the last two tests rest on MatchesAt.
 */
#include "buffer/ByteSearch.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = SearchPattern::Kind;

// A negative value stands for the wildcard: {0x5A, -1, 0xFF} is a fixed byte, any byte, a fixed
// byte.
SearchPattern bytes(std::initializer_list<int> values) {
    SearchPattern p;
    for (int v : values)
        p.elements.push_back(
            v < 0 ? SearchPattern::Element{Kind::Any, 0}
                  : SearchPattern::Element{Kind::Byte, static_cast<std::uint8_t>(v)});
    return p;
}

TEST(ParseHexPattern, BytesAndWildcards) {
    // A run of digits is read in pairs, so 5A0 fails, but a single digit set off by separators is
    // a byte: "0x5A,0x1 f" ends with 01 and 0F. A 0x prefix takes one byte and no wildcard, and a
    // wildcard covers a whole byte, so 5? fails.
    const struct {
        const char* text;
        std::optional<SearchPattern> pattern;
    } cases[] = {
        {"5A 00 FF", bytes({0x5A, 0x00, 0xFF})},
        {"5a00ff", bytes({0x5A, 0x00, 0xFF})},
        {"0x5A,0x1 f", bytes({0x5A, 0x01, 0x0F})},
        {"5A ?? FF", bytes({0x5A, -1, 0xFF})},
        {"5A??FF", bytes({0x5A, -1, 0xFF})},
        {"??", bytes({-1})},
        {"  \t5A\r\n", bytes({0x5A})},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"5G", std::nullopt},
        {"?", std::nullopt},
        {"???", std::nullopt},
        {"5A0", std::nullopt},
        {"0x5A00", std::nullopt},
        {"0x??", std::nullopt},
        {"5?", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHexPattern(c.text), c.pattern) << c.text;
    // Without wildcards (a paste) "??" is no byte.
    EXPECT_EQ(ParseHexPattern("5A ?? FF", false), std::nullopt);
    EXPECT_EQ(ParseHexPattern("5A00", false), bytes({0x5A, 0x00}));
}

TEST(ParseTextPattern, SingleByteCharactersAsTheGridShowsThem) {
    EXPECT_EQ(ParseTextPattern("AB c"), bytes({'A', 'B', ' ', 'c'}));
    // Half-width katakana (U+FF71 is 0xB1) and the column's stand-in for 0x7F.
    EXPECT_EQ(ParseTextPattern("\xEF\xBD\xB1\xE2\x90\xA1"), bytes({0xB1, 0x7F}));
    // The column shows several byte values as this dot, so it becomes Kind::Dot instead of the
    // single byte 0xA5.
    const auto dot = ParseTextPattern("A\xEF\xBD\xA5");
    ASSERT_TRUE(dot);
    ASSERT_EQ(dot->elements.size(), 2u);
    EXPECT_EQ(dot->elements[1].kind, Kind::Dot);
    EXPECT_EQ(ParseTextPattern(""), std::nullopt);
    // One character without a single-byte form rejects the whole text, even after a valid A.
    EXPECT_EQ(ParseTextPattern("A\xE6\xBC\xA2"), std::nullopt);  // a kanji
    EXPECT_EQ(ParseTextPattern("\xEF\xBC\xA1"), std::nullopt);   // a full-width A
}

TEST(FindPattern, ForwardBackwardAndWrap) {
    //                 0     1     2     3     4     5     6     7     8     9
    const Bytes data{0x5A, 0x00, 0xFF, 0x11, 0x5A, 0x01, 0xFF, 0x5A, 0x00, 0x22};
    const auto exact = bytes({0x5A, 0x00});
    const auto wild = bytes({0x5A, -1, 0xFF});
    // p is a reference. The patterns written inside the list below live as long as cases only
    // because the braces bind them directly; passing them through a constructor would leave p
    // dangling.
    struct Case {
        const SearchPattern& p;
        std::size_t from;
        bool forward;
        std::optional<std::size_t> at;
        bool wrapped;
    };
    // In data, exact lies at 0 and 7, wild at 0 and 4. Starting at 100, past the end, counts as a
    // wrap to 0. The four-byte pattern agrees with three bytes at 7, but its fourth falls beyond
    // the data.
    const Case cases[] = {
        {exact, 0, true, 0, false},
        {exact, 1, true, 7, false},
        {exact, 8, true, 0, true},
        {exact, 9, false, 7, false},
        {exact, 6, false, 0, false},
        {wild, 1, true, 4, false},
        {wild, 5, true, 0, true},
        {wild, 3, false, 0, false},
        {exact, 100, true, 0, true},
        {bytes({0x22}), 9, true, 9, false},
        {bytes({0x33}), 0, true, {}, false},
        {bytes({0x5A, 0x00, 0x22, 0x00}), 0, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.forward ? " fwd" : " back"));
        const auto hit = FindPattern(data, c.p, c.from, c.forward);
        ASSERT_EQ(hit.has_value(), c.at.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->address, *c.at);
        EXPECT_EQ(hit->wrapped, c.wrapped);
    }
    // Backward from 0 wraps round to the last match.
    const auto back = FindPattern(data, exact, 0, false);
    ASSERT_TRUE(back);
    // A match at the start address itself counts, so the search ends at 0 without wrapping.
    EXPECT_EQ(back->address, 0u);
    EXPECT_FALSE(back->wrapped);
    EXPECT_EQ(FindPattern(Bytes{}, exact, 0, true), std::nullopt);
}

TEST(FindPattern, DotMatchesWhatTheColumnShowsAsADot) {
    const Bytes data{'A', 0x00, 'B', 'A', 0xA5, 'B', 'A', 'x', 'B', 'A', 0x2C, 'B', 'A', 0x20, 'B'};
    // The literal is split because B is a hex digit and would be taken into the \xA5 escape.
    const auto p = ParseTextPattern(
        "A\xEF\xBD\xA5"
        "B");
    ASSERT_TRUE(p);
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at < data.size(); ++at)
        if (MatchesAt(data, at, *p)) found.push_back(at);
    // 0x00, 0xA5, the comma and the blank show as the dot; 'x' does not.
    EXPECT_EQ(found, (std::vector<std::size_t>{0, 3, 9, 12}));
}

TEST(FindPattern, AgreesWithAPlainScanOnRandomData) {
    std::mt19937 rng(9);
    Bytes data(5000);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng() % 4);  // few values, many matches
    const auto p = bytes({1, -1, 2});
    for (int round = 0; round < 200; ++round) {
        const std::size_t from = rng() % data.size();
        std::optional<std::size_t> want;
        // Visits each start once, up to the end and then on from 0. Starts near the end are
        // included, so MatchesAt has to refuse a pattern that no longer fits.
        for (std::size_t k = 0; k < data.size() && !want; ++k) {
            const std::size_t at = (from + k) % data.size();
            if (MatchesAt(data, at, p)) want = at;
        }
        const auto hit = FindPattern(data, p, from, true);
        ASSERT_EQ(hit.has_value(), want.has_value());
        if (hit) {
            EXPECT_EQ(hit->address, *want);
            // A hit below the start address can only be reached by passing the end.
            EXPECT_EQ(hit->wrapped, *want < from);
        }
    }
}

}  // namespace
}  // namespace zanto
