// Byte and block transfers of Access93 against the simulated board's 93Cxx chips, at both
// firmware generations.

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "Rig.h"
#include "support/BoardRig.h"
#include "support/Images.h"

namespace zanto::test {
namespace {

using sim::CommandKind;

// Drives the byte and block transfers of Access93 on a simulated board and checks them from three
// sides: the texts and cells the host shows, the chip image, and the traffic on the line and pins.
// The traffic is read in frames, one for each time chip select goes on: a read has one frame per
// byte, a write has EWEN first and then a WRITE and a ready-poll frame per byte. At kBusFirmware
// the block transfers use SendBits93 and GetByte93, while EWEN and the byte transfers stay at port
// level. Faults are injected through the tap, the board settings or the host's event hook.
const std::string kReadDone = "読み出し終了。 (";
const std::string kWriteDone = "書き込み終了。 (";

// rfind with position 0 compares at the start only. Prefixes are used because the completion texts
// end in a number of seconds that depends on the run.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Searches the whole history of a panel, so it also finds a message that a later one has replaced.
// For an empty history the result is false.
bool anyStartsWith(const std::vector<std::string>& texts, const std::string& prefix) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return startsWith(t, prefix); });
}

long countOf(const std::vector<std::string>& texts, const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
}

// ---------------------------------------------------------------- round trips

using ChipAndFirmware = std::tuple<std::string, std::string>;

class RoundTrip93 : public ::testing::TestWithParam<ChipAndFirmware> {};

TEST_P(RoundTrip93, BlockWriteThenBlockReadGivesTheImageBack) {
    const auto& [chip, firmware] = GetParam();
    Rig rig(chip, firmware);
    const auto image = randomBytes(rig.size(), static_cast<std::uint32_t>(rig.size()));
    rig.state.DataBuf = image;

    rig.access.Write_93Cxx_all();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_TRUE(startsWith(rig.host.panelText(1), kWriteDone)) << rig.host.panelText(1);
    EXPECT_EQ(rig.board.image(), image);

    rig.state.resetBuffer();
    rig.access.Read_93Cxx_all();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_TRUE(startsWith(rig.host.panelText(1), kReadDone)) << rig.host.panelText(1);
    EXPECT_EQ(rig.state.DataBuf, image);
    EXPECT_EQ(rig.host.texts(3).back(), "100%");
}

INSTANTIATE_TEST_SUITE_P(Chips, RoundTrip93,
                         ::testing::Combine(::testing::Values("93C46", "93C56", "93C66", "93C76",
                                                              "93C86"),
                                            ::testing::Values(kPortFirmware, kBusFirmware)),
                         [](const auto& p) {
                             return std::get<0>(p.param) +
                                    (std::get<1>(p.param) == kBusFirmware ? "_fw5" : "_fw4");
                         });

// ---------------------------------------------------------------- byte access

struct ByteCase {
    const char* chip;
    int address;
};
void PrintTo(const ByteCase& c, std::ostream* os) {
    *os << c.chip << "@0x" << std::hex << c.address;
}

class ByteAccess93 : public ::testing::TestWithParam<std::tuple<ByteCase, std::string>> {};

