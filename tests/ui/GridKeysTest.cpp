// Where the keyboard moves the grid's current cell, and the hex texts of the clipboard and the
// go-to box.
#include <gtest/gtest.h>

#include <vector>

#include "ui/GridKeys.h"

namespace zanto {
namespace {

struct MoveCase {
    GridCell from;
    GridMove move;
    GridCell to;
};

TEST(GridKeys, MovesStayOnTheByteCellsAndStopAtTheEdges) {
    constexpr int rows = 8;  // a 128-byte buffer
    constexpr int page = 3;
    const std::vector<MoveCase> cases = {
        // The first cell.
        {{1, 1}, GridMove::Left, {1, 1}},
        {{1, 1}, GridMove::Up, {1, 1}},
        {{1, 1}, GridMove::PageUp, {1, 1}},
        {{1, 1}, GridMove::Home, {1, 1}},
        {{1, 1}, GridMove::First, {1, 1}},
        {{1, 1}, GridMove::Right, {1, 2}},
        {{1, 1}, GridMove::Down, {2, 1}},
        {{1, 1}, GridMove::End, {1, 16}},
        // The last cell.
        {{8, 16}, GridMove::Right, {8, 16}},
        {{8, 16}, GridMove::Down, {8, 16}},
        {{8, 16}, GridMove::PageDown, {8, 16}},
        {{8, 16}, GridMove::End, {8, 16}},
        {{8, 16}, GridMove::Last, {8, 16}},
        {{8, 16}, GridMove::Left, {8, 15}},
        {{8, 16}, GridMove::Home, {8, 1}},
        // Across the ends of a row.
        {{2, 16}, GridMove::Right, {3, 1}},
        {{3, 1}, GridMove::Left, {2, 16}},
        // From the text column: as from the row's last byte.
        {{3, 17}, GridMove::Right, {4, 1}},
        {{3, 17}, GridMove::Left, {3, 15}},
        {{3, 17}, GridMove::Down, {4, 16}},
        {{3, 17}, GridMove::Home, {3, 1}},
        // Pages keep the column and stop at the first and last rows.
        {{2, 7}, GridMove::PageDown, {5, 7}},
        {{6, 7}, GridMove::PageDown, {8, 7}},
        {{5, 7}, GridMove::PageUp, {2, 7}},
        {{2, 7}, GridMove::PageUp, {1, 7}},
        {{5, 9}, GridMove::First, {1, 1}},
        {{5, 9}, GridMove::Last, {8, 16}},
        // A cell outside the grid (none current) comes back inside.
        {{0, 0}, GridMove::Right, {1, 2}},
        {{12, 3}, GridMove::Up, {7, 3}},
    };
    for (const MoveCase& c : cases) {
        const GridCell got = moveCell(c.from, c.move, rows, page);
        EXPECT_EQ(got, c.to) << "from " << c.from.row << "," << c.from.col << " move "
                             << static_cast<int>(c.move) << " gave " << got.row << "," << got.col;
    }
}

TEST(GridKeys, NoRowsNoCell) {
    EXPECT_EQ(moveCell({1, 1}, GridMove::Down, 0, 10), (GridCell{0, 0}));
    // A single row: up and down stay, left and right still move within it.
    EXPECT_EQ(moveCell({1, 5}, GridMove::Down, 1, 10), (GridCell{1, 5}));
    EXPECT_EQ(moveCell({1, 16}, GridMove::Right, 1, 10), (GridCell{1, 16}));
    // A page of no rows still moves one.
    EXPECT_EQ(moveCell({4, 5}, GridMove::PageDown, 8, 0), (GridCell{5, 5}));
}

TEST(GridKeys, ClipboardTextOfBytes) {
    EXPECT_EQ(hexBytesText(std::vector<std::uint8_t>{0x5A, 0x00, 0xFF}), "5A 00 FF");
    EXPECT_EQ(hexBytesText(std::vector<std::uint8_t>{0x0A}), "0A");
    EXPECT_EQ(hexBytesText({}), "");
}

TEST(GridKeys, HexTextFromTheClipboard) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* text;
        bool ok;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"5A 00 FF", true, {0x5A, 0x00, 0xFF}},
        {"5a,0x0f\r\n1\tFf", true, {0x5A, 0x0F, 0x01, 0xFF}},
        {"5A00FF", true, {0x5A, 0x00, 0xFF}},
        {"0X7e", true, {0x7E}},
        {"  42  ", true, {0x42}},
        {"", false, {}},
        {" \r\n ", false, {}},
        {"0x5A00", false, {}},  // one number, too large for a byte
        {"ABC", false, {}},     // odd run: where would the odd digit go
        {"5G", false, {}},
        {"0x", false, {}},
        {"12 zz", false, {}},
        {"-1", false, {}},
    };
    for (const Case& c : cases) {
        const auto got = parseHexBytes(c.text);
        ASSERT_EQ(got.has_value(), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(*got, c.bytes) << '"' << c.text << '"';
        }
    }
}

TEST(GridKeys, AddressOfTheGoToBox) {
    EXPECT_EQ(parseHexAddress("0x1F"), 31);
    EXPECT_EQ(parseHexAddress(" 7f "), 127);
    EXPECT_EQ(parseHexAddress("0x01FFFF"), 0x1FFFF);
    EXPECT_EQ(parseHexAddress("0"), 0);
    EXPECT_FALSE(parseHexAddress(""));
    EXPECT_FALSE(parseHexAddress("0x"));
    EXPECT_FALSE(parseHexAddress("xyz"));
    EXPECT_FALSE(parseHexAddress("12 34"));
    EXPECT_FALSE(parseHexAddress("-5"));
    EXPECT_FALSE(parseHexAddress("1234567890ABCDEF"));
}

}  // namespace
}  // namespace zanto
