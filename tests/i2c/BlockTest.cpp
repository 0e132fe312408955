// Block Read and Block Write: range and size list, progress, failures, and the traffic on the
// line, against the simulated board's 24Cxx chips.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/BoardRig.h"
#include "support/Images.h"

namespace zanto {
namespace {

using sim::CommandKind;
using test::BoardRig24;

const char* const kFirmwares[] = {"4.10", "5.00"};

TEST(BlockRange, WholeSmallChipSelectsTheSizeListAgain) {
    for (const char* fw : kFirmwares) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("24C02", fw);
        rig.board.load(test::randomBytes(256, 3));
        rig.commands.blockRead();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
        EXPECT_EQ(rig.host.sizeSelections, std::vector<int>{4});
        EXPECT_EQ(rig.settings.read("Settings", "AccessSize", ""), "4");
        EXPECT_EQ(rig.host.panels[3], "100%");
        EXPECT_EQ(rig.state.DataBuf, rig.board.image());
    }
}

TEST(BlockRange, AccessSizeSmallerThanTheChipReadsOnlyTheRange) {
    for (const char* fw : kFirmwares) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("24C256", fw);
        rig.setAccessBytes(256);
        const auto image = test::randomBytes(rig.size(), 5);
        rig.board.load(image);
        rig.commands.blockRead();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
        EXPECT_TRUE(rig.host.sizeSelections.empty());
        EXPECT_EQ(rig.state.AccessSize, 8);
        for (std::size_t a = 0; a < rig.size(); ++a)
            ASSERT_EQ(rig.state.DataBuf[a], a < 256 ? image[a] : 0xFF) << a;
    }
}

TEST(BlockWritePages, RangeSmallerThanAPageEndsThePageThere) {
    for (const char* fw : kFirmwares) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("24C32", fw);  // 32-byte pages
        rig.setAccessBytes(16);
        rig.state.DataBuf = test::randomBytes(rig.size(), 11);
        rig.commands.blockWrite();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
        const auto chip = rig.board.image();
        for (std::size_t a = 0; a < 64; ++a)
            EXPECT_EQ(chip[a], a < 16 ? rig.state.DataBuf[a] : 0xFF) << a;
    }
}

// Bytes the board was asked to shift out with "9", in order.
std::vector<std::uint8_t> sentBytes(BoardRig24& rig) {
    auto out = std::make_shared<std::vector<std::uint8_t>>();
    rig.board.setCommandObserver([out](const sim::CommandEvent& e) {
        if (e.kind == CommandKind::SendByte) out->push_back(e.bytes[1]);
    });
    rig.commands.blockWrite();
    return *out;
}