TEST_P(ByteAccess93, ByteWriteLandsAtItsAddressAndByteReadFetchesIt) {
    const auto& [c, firmware] = GetParam();
    Rig rig(c.chip, firmware);
    rig.host.selectAddress(c.address);
    rig.state.DataBuf[static_cast<std::size_t>(c.address)] = 0x3C;

    rig.access.Write_93Cxx_single();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.host.panelText(1), "Finsh");
    EXPECT_EQ(rig.host.panelRefreshes, 1);
    // The chip starts out as all 0xFF, so comparing the full image also proves that no other
    // address was written.
    auto expected = std::vector<std::uint8_t>(rig.size(), 0xFF);
    expected[static_cast<std::size_t>(c.address)] = 0x3C;
    EXPECT_EQ(rig.board.image(), expected);

    // The chip gets a new value behind the program's back. A read that merely kept the 0x3C of the
    // write would be noticed, and 0x0A also tests the leading zero in the cell text.
    rig.board.poke(static_cast<std::uint32_t>(c.address), 0x0A);
    rig.state.resetBuffer();
    rig.access.Read_93Cxx_single();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.state.DataBuf[static_cast<std::size_t>(c.address)], 0x0A);
    // After the reset the buffer is all 0xFF, so size - 1 such bytes mean that the read stored
    // exactly one.
    EXPECT_EQ(std::count(rig.state.DataBuf.begin(), rig.state.DataBuf.end(), 0xFF),
              static_cast<long>(rig.size()) - 1);
    EXPECT_EQ(rig.host.cellTexts, std::vector<std::string>{"0x0A"});
    EXPECT_EQ(rig.host.panelRefreshes, 2);
    EXPECT_EQ(rig.host.panelText(1), "Finsh");

    // The byte transfers stay at port level whatever the firmware.
    EXPECT_EQ(rig.board.stats().count(CommandKind::SendBits93), 0u);
    EXPECT_EQ(rig.board.stats().count(CommandKind::GetByte93), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ByteAccess93,
    ::testing::Combine(::testing::Values(ByteCase{"93C46", 0x5A}, ByteCase{"93C66", 0x1A3},
                                         ByteCase{"93C86", 0x7FF}, ByteCase{"93C56", 0x00}),
                       ::testing::Values(kPortFirmware, kBusFirmware)),
    [](const auto& p) {
        // The address appears in decimal here: 0x5A on a 93C46 gives "93C46_90_fw4". PrintTo shows
        // it in hexadecimal instead.
        return std::string(std::get<0>(p.param).chip) + "_" +
               std::to_string(std::get<0>(p.param).address) +
               (std::get<1>(p.param) == kBusFirmware ? "_fw5" : "_fw4");
    });

TEST(ByteAccess93, ByteReadShowsTheCellWithTwoUpperCaseDigits) {
    for (auto [value, text] :
         {std::pair{0xFF, "0xFF"}, std::pair{0x00, "0x00"}, std::pair{0xAB, "0xAB"}}) {
        Rig rig("93C46");
        rig.board.poke(0x13, static_cast<std::uint8_t>(value));
        rig.host.selectAddress(0x13);
        rig.access.Read_93Cxx_single();
        EXPECT_EQ(rig.host.cellTexts, std::vector<std::string>{text});
    }
}

TEST(ByteAccess93, TextColumnCountsAsTheRowsLastByte) {
    Rig rig("93C46");
    // Rows and columns count from 1 with 16 bytes to a row, so row 8 starts at (8 - 1) * 16 = 112.
    // Column 17 is taken as column 16, which gives 112 + 15 = 127.
    rig.host.row = 8;  // last row of 128 bytes
    rig.host.col = 17;
    rig.state.DataBuf[127] = 0x42;
    rig.access.Write_93Cxx_single();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.board.peek(127), 0x42);

    rig.board.poke(127, 0x24);
    rig.access.Read_93Cxx_single();
    EXPECT_EQ(rig.state.DataBuf[127], 0x24);
}

TEST(ByteAccess93, CellOutsideTheBufferIsRefusedBeforeTheLine) {
    struct Cell {
        int row, col;
    };
    for (Cell cell : {Cell{9, 1}, Cell{0, 1}, Cell{1, 0}, Cell{1, 18}}) {
        for (bool write : {false, true}) {
            Rig rig("93C46");
            rig.host.row = cell.row;
            rig.host.col = cell.col;
            write ? rig.access.Write_93Cxx_single() : rig.access.Read_93Cxx_single();
            EXPECT_EQ(rig.link.ErrFlag, 1);
            EXPECT_EQ(rig.host.panelText(1), texts::kAddressOutside);
            EXPECT_TRUE(rig.tap.writes.empty()) << cell.row << "," << cell.col;
            EXPECT_TRUE(rig.host.cellTexts.empty());
        }
    }
}

// With nothing in the socket no chip ever shows ready after the write: it fails.
TEST(ByteAccess93, ByteWriteToAnEmptySocketFailsWithoutReady) {
    Rig rig("none");
    rig.access.Write_93Cxx_single();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_TRUE(anyStartsWith({rig.host.panelText(1)}, Bus93::kNotReady));
    EXPECT_FALSE(rig.host.showed("Finsh"));
    // The failure must not skip the power-off at the end of the operation.
    EXPECT_FALSE(rig.board.chipPowered());
}

