// 93Cxx (x8) behaviour through the board's port and bus-step commands, for every part and both
// firmware generations.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Masters.h"

namespace zanto::sim::test {
namespace {

// Drives simulated 93Cxx chips through an MwMaster wired to a Board and checks the memory with
// peek and poke, which bypass the serial lines. The first fixture runs its tests for each part
// size in bus-step and port-level mode; the second works on named parts with hand-built bit
// patterns and checks DO levels and cycle times. An instruction is framed by CS: the bits are
// clocked in while it is high, and programming starts when it falls. Simulated time has to be
// moved on with advance before a programmed byte can be checked, and writes need an EWEN after
// each power-on.
struct Part93 {
    const char* name;
    std::uint32_t size;
    // Address bits clocked per instruction, which can exceed what the size needs: 256 bytes need
    // 8, yet the 93C56 takes 9.
    int addrBits;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Part93.
void PrintTo(const Part93& p, std::ostream* os) {
    *os << p.name;
}

const Part93 kParts[] = {
    {"93C46", 128, 7},   {"93C56", 256, 9},   {"93C66", 512, 9},
    {"93C76", 1024, 11}, {"93C86", 2048, 11},
};

class Chip93Test : public ::testing::TestWithParam<std::tuple<Part93, bool>> {
protected:
    // The master is built on the board, so board must stay declared before m: members are
    // initialised in declaration order, whatever this list says.
    Chip93Test() : board(part().name), m(board, busSteps()) {
        board.setFirmware(busSteps() ? "5.00" : "4.10");
        m.powerOn();
    }
    const Part93& part() const { return std::get<0>(GetParam()); }
    bool busSteps() const { return std::get<1>(GetParam()); }
    int bits() const { return part().addrBits; }

    // Start bit, two opcode bits and the address field, inside CS.
    void instruction(unsigned opcode, unsigned addr) {
        // The 0x4 is the start bit ahead of the two opcode bits: READ (2) goes out as 110, WRITE
        // (1) as 101.
        m.field(3, 0x4 | opcode);
        m.field(bits(), addr);
    }
    // Opcode 0 is decoded further by the top two address bits: 11 is EWEN, 00 EWDS, 10 ERAL and 01
    // WRAL. With 7 address bits, EWEN's field is 0x60.
    void ewen() {
        m.csOn();
        instruction(0, 0x3u << (bits() - 2));
        m.csOff();
    }
    void ewds() {
        m.csOn();
        instruction(0, 0);
        m.csOff();
    }
    // Returns with the programming cycle just started; the caller has to advance the board past 5
    // ms before checking the byte.
    void write(unsigned addr, std::uint8_t v) {
        m.csOn();
        instruction(1, addr);
        m.field(8, v);
        m.csOff();
    }
    std::vector<std::uint8_t> read(unsigned addr, std::size_t n) {
        m.csOn();
        instruction(2, addr);
        std::vector<std::uint8_t> r;
        for (std::size_t i = 0; i < n; ++i)
            r.push_back(m.readByte());
        // CS stays high for all n bytes, since dropping it would end the sequential read.
        m.csOff();
        return r;
    }
    // DO right after CS rises: 1 ready, 0 busy.
    int status() {
        m.csOn();
        const int s = m.doLevel();
        m.csOff();
        return s;
    }