TEST(BlockWritePages, EveryPageCarriesItsOwnControlByteAndWordAddress) {
    struct Case {
        std::string chip;
        int pageAddress;
        std::vector<std::uint8_t> header;
    };
    const std::vector<Case> cases = {
        {"24C16", 0x7F0, {0xAE, 0xF0}},           {"24C16", 0x000, {0xA0, 0x00}},
        {"24C04", 0x110, {0xA2, 0x10}},           {"24C1024", 0x10000, {0xA2, 0x00, 0x00}},
        {"24C1024", 0x1FF00, {0xA2, 0xFF, 0x00}}, {"24C64", 0x1FE0, {0xA0, 0x1F, 0xE0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip + " " + std::to_string(c.pageAddress));
        BoardRig24 rig(c.chip, "5.00");
        rig.state.DataBuf = test::randomBytes(rig.size(), 13);
        const auto sent = sentBytes(rig);
        ASSERT_EQ(rig.link.ErrFlag, 0);
        const std::size_t perPage = c.header.size() + test::chip24(c.chip).pageSize;
        const std::size_t page = c.pageAddress / test::chip24(c.chip).pageSize;
        // And the control byte of the acknowledge poll before the power goes off.
        ASSERT_EQ(sent.size(), perPage * (rig.size() / test::chip24(c.chip).pageSize) + 1);
        for (std::size_t i = 0; i < c.header.size(); ++i)
            EXPECT_EQ(sent[page * perPage + i], c.header[i]) << i;
        EXPECT_EQ(sent[page * perPage + c.header.size()], rig.state.DataBuf[c.pageAddress]);
    }
}

TEST(BlockReadAddressing, DummyWriteThenReadControlByteWithTheBitsOfTheLastAddress) {
    struct Case {
        std::string chip;
        std::vector<std::uint8_t> dummyWrite;
        std::string readControlBits;
    };
    const std::vector<Case> cases = {
        {"24C16", {0xA0, 0x00}, "10101111"},  // 0xAF: bits 10..8 of 0x7FF
        {"24C04", {0xA0, 0x00}, "10100011"},  // 0xA3
        {"24C02", {0xA0, 0x00}, "10100001"},         {"24C01", {0xA0, 0x00}, "10100001"},
        {"24C1024", {0xA0, 0x00, 0x00}, "10100001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        BoardRig24 rig(c.chip, "5.00");
        if (c.chip == "24C1024") rig.setAccessBytes(16);  // the first bytes are enough there
        std::vector<std::uint8_t> sent;
        std::string bitsBeforeData;
        bool dataStarted = false;
        rig.board.setCommandObserver([&](const sim::CommandEvent& e) {
            if (e.kind == CommandKind::SendByte) sent.push_back(e.bytes[1]);
            if (e.kind == CommandKind::GetByte) dataStarted = true;
            if (!dataStarted && e.kind == CommandKind::Bit1) bitsBeforeData += '1';
            if (!dataStarted && e.kind == CommandKind::Bit0) bitsBeforeData += '0';
        });
        rig.commands.blockRead();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.host.panels[1];
        EXPECT_EQ(sent, c.dummyWrite);
        EXPECT_EQ(bitsBeforeData, c.readControlBits);
    }
}

TEST(BlockWritePages, PageSizeBelowOneIsRefusedWithNothingSent) {
    for (int pageSize : {0, -1}) {
        BoardRig24 rig("24C02", "5.00");
        rig.state.PageSize = pageSize;
        rig.commands.blockWrite();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_EQ(rig.host.panels[1], "デバイス定義のページサイズが不正です。");
        EXPECT_EQ(rig.board.stats().bytesIn, 0u);
        EXPECT_EQ(rig.host.panelRefreshes, 1);  // the command still refreshes the panel
    }
}

// What the user saw in panel 1, repeats folded, after a Block Read of a socket without chip.
TEST(BlockFailure, NoChipMessageSequenceAndBufferKept) {
    struct Case {
        std::string fw;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"4.10",
         {"", "読み出し中.....", "24Cxx ACK error", "24Cxx ACK PortA error2", "24Cxx ACK error",
          "24Cxx StartBit PortA error1", "24Cxx ACK PortA error2", "24Cxx ACK error",
          "24Cxx DATA PortA error2", "24Cxx StopBit PortA error1", "24Cxx Power on PortA error"}},
        {"5.00",
         {"", "読み出し中.....", "24Cxx ACK error", "24Cxx StartBit PortA error1",
          "24Cxx ACK error", "24Cxx StopBit PortA error1", "24Cxx Power on PortA error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fw);
        BoardRig24 rig("none", c.fw);
        rig.state.DataBuf = test::randomBytes(256, 17);
        rig.host.gridFill();
        const auto before = rig.state.DataBuf;
        rig.commands.blockRead();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_EQ(test::changes(rig.host.texts(1)), c.texts);
        EXPECT_EQ(rig.state.DataBuf, before);
        EXPECT_EQ(rig.host.shownBuffer, before);
        EXPECT_EQ(rig.host.gridFills, 1);  // only the fill above
        EXPECT_FALSE(rig.port.isOpen());
    }
}

TEST(BlockFailure, WriteProtectedChipEndsAfterTheFirstPage) {
    for (const char* fw : kFirmwares) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("24C02", fw);  // 8-byte pages
        rig.board.setWriteProtect(true);
        rig.state.DataBuf = test::randomBytes(256, 19);
        rig.commands.blockWrite();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_TRUE(rig.host.showed("24Cxx ACK error"));
        // Named as what it is, after the power off's own texts.
        EXPECT_EQ(rig.host.panels[1], ProtectedText(0));
        EXPECT_EQ(rig.access.transfer()->writeStop(), WriteStop::Protected);
        EXPECT_EQ(rig.board.image(), std::vector<std::uint8_t>(256, 0xFF));
        if (std::string(fw) == "5.00") {
            // control byte, word address and the whole first page, then no further page
            EXPECT_EQ(rig.count(CommandKind::SendByte), 10u);
            EXPECT_EQ(rig.count(CommandKind::GetBit), 10u);
        }
        EXPECT_EQ(rig.host.panelRefreshes, 1);
    }
}

// A refused data byte on port-level firmware: the acknowledge read shows its text and the write
// shows it again, two writes of panel 1 (as a window that counts them sees) before the next
// byte's texts. Access24::missingAck names this test.
TEST(BlockFailure, RefusedByteShowsTheAckTextAsTheAcknowledgeAndItsCallerDo) {
    BoardRig24 rig("24C02", "4.10");
    rig.board.setWriteProtect(true);
    rig.state.DataBuf = test::randomBytes(256, 19);
    rig.commands.blockWrite();
    const auto shown = rig.host.texts(1);
    const auto first = std::find(shown.begin(), shown.end(), "24Cxx ACK error");
    ASSERT_NE(first, shown.end());
    const auto repeats = std::find_if(first, shown.end(),
                                      [](const std::string& t) { return t != "24Cxx ACK error"; }) -
                         first;
    EXPECT_EQ(repeats, 2);
}

TEST(BlockFailure, BoardFallingSilentMidReadEndsWithinTheTimeOuts) {
    for (const char* fw : kFirmwares) {
        SCOPED_TRACE(fw);
        BoardRig24 rig("24C64", fw);
        rig.board.load(test::randomBytes(rig.size(), 23));
        rig.state.DataBuf = test::randomBytes(rig.size(), 29);
        const auto before = rig.state.DataBuf;
        int events = 0;
        double silentAt = 0;
        rig.host.onEvents = [&] {
            // The block read lets events run once per byte; go silent some way in.
            if (++events == 2000 && !rig.board.faults().silent) {
                rig.board.faults().silent = true;
                silentAt = rig.clock.now();
            }
        };
        rig.commands.blockRead();
        ASSERT_TRUE(rig.board.faults().silent);
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_EQ(rig.state.DataBuf, before);
        EXPECT_EQ(rig.host.gridFills, 0);
        EXPECT_FALSE(rig.host.panels[1].starts_with("読み出し終了"));
        // At most the eight bit reads of one byte, the stop and the power-off each time out.
        EXPECT_LT(rig.clock.now() - silentAt, 11.5);
        EXPECT_FALSE(rig.port.isOpen());
    }
}

TEST(BlockTraffic, BusCommandFirmwareSendsOneCommandPerByteAndOneForTheAcknowledge) {
    BoardRig24 rig("24C02", "5.00");  // one-byte addressing, 8-byte pages, 32 pages
    rig.state.DataBuf = test::randomBytes(256, 31);
    rig.board.resetStats();
    rig.commands.blockWrite();
    ASSERT_EQ(rig.link.ErrFlag, 0);
    // The last page's write cycle is polled for (a start, the control byte, a stop) before
    // the power goes off.
    EXPECT_EQ(rig.count(CommandKind::SendByte), 256u + 32u * 2u + 1u);
    EXPECT_EQ(rig.count(CommandKind::GetBit), 256u + 32u * 2u + 1u);
    EXPECT_EQ(rig.count(CommandKind::Bit0) + rig.count(CommandKind::Bit1), 0u);
    // Start (three writes and reads) and stop (two) per page and the poll; power on and off.
    EXPECT_EQ(rig.count(CommandKind::PortWrite), 33u * 5u + 6u);
    EXPECT_EQ(rig.count(CommandKind::PortRead), 33u * 5u + 6u);

    rig.board.resetStats();
    rig.commands.blockRead();
    ASSERT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.count(CommandKind::GetByte), 256u);
    // Dummy write 0xA0, 0x00; the read control byte bit by bit; one master bit per byte.
    EXPECT_EQ(rig.count(CommandKind::SendByte), 2u);
    EXPECT_EQ(rig.count(CommandKind::GetBit), 3u);
    EXPECT_EQ(rig.count(CommandKind::Bit0) + rig.count(CommandKind::Bit1), 8u + 256u);
}

TEST(BlockTraffic, PortLevelFirmwareSendsEightThreeWriteBitsPerByte) {
    BoardRig24 rig("24C02", "4.10");
    rig.state.DataBuf = test::randomBytes(256, 37);
    rig.board.resetStats();
    rig.commands.blockWrite();
    ASSERT_EQ(rig.link.ErrFlag, 0);
    // The pages' bytes and the control byte of the poll before the power goes off.
    const std::uint64_t bytes = 256 + 32 * 2 + 1;
    EXPECT_EQ(rig.count(CommandKind::SendByte) + rig.count(CommandKind::GetBit), 0u);
    // Per byte: 8 bits of 3 writes, and an acknowledge of 3 writes, 2 direction changes, 1 read.
    EXPECT_EQ(rig.count(CommandKind::PortWrite), bytes * (8 * 3 + 3) + 33 * 5 + 6);
    EXPECT_EQ(rig.count(CommandKind::PortDir), bytes * 2 + 6);
    EXPECT_EQ(rig.count(CommandKind::PortRead), bytes + 33 * 5 + 6);

    rig.board.resetStats();
    rig.commands.blockRead();
    ASSERT_EQ(rig.link.ErrFlag, 0);
    // Each data bit is read like an acknowledge: three writes, two direction changes, one read.
    // Around them: 24 address and control bits, 3 acknowledges, 256 master bits, two starts,
    // one stop, power on and off.
    EXPECT_EQ(rig.count(CommandKind::PortRead), 256u * 8u + 3u + 2u * 3u + 2u + 6u);
    EXPECT_EQ(rig.count(CommandKind::PortDir), (256u * 8u + 3u) * 2u + 6u);
    EXPECT_EQ(rig.count(CommandKind::PortWrite),
              (256u * 8u + 3u) * 3u + (24u + 256u) * 3u + 2u * 3u + 2u + 6u);
}

}  // namespace
}  // namespace zanto