// A chip slower than the line: the byte write waits for its ready status before power off.
TEST(ByteAccess93, ByteWriteWaitsForASlowChip) {
    Rig rig("93C46", kBusFirmware);
    rig.board.setWriteTimeScale(8.0);  // 40 ms
    rig.host.selectAddress(0x21);
    rig.state.DataBuf[0x21] = 0x3C;
    rig.connect();
    rig.access.Write_93Cxx_single();
    EXPECT_EQ(rig.link.ErrFlag, 0) << rig.host.panelText(1);
    EXPECT_EQ(rig.host.panelText(1), "Finsh");
    EXPECT_EQ(rig.board.peek(0x21), 0x3C);
    // EWEN, WRITE, then the ready poll: DO read again while the chip is still busy.
    const auto frames = commandFrames(rig.tap.writes);
    ASSERT_EQ(frames.size(), 3u);
    // A chip that is ready at once needs a single read of DO, as the traffic tests show. Three or
    // more prove that the poll was repeated while the 40 ms cycle ran.
    EXPECT_GE(countCommands(frames[2]).portReads, 3);
    EXPECT_FALSE(rig.board.chip()->busy());
}

// The ready poll on the line's own clock: a chip gets its whole wait, however many reads of
// DO the firmware fits into it, and one that never gets ready fails soon after.
TEST(ByteAccess93, ReadyPollWaitsItsWholeTimeOnTheLine) {
    struct Result {
        bool ok;
        std::uint8_t cell;
        std::string panel;
        double seconds;
    };
    auto byteWrite = [](const char* firmware, double scale) {
        BoardRig93 rig("93C46", firmware);
        rig.board.setWriteTimeScale(scale);  // of the 5 ms write cycle
        rig.host.selectAddress(0x21);
        rig.state.DataBuf[0x21] = 0x3C;
        Read_Version(rig.link, rig.settings);
        const double start = rig.clock.now();
        rig.access.Write_93Cxx_single();
        return Result{rig.link.ErrFlag == 0, rig.board.peek(0x21), rig.host.panelText(1),
                      rig.clock.now() - start};
    };
    for (const char* firmware : {kBusFirmware, kPortFirmware}) {
        const Result quick = byteWrite(firmware, 0.01);
        ASSERT_TRUE(quick.ok) << firmware << ": " << quick.panel;

        const Result slow = byteWrite(firmware, 9.0);  // 45 ms
        EXPECT_TRUE(slow.ok) << firmware << ": " << slow.panel;
        EXPECT_EQ(slow.cell, 0x3C) << firmware;

        const Result stuck = byteWrite(firmware, 30.0);
        EXPECT_FALSE(stuck.ok) << firmware;
        EXPECT_TRUE(startsWith(stuck.panel, Bus93::kNotReady)) << firmware << ": " << stuck.panel;
        // The poll's own time, beside the rest of the byte write.
        const double poll = stuck.seconds - quick.seconds;
        EXPECT_GE(poll, Bus93::kReadyPollSeconds - 0.01) << firmware;
        EXPECT_LT(poll, Bus93::kReadyPollSeconds + 0.02) << firmware;
    }
}

// A clock that never moves (and a chip that therefore never finishes): the poll still ends,
// after its cap of reads.
TEST(ByteAccess93, ReadyPollEndsWithAClockThatDoesNotMove) {
    Rig rig("93C46", kBusFirmware);
    rig.board.setExternalClock(true);
    rig.host.selectAddress(0x21);
    rig.state.DataBuf[0x21] = 0x3C;
    rig.connect();
    rig.access.Write_93Cxx_single();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_TRUE(startsWith(rig.host.panelText(1), Bus93::kNotReady)) << rig.host.panelText(1);
    const auto reads = rig.board.stats().count(CommandKind::PortRead);
    EXPECT_GE(reads, std::uint64_t{Bus93::kReadyPollTries});
    EXPECT_LE(reads, std::uint64_t{Bus93::kReadyPollTries} + 8);
}