    Board board;
    MwMaster m;
};

TEST_P(Chip93Test, ReadReturnsTheBytesAtEveryAddress) {
    const std::uint32_t last = part().size - 1;
    // The expected values are cut to eight bits: address 127 gives 890, stored as 0x7A. None of
    // them comes out as 0xFF, the erased state.
    for (std::uint32_t a : {0u, 1u, last / 2, last})
        board.poke(a, static_cast<std::uint8_t>(a * 7 + 1));
    for (std::uint32_t a : {0u, 1u, last / 2, last}) {
        EXPECT_EQ(read(a, 1), std::vector<std::uint8_t>{static_cast<std::uint8_t>(a * 7 + 1)}) << a;
    }
}

TEST_P(Chip93Test, SequentialReadCarriesOnAndWrapsToZero) {
    const std::uint32_t last = part().size - 1;
    board.poke(last - 1, 0x12);
    board.poke(last, 0x34);
    board.poke(0, 0x56);
    EXPECT_EQ(read(last - 1, 3), (std::vector<std::uint8_t>{0x12, 0x34, 0x56}));
}

TEST_P(Chip93Test, WriteIsRefusedUntilEwenAndAfterEwds) {
    write(5, 0x11);
    // Twice the 5 ms cycle, so a write accepted by mistake would show up in the peek.
    board.advance(0.01);
    EXPECT_EQ(board.peek(5), 0xFF);
    EXPECT_EQ(status(), 1);  // refused writes start no programming cycle

    ewen();
    write(5, 0x22);
    board.advance(0.01);
    EXPECT_EQ(board.peek(5), 0x22);
    EXPECT_EQ(read(5, 1), std::vector<std::uint8_t>{0x22});

    ewds();
    write(5, 0x33);
    board.advance(0.01);
    EXPECT_EQ(board.peek(5), 0x22);

    // Power off forgets EWEN.
    ewen();
    m.powerOff();
    m.powerOn();
    write(6, 0x44);
    board.advance(0.01);
    EXPECT_EQ(board.peek(6), 0xFF);
}

TEST_P(Chip93Test, WriteReplacesTheByteAndEraseSetsItToFF) {
    board.poke(9, 0x0F);
    ewen();
    write(9, 0xA5);
    board.advance(0.006);
    EXPECT_EQ(board.peek(9), 0xA5);
    // No second EWEN is needed: it holds until EWDS or power-off.
    m.csOn();
    instruction(3, 9);  // ERASE
    m.csOff();
    board.advance(0.006);
    EXPECT_EQ(board.peek(9), 0xFF);
}

TEST_P(Chip93Test, EraseAllAndWriteAllCoverTheWholeChip) {
    // Zeros at every third address give ERAL something to clear across the whole array.
    for (std::uint32_t a = 0; a < part().size; a += 3)
        board.poke(a, 0x00);
    ewen();
    m.csOn();
    instruction(0, 0x2u << (bits() - 2));  // ERAL
    m.csOff();
    board.advance(0.016);
    for (std::uint32_t a = 0; a < part().size; ++a)
        ASSERT_EQ(board.peek(a), 0xFF) << a;
    m.csOn();
    instruction(0, 0x1u << (bits() - 2));  // WRAL
    m.field(8, 0x5C);
    m.csOff();
    board.advance(0.031);
    for (std::uint32_t a = 0; a < part().size; ++a)
        ASSERT_EQ(board.peek(a), 0x5C) << a;
}

TEST_P(Chip93Test, TopAddressBitIsDontCareOnPartsWithASpareBit) {
    // 93C56 and 93C76 clock one address bit more than they need.
    board.poke(3, 0x77);
    // On a 93C56 this is 0x103, which must read location 3. On a 93C46 it is 0x43, a real address
    // of its own, so the expected value is whatever that cell holds.
    const unsigned aliased = 3u | (1u << (bits() - 1));
    const bool spare = (1u << bits()) > part().size;
    EXPECT_EQ(read(aliased, 1)[0], spare ? 0x77 : board.peek(aliased));
}

std::string partName(const ::testing::TestParamInfo<std::tuple<Part93, bool>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) ? "_busSteps" : "_portLevel");
}

INSTANTIATE_TEST_SUITE_P(AllParts, Chip93Test,
                         ::testing::Combine(::testing::ValuesIn(kParts), ::testing::Bool()),
                         partName);

// ---------------------------------------------------------------- pin level

class Chip93Pins : public ::testing::Test {
protected:
    // Has to come first in a test, as it picks the chip and sets the address width that ewen()
    // uses.
    void use(const char* name, int addrBits) {
        board.selectChip(name);
        bits = addrBits;
        m.direct = true;
        m.powerOn();
    }
    void bitsOut(int n, unsigned v) { m.field(n, v); }
    void ewen() {
        m.csOn();
        // Start bit, opcode and address as one field: 0x260 in ten bits for a 93C46.
        bitsOut(3 + bits, (0x4u << bits) | (0x3u << (bits - 2)));
        m.csOff();
    }
    Board board;
    MwMaster m{board, false};
    int bits = 7;
};

TEST_F(Chip93Pins, ReadPutsTheDummyZeroOnTheEdgeThatLatchesA0) {
    struct Case {
        const char* name;
        int bits;
        unsigned addr;
    };
    for (const Case& c : {Case{"93C46", 7, 0x55}, Case{"93C66", 9, 0x1A3}}) {
        use(c.name, c.bits);
        board.poke(c.addr, 0xB6);  // 1011 0110: D7 is 1, so the dummy 0 is visible before it
        m.csOn();
        EXPECT_EQ(m.doLevel(), 1) << c.name;  // ready status until the start bit
        bitsOut(3, 0x6);                      // start bit + READ
        EXPECT_EQ(m.doLevel(), 0) << c.name;  // released after the start bit
        bitsOut(c.bits - 1, c.addr >> 1);
        // The last address bit by hand, to look at DO while SK is still high.
        const std::uint8_t di = (c.addr & 1) ? 0x08 : 0x00;
        // On port B, 0x40 is CS, 0x10 SK, 0x08 DI and 0x04 DO. DI is set up while SK is low, then
        // the next write raises SK to latch it.
        m.portWrite('b', 0x40 | di);
        m.portWrite('b', 0x50 | di);
        EXPECT_EQ(m.portRead('b') & 0x04, 0) << c.name;  // dummy 0
        m.portWrite('b', 0x40 | di);
        std::uint8_t v = 0;
        // The dummy 0 took no clock of its own, so the first bit read here is already D7.
        for (int i = 0; i < 8; ++i)
            v = static_cast<std::uint8_t>((v << 1) | m.readBit());
        EXPECT_EQ(v, 0xB6) << c.name;
        m.csOff();
        m.powerOff();
    }
}

TEST_F(Chip93Pins, BusyThenReadyAfterTheProgrammingTimes) {
    use("93C46", 7);
    ewen();
    struct Case {
        const char* what;
        unsigned opcodeAndAddr;  // start bit, opcode and 7 address bits
        bool data;
        double cycle;
    };
    // The ten bits split 3 + 7: 0x280 is 101 0000000, a WRITE, and the OR adds address 0x12.
    for (const Case& c :
         {Case{"WRITE", 0x280 | 0x12, true, 0.005}, Case{"ERASE", 0x380 | 0x12, false, 0.005},
          Case{"ERAL", 0x200 | 0x40, false, 0.015}, Case{"WRAL", 0x200 | 0x20, true, 0.030}}) {
        m.csOn();
        bitsOut(10, c.opcodeAndAddr);
        if (c.data) bitsOut(8, 0x3C);
        m.csOff();  // programming starts here
        m.csOn();
        EXPECT_EQ(m.doLevel(), 0) << c.what;
        m.csOff();
        // Lands 0.2 ms before the end of the cycle, and the next advance passes it by at least as
        // much. The port writes in between must stay under that margin in line time.
        board.advance(c.cycle - 0.0002);
        m.csOn();
        EXPECT_EQ(m.doLevel(), 0) << c.what;
        board.advance(0.0004);
        EXPECT_EQ(m.doLevel(), 1) << c.what;  // goes ready while CS stays high
        m.csOff();
    }
}

// The supply going off while a cell programs leaves it as it was; after the cycle it stays.
TEST_F(Chip93Pins, APowerOffInsideTheWriteCycleLosesTheByte) {
    for (const double after : {0.001, 0.0055}) {
        use("93C46", 7);
        board.poke(0x10, 0x11);
        // Repeated on each pass because the power-off at the end of the previous one cancels EWEN.
        ewen();
        m.csOn();
        bitsOut(18, (0x5u << 15) | (0x10u << 8) | 0xAA);  // WRITE 0x10 = 0xAA
        m.csOff();
        board.advance(after);
        m.powerOff();
        EXPECT_EQ(board.peek(0x10), after < 0.005 ? 0x11 : 0xAA) << after;
    }
}

TEST_F(Chip93Pins, InstructionsWhileBusyAreIgnored) {
    use("93C46", 7);
    ewen();
    m.csOn();
    bitsOut(18, (0x5u << 15) | (0x10u << 8) | 0xAA);  // WRITE 0x10 = 0xAA
    m.csOff();
    m.csOn();
    bitsOut(18, (0x5u << 15) | (0x11u << 8) | 0xBB);  // WRITE 0x11 while busy
    m.csOff();
    // Long enough for two cycles, so a second write that was merely queued would be caught too.
    board.advance(0.02);
    EXPECT_EQ(board.peek(0x10), 0xAA);
    EXPECT_EQ(board.peek(0x11), 0xFF);
}

TEST_F(Chip93Pins, CsFallingEarlyAbortsAndExtraClocksAfterAWriteDoNotMatter) {
    use("93C46", 7);
    ewen();
    m.csOn();
    // 3 + 7 + 4 = 14 bits, where a complete WRITE has 18.
    bitsOut(14, (0x5u << 11) | (0x20u << 4) | 0xC);  // four data bits short
    m.csOff();
    board.advance(0.01);
    EXPECT_EQ(board.peek(0x20), 0xFF);
    m.csOn();
    bitsOut(18, (0x5u << 15) | (0x20u << 8) | 0xC3);
    bitsOut(5, 0x1F);  // extra clocks
    m.csOff();
    board.advance(0.01);
    EXPECT_EQ(board.peek(0x20), 0xC3);
}

TEST_F(Chip93Pins, LeadingZerosBeforeTheStartBitAreIgnored) {
    use("93C46", 7);
    board.poke(0x2A, 0x9D);
    m.csOn();
    bitsOut(4, 0x0);  // zeros
    // The chip takes the first 1 on DI as the start bit, so the address still lines up after the
    // four zeros.
    bitsOut(10, (0x6u << 7) | 0x2A);
    std::uint8_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = static_cast<std::uint8_t>((v << 1) | m.readBit());
    m.csOff();
    EXPECT_EQ(v, 0x9D);
}

TEST_F(Chip93Pins, CsLowReleasesDoAndResetsTheInstruction) {
    use("93C46", 7);
    board.poke(0, 0x00);
    m.csOn();
    bitsOut(10, 0x300);  // READ 0: DO is the dummy 0, then data 0
    m.csOff();
    EXPECT_EQ(m.portRead('b') & 0x04, 0);
    // A fresh instruction after CS low starts from the start bit again.
    board.poke(0x7F, 0x80);
    m.csOn();
    bitsOut(10, 0x37F);
    // D7 of 0x80; leftover state from the aborted READ 0 would give a 0 here.
    EXPECT_EQ(m.readBit(), 1);
    m.csOff();
}

TEST_F(Chip93Pins, WriteProtectedChipProgramsNothing) {
    use("93C46", 7);
    board.setWriteProtect(true);
    ewen();
    m.csOn();
    // EWEN was sent and the data is 0x00, so only write protection keeps the cell at 0xFF.
    bitsOut(18, (0x5u << 15) | (0x01u << 8) | 0x00);
    m.csOff();
    board.advance(0.01);
    EXPECT_EQ(board.peek(1), 0xFF);
}

}  // namespace
}  // namespace zanto::sim::test
