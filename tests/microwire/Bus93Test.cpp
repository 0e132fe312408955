// The seven Microwire primitives against the simulated board and its 93Cxx chip.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Rig.h"
#include "microwire/Bus93.h"

namespace zanto::test {
namespace {

using sim::PortId;

// Drives the bus primitives against a simulated board and judges them from several sides: the
// commands the tap recorded, the latches and directions on the board, and the ErrFlag and panel
// texts left on the host side. Each test connects a fresh Rig, and those that send or read bits
// power the chip on first. Clearing the tap after that setup confines the expected sequences and
// counts to the primitive under test. Faults come in by silencing the board or by altering replies
// in the tap, and a set ErrFlag carries over into later calls.
const Command kReadB{'m', 'r', 'b'};

// Counts repeats of one message in a panel's history, which the latest text alone could not show.
long countOf(const std::vector<std::string>& texts, const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
}

TEST(Bus93, PowerOnAndOffSetLatchesAndDirections) {
    Rig rig("93C46");
    rig.connect();
    Bus93& bus = rig.access.bus();

    bus.PowerOn_93Cxx();
    EXPECT_TRUE(rig.board.chipPowered());
    EXPECT_EQ(rig.board.latch(PortId::A), 0x00);
    EXPECT_EQ(rig.board.latch(PortId::B), 0x40);
    EXPECT_EQ(rig.board.latch(PortId::C), 0x80);
    // A 0 bit makes the pin an output. 0xA7 is 1010 0111, so port B drives bits 6, 4 and 3
    // (supply, SK, DI) and leaves bit 2, DO, as an input for the chip to drive. In the same way
    // 0x77 drives bits 7 and 3 of port C, the latter being CS.
    EXPECT_EQ(rig.board.dir(PortId::A), 0xF9);
    EXPECT_EQ(rig.board.dir(PortId::B), 0xA7);
    EXPECT_EQ(rig.board.dir(PortId::C), 0x77);
    EXPECT_EQ(rig.link.PortBDir, 0xA7);
    // Three writes, three directions, three read-backs.
    CommandCounts on = countCommands(rig.tap.writes);
    EXPECT_EQ(on.portWrites, 3);
    EXPECT_EQ(on.dirs, 3);
    EXPECT_EQ(on.portReads, 3);

    rig.tap.clear();
    bus.PowerOff_93Cxx();
    EXPECT_FALSE(rig.board.chipPowered());
    EXPECT_EQ(rig.board.latch(PortId::B), 0x00);
    EXPECT_EQ(rig.board.latch(PortId::C), 0x80);
    EXPECT_EQ(rig.board.dir(PortId::A), 0xFF);
    EXPECT_EQ(rig.board.dir(PortId::B), 0xFF);
    // Bit 7 of port C stays driven, and its latch stays high at 0x80, while CS on bit 3 is
    // released.
    EXPECT_EQ(rig.board.dir(PortId::C), 0x7F);
    EXPECT_EQ(countCommands(rig.tap.writes).portReads, 3);

    EXPECT_TRUE(rig.host.texts(1).empty());
    EXPECT_EQ(rig.link.ErrFlag, 0);
}

TEST(Bus93, ChipSelectAndBitWritesUseTheirPortValues) {
    Rig rig("93C46");
    rig.connect();
    Bus93& bus = rig.access.bus();
    bus.PowerOn_93Cxx();
    rig.tap.clear();

    bus.CS_On_93Cxx();
    bus.Bit1_93Cxx();
    bus.Bit0_93Cxx();
    bus.CS_Off_93Cxx();
    // Each bit takes three port B writes: DI is set up with SK low, SK rises, SK falls. With the
    // supply bit 0x40 kept on, a 1 adds DI (0x08) and gives 0x48, 0x58, 0x48; a 0 gives 0x40,
    // 0x50, 0x40.
    const std::vector<Command> expected = {
        {'m', 'w', 'c', 0x88}, {'m', 'w', 'b', 0x48}, {'m', 'w', 'b', 0x58}, {'m', 'w', 'b', 0x48},
        {'m', 'w', 'b', 0x40}, {'m', 'w', 'b', 0x50}, {'m', 'w', 'b', 0x40}, {'m', 'w', 'c', 0x80},
    };
    EXPECT_EQ(rig.tap.writes, expected);
    ASSERT_EQ(rig.pins.frames.size(), 1u);
    EXPECT_EQ(rig.pins.frames[0], (std::vector<int>{1, 0}));
}

// A READ built from the primitives gets the byte the chip holds: the first DATA_93Cxx after the
// address already brings bit 7, the chip's dummy 0 having come with the last address bit.
TEST(Bus93, BitReadsReturnTheChipsDataMostSignificantFirst) {
    // 0xA5 reads the same in either bit order, so it cannot reveal a reversal. 0x01 and 0x80 can,
    // since each would come back as the other, and a read starting one bit early would turn 0x80
    // into 0x40.
    for (std::uint8_t value : {std::uint8_t{0xA5}, std::uint8_t{0x01}, std::uint8_t{0x80}}) {
        Rig rig("93C46");
        rig.board.poke(0x5A, value);
        rig.connect();
        Bus93& bus = rig.access.bus();
        bus.PowerOn_93Cxx();
        bus.CS_On_93Cxx();
        // Start bit 1 and READ opcode 10, followed by seven address bits for the 128 bytes of a
        // 93C46.
        bus.sendBits(0b110, 3);
        bus.sendBits(0x5A, 7);
        EXPECT_EQ(bus.receiveByte(), value);
        bus.CS_Off_93Cxx();
        bus.PowerOff_93Cxx();
        EXPECT_TRUE(rig.host.texts(1).empty());
        EXPECT_EQ(rig.link.ErrFlag, 0);
    }
}

TEST(Bus93, BitReadWrites50ReadsThenBringsSkLow) {
    Rig rig("93C46");
    rig.connect();
    Bus93& bus = rig.access.bus();
    bus.PowerOn_93Cxx();
    rig.tap.clear();
    bus.DATA_93Cxx();
    const std::vector<Command> expected = {{'m', 'w', 'b', 0x50}, kReadB, {'m', 'w', 'b', 0x40}};
    EXPECT_EQ(rig.tap.writes, expected);
    // PortBIn keeps the sample taken while SK was high: mask 0x58 expects supply and SK high and
    // DI low. DO (0x04) is outside the mask, so its level does not matter here.
    EXPECT_EQ(rig.link.PortBIn & 0x58, 0x50);
}

// Powered, selected and the READ of address 0 sent: the next bit read brings bit 7 of 0xFF.
Bus93& atFirstDataBit(Rig& rig) {
    rig.board.poke(0x00, 0xFF);
    rig.connect();
    Bus93& bus = rig.access.bus();
    bus.PowerOn_93Cxx();
    bus.CS_On_93Cxx();
    bus.sendBits(0b110, 3);
    bus.sendBits(0x00, 7);
    return bus;
}

TEST(Bus93, BitReadThatTimesOutReturnsZeroAndLeavesSkHigh) {
    Rig rig("93C46");
    Bus93& bus = atFirstDataBit(rig);
    rig.tap.clear();
    rig.board.faults().silent = true;

    EXPECT_EQ(bus.DATA_93Cxx(), 0);
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.host.panelText(1), Bus93::kDataReadError);
    // No SK-low write after the failed read: the last port B value on the board is SK high.
    EXPECT_EQ(rig.tap.writes.back(), kReadB);
    EXPECT_EQ(rig.board.latch(PortId::B), 0x50);