TEST(ByteAccess93, FailedConnectionCheckLeavesTheChipUnpowered) {
    for (int op = 0; op < 4; ++op) {
        Rig rig("93C46");
        // The board still answers, but with a token that the connection check does not accept. All
        // four operations then have to stop before they touch a port.
        rig.board.setToken("MOXTEX");
        switch (op) {
            case 0:
                rig.access.Read_93Cxx_single();
                break;
            case 1:
                rig.access.Write_93Cxx_single();
                break;
            case 2:
                rig.access.Read_93Cxx_all();
                break;
            default:
                rig.access.Write_93Cxx_all();
                break;
        }
        EXPECT_EQ(rig.link.ErrFlag, 1);
        // Neither a port value nor a port direction was sent, so the socket pins were left as they
        // were.
        EXPECT_EQ(rig.board.stats().count(CommandKind::PortWrite), 0u) << op;
        EXPECT_EQ(rig.board.stats().count(CommandKind::PortDir), 0u) << op;
        EXPECT_TRUE(rig.host.cellTexts.empty());
        EXPECT_EQ(rig.host.panelRefreshes, 0);
        EXPECT_FALSE(anyStartsWith(rig.host.texts(1), "Finsh"));
    }
}

TEST(ByteAccess93, BitReadTimeOutsStoreNothing) {
    Rig rig("93C46");
    rig.board.poke(0x5A, 0x77);
    rig.host.selectAddress(0x5A);
    rig.state.DataBuf[0x5A] = 0x11;
    // Cut the line at the first bit read (the power-on read-back is the first port B read).
    int portBReads = 0;
    // The counter is only raised for port B reads, because && stops at the first false part. Count
    // 1 is the power-on read-back and count 2 the first data bit.
    rig.tap.cutWhen = [&](const Command& c) {
        return c == Command{'m', 'r', 'b'} && ++portBReads == 2;
    };
    rig.access.Read_93Cxx_single();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    // The bit loop runs on after the first failure, so each of the eight bits reports its own
    // error. The message of a later step then takes its place in the panel.
    EXPECT_EQ(countOf(rig.host.texts(1), Bus93::kDataReadError), 8);
    EXPECT_EQ(rig.host.panelText(1), Bus93::kPowerPortAError);
    // The old 0x11 stays: neither the chip's 0x77 nor a byte made up of missing bits may reach the
    // buffer.
    EXPECT_EQ(rig.state.DataBuf[0x5A], 0x11);
    EXPECT_TRUE(rig.host.cellTexts.empty());
    EXPECT_EQ(rig.host.panelRefreshes, 0);
    EXPECT_FALSE(anyStartsWith(rig.host.texts(1), "Finsh"));
}

// The write refreshes the panel whatever happened, and says "Finsh" only on a clean link.
TEST(ByteAccess93, FailedByteWriteRefreshesThePanelWithoutFinsh) {
    Rig rig("93C46");
    rig.tap.cutWhen = [](const Command& c) { return c == Command{'m', 'r', 'a'}; };
    rig.access.Write_93Cxx_single();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.host.panelRefreshes, 1);
    EXPECT_EQ(rig.host.panelText(1), Bus93::kPowerPortAError);
}

// A failed pin check only shows its text; the operation completes and "Finsh" replaces it.
TEST(ByteAccess93, PinCheckMessageIsReplacedByFinsh) {
    Rig rig("93C46");
    rig.board.poke(0x10, 0x5A);
    rig.host.selectAddress(0x10);
    // Bit 0x08 of port C is the chip-select line, the same bit StepLog watches. Setting it in the
    // reply makes the read-back differ from what was written, although the chip itself works
    // normally.
    rig.tap.mangle = [](const Command& c, std::vector<std::uint8_t>& reply) {
        if (c == Command{'m', 'r', 'c'} && !reply.empty()) reply[0] |= 0x08;
    };
    rig.access.Read_93Cxx_single();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.host.texts(1).front(), Bus93::kPowerPortCError);
    EXPECT_EQ(rig.host.panelText(1), "Finsh");
    EXPECT_EQ(rig.state.DataBuf[0x10], 0x5A);
}

// ---------------------------------------------------------------- bits on the bus

