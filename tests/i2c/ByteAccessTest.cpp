// Byte Read and Byte Write at the grid's current cell, against the simulated 24Cxx chips.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <tuple>

#include "support/BoardRig.h"

namespace zanto {
namespace {

using sim::CommandKind;
using test::BoardRig24;

struct Cell {
    std::string chip;
    int address;
};
// Test names and failure messages show the case, not its bytes.
void PrintTo(const Cell& c, std::ostream* os) {
    *os << c.chip << "@0x" << std::hex << c.address;
}

class ByteAccessTest : public ::testing::TestWithParam<std::tuple<Cell, std::string>> {};

TEST_P(ByteAccessTest, ByteWriteLandsAtTheCellAddressAndByteReadFetchesIt) {
    const auto& [cell, firmware] = GetParam();
    BoardRig24 rig(cell.chip, firmware);
    rig.state.DataBuf[cell.address] = 0x5A;
    rig.host.selectAddress(cell.address);

    rig.commands.byteWrite();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
    EXPECT_EQ(rig.host.panels[1], "Finsh");
    auto expected = std::vector<std::uint8_t>(rig.size(), 0xFF);
    expected[cell.address] = 0x5A;
    EXPECT_EQ(rig.board.image(), expected);
    EXPECT_TRUE(rig.host.cellTexts.empty());  // a write leaves the grid alone

    // Read straight after the write: no wait of its own, the next operation's check covers tWR.
    rig.state.DataBuf[cell.address] = 0x00;
    rig.commands.byteRead();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
    EXPECT_EQ(rig.state.DataBuf[cell.address], 0x5A);

    rig.board.poke(cell.address, 0x0A);
    rig.commands.byteRead();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
    EXPECT_EQ(rig.state.DataBuf[cell.address], 0x0A);
    EXPECT_EQ(rig.host.cellTexts, (std::vector<std::string>{"0x5A", "0x0A"}));
    EXPECT_EQ(rig.host.panelRefreshes, 2);
    EXPECT_EQ(rig.host.panels[1], "Finsh");
    // Only that byte of the buffer changed.
    expected[cell.address] = 0x0A;
    EXPECT_EQ(rig.state.DataBuf, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ByteAccessTest,
    ::testing::Combine(::testing::Values(Cell{"24C16", 0x5A3}, Cell{"24C1024", 0x0123},
                                         Cell{"24C1024", 0x10000}, Cell{"24C1024", 0x1FFFF},
                                         Cell{"24C02", 0xFF}),
                       ::testing::Values(std::string("4.10"), std::string("5.00"))),
    [](const auto& param) {
        const Cell& cell = std::get<0>(param.param);
        return cell.chip + "_" + std::to_string(cell.address) + "_" +
               (std::get<1>(param.param) == "5.00" ? "BusCommands" : "PortLevel");
    });

// With bus-command firmware every bit of a single-byte access is one command, so the bits the
// board was asked to clock out spell the control and word-address bytes.
std::string busBits(BoardRig24& rig) {
    std::string bits;
    rig.board.setCommandObserver([&bits](const sim::CommandEvent& e) {
        if (e.kind == CommandKind::Bit1) bits += '1';
        if (e.kind == CommandKind::Bit0) bits += '0';
        if (e.kind == CommandKind::GetBit) bits += 'a';
        if (e.kind == CommandKind::SendByte || e.kind == CommandKind::GetByte) bits += '!';
    });
    rig.commands.byteRead();
    return bits;
}

TEST(ByteAccessAddressing, ControlAndWordAddressBytesOnTheBus) {
    struct Case {
        std::string chip;
        int address;
        std::string bits;
    };
    const std::vector<Case> cases = {
        // one-byte addressing: bits 10..8 in the control byte (0xAA, word 0xA3, read 0xAB)
        {"24C16", 0x5A3, "10101010a10100011a10101011a"},
        // two-byte addressing: bit 16 in the control byte (0xA2, 0x00 0x00, read 0xA3)
        {"24C1024", 0x10000, "10100010a00000000a00000000a10100011a"},
        {"24C1024", 0x0123, "10100000a00000001a00100011a10100001a"},
        {"24C02", 0x0F0, "10100000a11110000a10100001a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip + " " + std::to_string(c.address));
        BoardRig24 rig(c.chip, "5.00");
        rig.host.selectAddress(c.address);
        // Then eight data bits read and the master's no-acknowledge.
        EXPECT_EQ(busBits(rig), c.bits + "aaaaaaaa1");
        EXPECT_EQ(rig.link.ErrFlag, 0);
    }
}

TEST(ByteAccessCell, TextColumnCountsAsTheRowsLastByte) {
    BoardRig24 rig("24C02", "5.00");
    rig.board.poke(0x0F, 0x11);
    rig.board.poke(0x10, 0x22);
    rig.board.poke(0xFF, 0x33);
    rig.host.row = 1;
    rig.host.col = 17;
    rig.commands.byteRead();
    EXPECT_EQ(rig.state.DataBuf[0x0F], 0x11);
    EXPECT_EQ(rig.state.DataBuf[0x10], 0xFF);
    rig.host.row = 16;  // last row: column 17 would be one past the buffer
    rig.commands.byteRead();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.state.DataBuf[0xFF], 0x33);
}

TEST(ByteAccessCell, CellOutsideTheBufferIsRefusedBeforeTheBoardIsTouched) {
    struct Where {
        int row, col;
    };
    for (const Where w : {Where{17, 1}, Where{0, 1}, Where{1, 0}, Where{1, 18}, Where{100000, 5}}) {
        SCOPED_TRACE(std::to_string(w.row) + "," + std::to_string(w.col));
        BoardRig24 rig("24C02", "4.10");
        const auto before = rig.state.DataBuf;
        rig.host.row = w.row;
        rig.host.col = w.col;
        rig.commands.byteRead();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        rig.commands.byteWrite();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_EQ(rig.port.openCount(), 0);
        EXPECT_EQ(rig.board.stats().bytesIn, 0u);
        EXPECT_EQ(rig.host.panels[1], "選択したセルのアドレスがバッファの範囲外です。");
        EXPECT_EQ(rig.state.DataBuf, before);
        EXPECT_TRUE(rig.host.cellTexts.empty());
    }
}

TEST(ByteAccessFailure, NoChipLeavesBufferAndCellAlone) {
    for (const char* fw : {"4.10", "5.00"}) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("none", fw);
        rig.state.DataBuf[0x42] = 0x99;
        const auto before = rig.state.DataBuf;
        rig.host.selectAddress(0x42);
        rig.commands.byteRead();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_EQ(rig.state.DataBuf, before);
        EXPECT_TRUE(rig.host.cellTexts.empty());
        EXPECT_EQ(rig.host.panelRefreshes, 0);
        EXPECT_FALSE(rig.host.showed("Finsh"));
        EXPECT_TRUE(rig.host.showed("24Cxx ACK error"));
        EXPECT_EQ(rig.host.panels[1], "24Cxx Power on PortA error");

        rig.commands.byteWrite();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_FALSE(rig.host.showed("Finsh"));
        EXPECT_FALSE(rig.port.isOpen());
    }
}

TEST(ByteAccessFailure, SdaHeldLowFailsTheStartCondition) {
    for (const char* fw : {"4.10", "5.00"}) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("24C02", fw);
        rig.board.faults().holdSdaLow = true;
        rig.commands.byteRead();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        const auto seen = test::changes(rig.host.texts(1));
        ASSERT_GE(seen.size(), 3u);
        // Power on already sees SDA low; the start is the first step that fails the operation.
        EXPECT_EQ(seen[1], "24Cxx Power on PortA error");
        EXPECT_EQ(seen[2], "24Cxx StartBit PortA error1");
        EXPECT_EQ(seen.back(), "24Cxx Power on PortA error");
        EXPECT_TRUE(rig.host.cellTexts.empty());
    }
}

TEST(ByteAccessFailure, BoardWithoutTheTokenStopsBeforeTheBus) {
    BoardRig24 rig("24C02", "5.00");
    rig.board.setToken("OTHERS");
    rig.commands.byteWrite();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.host.panels[1], "プログラマ接続確認エラー。");
    EXPECT_EQ(rig.count(CommandKind::PortWrite), 0u);
    EXPECT_FALSE(rig.board.chipPowered());
}

}  // namespace
}  // namespace zanto