    // Every later bit read of the operation fails the same way, even with the board back.
    rig.board.faults().silent = false;
    EXPECT_EQ(bus.DATA_93Cxx(), 0);
    EXPECT_EQ(countOf(rig.host.texts(1), Bus93::kDataReadError), 2);
}

// Pins that do not read as driven leave the bit unknown: the operation fails, not only says so
// (a 0 kept for the bit would end as a success with a wrong byte).
TEST(Bus93, BitReadWithPinsNotAsDrivenFailsTheOperation) {
    Rig rig("93C46");
    Bus93& bus = atFirstDataBit(rig);
    // Port B released: the supply and SK no longer read as written.
    rig.link.Dir_PortB(0xFF);
    ASSERT_EQ(rig.link.ErrFlag, 0);

    EXPECT_EQ(bus.DATA_93Cxx(), 0);
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.host.panelText(1), Bus93::kDataReadError);
}

// One altered read-back and its expected outcome. orMask is applied before andMask, so 0x00 and
// 0xFF are their neutral values. The ports are checked in the order A, B, C and the first failure
// ends the checks, which is why reads is 1, 2 or 3 for a fault on A, B or C, and 3 for a pass.
struct PowerCheckCase {
    const char* name;
    bool powerOn;
    char port;             // port whose read-back is altered
    std::uint8_t orMask;   // bits forced high in the reply
    std::uint8_t andMask;  // bits kept of the reply
    const char* message;   // nullptr: the check passes
    int reads;             // port reads issued by the primitive
};

// GoogleTest calls this to describe the parameter. The int conversions make the masks print as
// numbers, since a uint8_t would be streamed as a character.
void PrintTo(const PowerCheckCase& c, std::ostream* os) {
    *os << c.name << ": power " << (c.powerOn ? "on" : "off") << ", port " << c.port
        << " read back | 0x" << std::hex << std::uppercase << int{c.orMask} << " & 0x"
        << int{c.andMask} << std::dec << std::nouppercase << ", "
        << (c.message ? "its message shown" : "no message") << ", " << c.reads << " reads";
}

class PowerCheck : public ::testing::TestWithParam<PowerCheckCase> {};