TEST(Instructions93, EwenHasTenOrTwelveBitsEndingInZeros) {
    // The number is the address width, and EWEN is as long as start, opcode and address together:
    // 3 + 7 = 10 bits for the 93C46, 12 for the 93C66 and 14 for the 93C86.
    for (auto [chip, bits] :
         {std::pair{"93C46", 7}, std::pair{"93C66", 9}, std::pair{"93C86", 11}}) {
        Rig rig(chip);
        rig.host.selectAddress(0x55);
        rig.state.DataBuf[0x55] = 0x96;
        rig.access.Write_93Cxx_single();
        // EWEN, WRITE and the ready poll's frame.
        ASSERT_EQ(rig.pins.frames.size(), 3u) << chip;
        // The ready poll raises chip select without a single clock, so its frame holds no bits.
        EXPECT_TRUE(rig.pins.frames[2].empty()) << chip;
        // Start bit 1, opcode 00, then two ones that mark EWEN within that opcode. The resize
        // fills the rest of the address field with zeros.
        std::vector<int> ewen = {1, 0, 0, 1, 1};
        ewen.resize(static_cast<std::size_t>(3 + bits), 0);
        EXPECT_EQ(rig.pins.frames[0], ewen) << chip;
        EXPECT_EQ(rig.pins.frames[1],
                  concat(concat({1, 0, 1}, bitsOf(0x55, bits)), bitsOf(0x96, 8)))
            << chip;
    }
}

// A device file may name fewer than two address bits (0 is allowed): EWEN then ends after its
// mark, and nothing breaks.
TEST(Instructions93, EwenWithFewerThanTwoAddressBitsEndsAfterItsMark) {
    for (const int bits : {0, 1}) {
        Rig rig("93C46");
        rig.state.AddrBits93 = bits;
        rig.host.selectAddress(0);
        rig.access.Write_93Cxx_single();
        ASSERT_GE(rig.pins.frames.size(), 1u) << bits;
        EXPECT_EQ(rig.pins.frames[0], (std::vector<int>{1, 0, 0, 1, 1})) << bits;
    }
}

TEST(Instructions93, ReadAt5AWithSevenAddressBits) {
    Rig rig("93C46");
    rig.host.selectAddress(0x5A);
    rig.access.Read_93Cxx_single();
    ASSERT_EQ(rig.pins.frames.size(), 1u);
    const std::vector<int>& frame = rig.pins.frames[0];
    // Start, opcode and address, then eight clocks for the data (DI held low).
    ASSERT_EQ(frame.size(), 18u);
    // Start bit 1 and opcode 10, then 0x5A in seven bits: 1011010. The highest bit goes first.
    EXPECT_EQ(std::vector<int>(frame.begin(), frame.begin() + 10),
              (std::vector<int>{1, 1, 0, 1, 0, 1, 1, 0, 1, 0}));
    EXPECT_EQ(std::vector<int>(frame.begin() + 10, frame.end()), std::vector<int>(8, 0));
}

// The bus-step commands of each chip-select frame, as the board received them.
struct StepLog {
    // The observer keeps a pointer to this object, so a StepLog must stay in place as long as the
    // board may still run commands.
    explicit StepLog(sim::Board& board) {
        board.setCommandObserver([this](const sim::CommandEvent& e) {
            // Setting the chip-select bit opens a new frame; clearing it adds nothing. A frame is
            // not closed, so whatever follows belongs to the latest one until the next select.
            if (e.kind == CommandKind::PortWrite && e.bytes[2] == 'c') {
                if ((e.bytes[3] & 0x08) != 0) frames.emplace_back();
                return;
            }
            if (frames.empty()) return;
            if (e.kind == CommandKind::SendBits93) {
                // Keeps the command letter, the number of bits and the value as high and low byte,
                // in the form the tests write their expected fields.
                frames.back().push_back({'0', e.bytes[1], e.bytes[2], e.bytes[3]});
            } else if (e.kind == CommandKind::GetByte93) {
                frames.back().push_back({'8'});
            } else if (e.kind == CommandKind::PortWrite) {
                ++portWrites;
            }
        });
    }
    std::vector<std::vector<Command>> frames;
    long portWrites = 0;
};

TEST(Instructions93, BusCommandFirmwareSendsFieldsAsSendBits93) {
    Rig rig("93C66", kBusFirmware);
    rig.state.DataBuf = randomBytes(rig.size(), 7);
    StepLog log(rig.board);
    rig.access.Write_93Cxx_all();
    ASSERT_EQ(rig.link.ErrFlag, 0);
    // EWEN, then per byte its WRITE and the ready poll's frame.
    ASSERT_EQ(log.frames.size(), 1u + 2u * 512u);

    // EWEN stays bit by bit: twelve clocks from port writes, no bus-step command.
    EXPECT_TRUE(log.frames[0].empty());
    EXPECT_EQ(rig.pins.frames[0], (std::vector<int>{1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}));

    const std::uint8_t value = rig.state.DataBuf[0x1A3];
    const std::vector<Command> writeAt1A3 = {
        {'0', 3, 0x00, 0x05}, {'0', 9, 0x01, 0xA3}, {'0', 8, 0x00, value}};
    EXPECT_EQ(log.frames[1 + 2 * 0x1A3], writeAt1A3);
    EXPECT_TRUE(log.frames[2 + 2 * 0x1A3].empty());

    StepLog readLog(rig.board);
    rig.state.resetBuffer();
    rig.access.Read_93Cxx_all();
    ASSERT_EQ(readLog.frames.size(), 512u);
    const std::vector<Command> readAt1A3 = {{'0', 3, 0x00, 0x06}, {'0', 9, 0x01, 0xA3}, {'8'}};
    EXPECT_EQ(readLog.frames[0x1A3], readAt1A3);
    EXPECT_EQ(rig.state.DataBuf[0x1A3], value);
}

// ---------------------------------------------------------------- traffic per byte

struct TrafficCase {
    const char* name;
    const char* firmware;
    bool write;
    // Expected numbers for one chip-select frame, both chip-select writes included.
    int portWrites, portReads, sendBits93, getByte93;
};
void PrintTo(const TrafficCase& c, std::ostream* os) {
    *os << c.name;
}

class Traffic93 : public ::testing::TestWithParam<TrafficCase> {};