TEST_P(PowerCheck, ShowsItsMessageWithoutSettingErrFlag) {
    const PowerCheckCase& c = GetParam();
    Rig rig("93C46");
    rig.connect();
    Bus93& bus = rig.access.bus();
    // A power-off case needs a powered chip to start from. This happens before mangle is
    // installed, so the setup itself sees true replies.
    if (!c.powerOn) bus.PowerOn_93Cxx();
    rig.tap.clear();
    // Alters what the host receives, not the pins on the board. The size and letter tests pick out
    // the read of the chosen port and leave other replies alone.
    rig.tap.mangle = [&](const Command& command, std::vector<std::uint8_t>& reply) {
        if (command.size() == 3 && command[1] == 'r' && command[2] == c.port && !reply.empty()) {
            reply[0] = static_cast<std::uint8_t>((reply[0] | c.orMask) & c.andMask);
        }
    };
    c.powerOn ? bus.PowerOn_93Cxx() : bus.PowerOff_93Cxx();
    if (c.message) {
        EXPECT_EQ(rig.host.texts(1), std::vector<std::string>{c.message});
    } else {
        EXPECT_TRUE(rig.host.texts(1).empty());
    }
    EXPECT_EQ(countCommands(rig.tap.writes).portReads, c.reads);
    // A wrong level is reported on the panel only; ErrFlag is left for link failures such as a
    // timeout.
    EXPECT_EQ(rig.link.ErrFlag, 0);
}

// The two ignored-bits rows force high every bit that their check must not look at: 0xA3 is bits
// 7, 5, 1 and 0 of port B, and 0x77 is port C without bits 7 and 3.
INSTANTIATE_TEST_SUITE_P(
    Bus93, PowerCheck,
    ::testing::Values(
        // A chip may drive DO high at power-up; only power off insists on it being low.
        PowerCheckCase{"OnDoHigh", true, 'b', 0x04, 0xFF, nullptr, 3},
        PowerCheckCase{"OffDoHigh", false, 'b', 0x04, 0xFF, Bus93::kPowerPortBError, 2},
        PowerCheckCase{"OnSdaHigh", true, 'a', 0x04, 0xFF, Bus93::kPowerPortAError, 1},
        PowerCheckCase{"OffSclHigh", false, 'a', 0x02, 0xFF, Bus93::kPowerPortAError, 1},
        PowerCheckCase{"OnSupplyLow", true, 'b', 0x00, 0xBF, Bus93::kPowerPortBError, 2},
        PowerCheckCase{"OnSkHigh", true, 'b', 0x10, 0xFF, Bus93::kPowerPortBError, 2},
        PowerCheckCase{"OnDiHigh", true, 'b', 0x08, 0xFF, Bus93::kPowerPortBError, 2},
        PowerCheckCase{"OffSupplyHigh", false, 'b', 0x40, 0xFF, Bus93::kPowerPortBError, 2},
        PowerCheckCase{"OnOtherBBitsIgnored", true, 'b', 0xA3, 0xFF, nullptr, 3},
        PowerCheckCase{"OnC7Low", true, 'c', 0x00, 0x7F, Bus93::kPowerPortCError, 3},
        PowerCheckCase{"OnCsHigh", true, 'c', 0x08, 0xFF, Bus93::kPowerPortCError, 3},
        PowerCheckCase{"OffC7Low", false, 'c', 0x00, 0x7F, Bus93::kPowerPortCError, 3},
        PowerCheckCase{"OffCsHigh", false, 'c', 0x08, 0xFF, Bus93::kPowerPortCError, 3},
        PowerCheckCase{"OnOtherCBitsIgnored", true, 'c', 0x77, 0xFF, nullptr, 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Bus93, PowerChecksFailOnADeadLinkEndingWithPortA) {
    Rig rig("93C46");
    rig.connect();
    Bus93& bus = rig.access.bus();
    rig.board.faults().silent = true;
    bus.PowerOn_93Cxx();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.host.panelText(1), Bus93::kPowerPortAError);
    // The timeout on port A ends the checks, so ports B and C are not read.
    EXPECT_EQ(countCommands(rig.tap.writes).portReads, 1);

    // With ErrFlag already set every check fails, even with the board answering again.
    rig.board.faults().silent = false;
    rig.host.log.clear();
    bus.PowerOff_93Cxx();
    EXPECT_EQ(rig.host.texts(1), std::vector<std::string>{Bus93::kPowerPortAError});
    EXPECT_FALSE(rig.board.chipPowered());
}

TEST(Bus93, ANegativeBitCountIsAWiringMistake) {
    Rig rig("93C46");
    rig.connect();
    // The death is expected in debug builds. With NDEBUG defined, the macro simply runs the call,
    // which must then return normally.
    EXPECT_DEBUG_DEATH(rig.access.bus().sendBits(0, -1), "");
}

}  // namespace
}  // namespace zanto::test