// Counted in the middle of a 93C46 block transfer: one chip-select frame is one chip byte.
TEST_P(Traffic93, CommandsPerChipByte) {
    const TrafficCase& c = GetParam();
    Rig rig("93C46", c.firmware);
    rig.state.DataBuf = randomBytes(rig.size(), 3);
    c.write ? rig.access.Write_93Cxx_all() : rig.access.Read_93Cxx_all();
    ASSERT_EQ(rig.link.ErrFlag, 0);
    const auto frames = commandFrames(rig.tap.writes);
    // A write has EWEN first and a ready poll after every byte.
    ASSERT_EQ(frames.size(), c.write ? 1u + 2u * 128u : 128u);
    const std::size_t mid = c.write ? 65 : 64;
    const std::size_t last = c.write ? frames.size() - 2 : frames.size() - 1;
    for (std::size_t i : {std::size_t{1}, mid, last}) {
        const CommandCounts n = countCommands(frames[i]);
        EXPECT_EQ(n.portWrites, c.portWrites) << i;
        EXPECT_EQ(n.portReads, c.portReads) << i;
        EXPECT_EQ(n.sendBits93, c.sendBits93) << i;
        EXPECT_EQ(n.getByte93, c.getByte93) << i;
        EXPECT_EQ(n.dirs + n.other, 0) << i;
        if (!c.write) continue;
        // Chip select on and off, one read of DO that finds the chip ready.
        const CommandCounts ready = countCommands(frames[i + 1]);
        EXPECT_EQ(ready.portWrites, 2) << i;
        EXPECT_EQ(ready.portReads, 1) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Bus93, Traffic93,
                         ::testing::Values(
                             // Chip select on and off around: 30 writes for start, opcode and seven
                             // address bits, 16 writes and 8 reads for the data.
                             TrafficCase{"ReadPortLevel", kPortFirmware, false, 2 + 30 + 16, 8, 0,
                                         0},
                             // 18 bits of three writes each.
                             TrafficCase{"WritePortLevel", kPortFirmware, true, 2 + 54, 0, 0, 0},
                             TrafficCase{"ReadBusCommands", kBusFirmware, false, 2, 0, 2, 1},
                             TrafficCase{"WriteBusCommands", kBusFirmware, true, 2, 0, 3, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Traffic93, ByteReadAndByteWriteCosts) {
    Rig rig("93C46", kBusFirmware);
    rig.connect();
    rig.access.Read_93Cxx_single();
    auto frames = commandFrames(rig.tap.writes);
    ASSERT_EQ(frames.size(), 1u);
    CommandCounts read = countCommands(frames[0]);
    // The firmware offers bus commands, yet the count is that of the port-level read: 2 for chip
    // select, 3 * 10 for the bits sent and 2 * 8 for the bits received.
    EXPECT_EQ(read.portWrites, 2 + 30 + 16);
    EXPECT_EQ(read.portReads, 8);

    rig.connect();
    rig.access.Write_93Cxx_single();
    frames = commandFrames(rig.tap.writes);
    // EWEN, WRITE and ready poll are the write's own frames. The earlier read's frame must no
    // longer be in the log, or there would be four.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(countCommands(frames[2]).portWrites, 2);  // the ready poll
    EXPECT_EQ(countCommands(frames[2]).portReads, 1);
    // 10 EWEN bits and 18 WRITE bits, three writes each, and the two chip selects of each.
    EXPECT_EQ(countCommands(frames[0]).portWrites + countCommands(frames[1]).portWrites, 84 + 4);
    EXPECT_EQ(countCommands(frames[0]).portReads + countCommands(frames[1]).portReads, 0);
}

// ---------------------------------------------------------------- range and progress

TEST(Range93, SmallDeviceMovesTheSelectorBeforeTheReadsCheck) {
    for (bool goodCheck : {true, false}) {
        Rig rig("93C46");
        rig.state.AccessSize = 12;  // 4096 bytes
        if (!goodCheck) rig.board.setToken("NOBODY");
        rig.access.Read_93Cxx_all();
        // The selector counts from 0 with 16 bytes as its first line, so the index is AccessSize -
        // 4: a 93C46 with 2^7 bytes gives 3. The read moves it even if the check then fails.
        EXPECT_EQ(rig.host.sizeSelections, std::vector<int>{3}) << goodCheck;
        EXPECT_EQ(rig.state.AccessSize, 7);
        // The setting stores the line number of the selector, not the AccessSize of 7.
        EXPECT_EQ(rig.settings.read("Settings", "AccessSize", ""), "3");
        EXPECT_EQ(rig.link.ErrFlag, goodCheck ? 0 : 1);
        EXPECT_EQ(rig.pins.frames.size(), goodCheck ? 128u : 0u);
    }
}

TEST(Range93, SmallDeviceMovesTheSelectorOnlyAfterAGoodCheckAndEwen) {
    {
        Rig rig("93C46");
        rig.state.AccessSize = 12;
        rig.board.setToken("NOBODY");
        rig.access.Write_93Cxx_all();
        EXPECT_TRUE(rig.host.sizeSelections.empty());
        EXPECT_EQ(rig.state.AccessSize, 12);
    }
    Rig rig("93C46");
    rig.state.AccessSize = 12;
    // The value 99 cannot be taken for a real count, so a hook that was not called is noticed
    // below.
    std::size_t framesAtSelection = 99;
    bool poweredAtSelection = false;
    // The hook samples the state at the very moment of the selection. Looking afterwards could not
    // show whether EWEN and power-on came before it.
    rig.host.onSelect = [&] {
        framesAtSelection = rig.pins.frames.size();
        poweredAtSelection = rig.board.chipPowered();
    };
    rig.access.Write_93Cxx_all();
    EXPECT_EQ(rig.host.sizeSelections, std::vector<int>{3});
    EXPECT_EQ(framesAtSelection, 1u);  // EWEN only
    EXPECT_TRUE(poweredAtSelection);
    EXPECT_EQ(rig.pins.frames.size(), 1u + 2u * 128u);
}

TEST(Range93, EqualSizesSelectTheLastLineAgain) {
    Rig rig("93C56");
    rig.access.Read_93Cxx_all();
    EXPECT_EQ(rig.host.sizeSelections, std::vector<int>{4});
    EXPECT_EQ(rig.host.texts(3).back(), "100%");
}

TEST(Range93, LargeDeviceWithSmallAccessSizeTouchesOnlyTheRange) {
    const auto chipImage = randomBytes(2048, 11);
    {
        Rig rig("93C86");
        rig.board.load(chipImage);
        rig.state.AccessSize = 8;
        rig.access.Read_93Cxx_all();
        EXPECT_EQ(rig.link.ErrFlag, 0);
        EXPECT_TRUE(rig.host.sizeSelections.empty());
        EXPECT_TRUE(std::equal(rig.state.DataBuf.begin(), rig.state.DataBuf.begin() + 256,
                               chipImage.begin()));
        EXPECT_TRUE(std::all_of(rig.state.DataBuf.begin() + 256, rig.state.DataBuf.end(),
                                [](std::uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(rig.pins.frames.size(), 256u);
    }
    Rig rig("93C86", kBusFirmware);
    rig.board.load(chipImage);
    rig.state.AccessSize = 8;
    rig.state.DataBuf = randomBytes(2048, 12);
    rig.access.Write_93Cxx_all();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    const auto after = rig.board.image();
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 256, rig.state.DataBuf.begin()));
    EXPECT_TRUE(std::equal(after.begin() + 256, after.end(), chipImage.begin() + 256));
}

// ---------------------------------------------------------------- link failures

class LinkLoss93 : public ::testing::TestWithParam<std::string> {};

TEST_P(LinkLoss93, BlockReadEndsAtTheFailedByte) {
    Rig rig("93C66", GetParam());
    const auto chipImage = randomBytes(512, 5);
    rig.board.load(chipImage);
    // Cut the line as the 41st byte's instruction starts.
    int csOn = 0;
    rig.tap.cutWhen = [&](const Command& c) { return isCsWrite(c, true) && ++csOn == 41; };
    rig.access.Read_93Cxx_all();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_TRUE(
        std::equal(rig.state.DataBuf.begin(), rig.state.DataBuf.begin() + 40, chipImage.begin()));
    EXPECT_TRUE(std::all_of(rig.state.DataBuf.begin() + 41, rig.state.DataBuf.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));
    // The failed byte is composed of what arrived: nothing.
    EXPECT_EQ(rig.state.DataBuf[40], 0x00);
    EXPECT_EQ(commandFrames(rig.tap.writes).size(), 41u);
    EXPECT_FALSE(anyStartsWith(rig.host.texts(1), kReadDone));
    EXPECT_EQ(rig.host.panelText(1), Bus93::kPowerPortAError);
}

TEST_P(LinkLoss93, BlockWriteEndsAtTheFailedByte) {
    const bool busCommands = GetParam() == kBusFirmware;
    Rig rig("93C86", GetParam());
    rig.state.DataBuf = randomBytes(2048, 9);
    int csOn = 0;
    // EWEN, then a WRITE frame and a ready-poll frame per byte: cut as the 41st byte starts.
    rig.tap.cutWhen = [&](const Command& c) {
        return isCsWrite(c, true) && ++csOn == 1 + 2 * 40 + 1;
    };
    const double start = rig.clock.t;
    rig.access.Write_93Cxx_all();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_FALSE(anyStartsWith(rig.host.texts(1), kWriteDone));
    EXPECT_EQ(rig.host.panelText(1), Bus93::kPowerPortAError);
    // EWEN and 40 bytes with their ready polls went through, then the 41st byte's frame; the
    // loop stops at the first step that got no reply (bus commands: the byte's first field;
    // port level: its ready poll) instead of going on for the 2007 bytes left.
    EXPECT_EQ(commandFrames(rig.tap.writes).size(), busCommands ? 82u : 83u);
    EXPECT_LT(rig.clock.t - start, 10.0);
    const auto chip = rig.board.image();
    EXPECT_TRUE(std::equal(chip.begin(), chip.begin() + 39, rig.state.DataBuf.begin()));
}

INSTANTIATE_TEST_SUITE_P(Firmware, LinkLoss93, ::testing::Values(kPortFirmware, kBusFirmware),
                         [](const auto& p) { return p.param == kBusFirmware ? "fw5" : "fw4"; });

// The window's other controls stay usable in a transfer; a file load recreates the buffer under
// it (the block transfers' case is in tests/transfer).
TEST(BufferChange93, SmallerBufferUnderAByteReadStoresNothing) {
    Rig rig("93C46");
    rig.host.selectAddress(0x5A);
    int turns = 0;
    rig.host.onEvents = [&] {
        if (++turns == 20) rig.state.DataBuf.assign(16, 0x00);
    };
    rig.access.Read_93Cxx_single();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.host.panelText(1), texts::kAddressOutside);
    EXPECT_TRUE(rig.host.cellTexts.empty());
    EXPECT_EQ(rig.state.DataBuf, std::vector<std::uint8_t>(16, 0x00));
    // The instruction still went out whole for the address chosen at the start.
    ASSERT_EQ(rig.pins.frames.size(), 1u);
    EXPECT_EQ(std::vector<int>(rig.pins.frames[0].begin() + 3, rig.pins.frames[0].begin() + 10),
              bitsOf(0x5A, 7));
}

}  // namespace
}  // namespace zanto::test
