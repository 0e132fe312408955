// 24Cxx behaviour through the board's port and bus-step commands, for every part and both
// firmware generations.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Masters.h"
#include "sim/Chip24.h"

namespace zanto::sim::test {
namespace {

// Datasheet geometry: bytes, page size, word-address bytes, memory-address bits in the select.
struct Part24 {
    const char* name;
    std::uint32_t size;
    std::uint32_t page;
    int wordBytes;
    int selectAddrBits;
};

const Part24 kParts[] = {
    {"24C01", 128, 8, 1, 0},      {"24C02", 256, 8, 1, 0},        {"24C04", 512, 16, 1, 1},
    {"24C08", 1024, 16, 1, 2},    {"24C16", 2048, 16, 1, 3},      {"24C32", 4096, 32, 2, 0},
    {"24C64", 8192, 32, 2, 0},    {"24C128", 16384, 64, 2, 0},    {"24C256", 32768, 64, 2, 0},
    {"24C512", 65536, 128, 2, 0}, {"24C1024", 131072, 256, 2, 1},
};

void PrintTo(const Part24& p, std::ostream* os) {
    *os << p.name;
}

std::uint8_t selectByte(const Part24& p, std::uint32_t addr, bool read) {
    const std::uint32_t high = p.wordBytes == 1 ? addr >> 8 : addr >> 16;
    const std::uint32_t bits = high & ((1u << p.selectAddrBits) - 1);
    return static_cast<std::uint8_t>(0xA0 | (bits << 1) | (read ? 1 : 0));
}

// Start, select for writing and the word address; true if all were acknowledged.
bool addressPhase(I2cMaster& m, const Part24& p, std::uint32_t addr) {
    m.start();
    bool ok = m.sendByte(selectByte(p, addr, false));
    if (p.wordBytes == 2) ok = m.sendByte(static_cast<std::uint8_t>(addr >> 8)) && ok;
    return m.sendByte(static_cast<std::uint8_t>(addr)) && ok;
}

// A complete write transaction; returns how many data bytes were acknowledged.
int writeBytes(I2cMaster& m, const Part24& p, std::uint32_t addr,
               const std::vector<std::uint8_t>& data) {
    if (!addressPhase(m, p, addr)) {
        m.stop();
        return -1;
    }
    int acked = 0;
    for (auto v : data)
        acked += m.sendByte(v) ? 1 : 0;
    m.stop();
    return acked;
}

std::vector<std::uint8_t> readCurrent(I2cMaster& m, std::uint8_t select, std::size_t n) {
    std::vector<std::uint8_t> r;
    m.start();
    if (!m.sendByte(select)) {
        m.stop();
        return r;
    }
    for (std::size_t i = 0; i < n; ++i)
        r.push_back(m.readByte(i + 1 < n));
    m.stop();
    return r;
}

std::vector<std::uint8_t> readRandom(I2cMaster& m, const Part24& p, std::uint32_t addr,
                                     std::size_t n) {
    if (!addressPhase(m, p, addr)) return {};
    m.stop();
    return readCurrent(m, selectByte(p, addr, true), n);
}

class Chip24Test : public ::testing::TestWithParam<std::tuple<Part24, bool>> {
protected:
    Chip24Test() : board(part().name), m(board, busSteps()) {
        board.setFirmware(busSteps() ? "5.00" : "4.10");
        m.powerOn();
    }
    const Part24& part() const { return std::get<0>(GetParam()); }
    bool busSteps() const { return std::get<1>(GetParam()); }
    void waitWriteCycle() { board.advance(0.0051); }

    Board board;
    I2cMaster m;
};

TEST_P(Chip24Test, ByteWriteThenRandomReadAcrossTheWholeRange) {
    const std::uint32_t size = part().size;
    const std::uint32_t addrs[] = {0, 1, size / 2 + 3, size - 1};
    std::uint8_t value = 0x3C;  // four distinct values, none 0xFF
    for (auto a : addrs) {
        ASSERT_EQ(writeBytes(m, part(), a, {value}), 1) << a;
        waitWriteCycle();
        EXPECT_EQ(board.peek(a), value) << a;
        EXPECT_EQ(readRandom(m, part(), a, 1), std::vector<std::uint8_t>{value}) << a;
        value = static_cast<std::uint8_t>(value + 0x31);
    }
    // Nothing else was touched.
    std::size_t changed = 0;
    for (auto v : board.image())
        changed += v != 0xFF;
    EXPECT_EQ(changed, std::size(addrs));
}

TEST_P(Chip24Test, PageWriteWrapsToThePageStartAndKeepsUnsentBytes) {
    const std::uint32_t page = part().page;
    const std::uint32_t base = part().size - 2 * page;  // second-last page
    // Start two bytes before the page end and send four: the last two wrap to the page start.
    ASSERT_EQ(writeBytes(m, part(), base + page - 2, {0x11, 0x22, 0x33, 0x44}), 4);
    waitWriteCycle();
    EXPECT_EQ(board.peek(base + page - 2), 0x11);
    EXPECT_EQ(board.peek(base + page - 1), 0x22);
    EXPECT_EQ(board.peek(base + 0), 0x33);
    EXPECT_EQ(board.peek(base + 1), 0x44);
    EXPECT_EQ(board.peek(base + 2), 0xFF);     // not sent: kept
    EXPECT_EQ(board.peek(base + page), 0xFF);  // the next page is untouched
    EXPECT_EQ(board.peek(base - 1), 0xFF);     // and so is the one before

    // One byte more than a page: the first byte sent is overwritten by the last.
    std::vector<std::uint8_t> data(page + 1);
    for (std::uint32_t i = 0; i <= page; ++i)
        data[i] = static_cast<std::uint8_t>(i);
    ASSERT_EQ(writeBytes(m, part(), base, data), static_cast<int>(page + 1));
    waitWriteCycle();
    EXPECT_EQ(board.peek(base), static_cast<std::uint8_t>(page));
    for (std::uint32_t i = 1; i < page; ++i)
        EXPECT_EQ(board.peek(base + i), i);
    EXPECT_EQ(board.peek(base + page), 0xFF);
}

TEST_P(Chip24Test, SequentialReadRollsOverFromTheLastByteToZero) {
    const std::uint32_t last = part().size - 1;
    board.poke(last - 1, 0xA1);
    board.poke(last, 0xA2);
    board.poke(0, 0xB1);
    board.poke(1, 0xB2);
    EXPECT_EQ(readRandom(m, part(), last - 1, 4),
              (std::vector<std::uint8_t>{0xA1, 0xA2, 0xB1, 0xB2}));
    // The pointer is the last address read + 1.
    EXPECT_EQ(readCurrent(m, 0xA1, 1), std::vector<std::uint8_t>{board.peek(2)});
}

TEST_P(Chip24Test, PointerAfterAWriteIsTheLastWrittenAddressPlusOne) {
    board.poke(0x13, 0x77);
    ASSERT_EQ(writeBytes(m, part(), 0x10, {1, 2, 3}), 3);
    waitWriteCycle();
    EXPECT_EQ(readCurrent(m, 0xA1, 1), std::vector<std::uint8_t>{0x77});
}

TEST_P(Chip24Test, WordAddressThenStopWritesNothingAndSetsThePointer) {
    const std::uint32_t a = part().size - 5;
    board.poke(a, 0x5E);
    ASSERT_TRUE(addressPhase(m, part(), a));
    m.stop();
    // No write cycle was started: the chip answers at once.
    EXPECT_EQ(readCurrent(m, 0xA1, 1), std::vector<std::uint8_t>{0x5E});
    for (std::uint32_t i = 0; i < part().size; ++i) {
        if (i != a) {
            ASSERT_EQ(board.peek(i), 0xFF) << i;
        }
    }
}

TEST_P(Chip24Test, SelectDuringTheWriteCycleIsNotAcknowledgedThenSucceeds) {
    // A slow part, so that the poll fits inside the cycle even with port-level commands.
    board.setWriteTimeScale(400);  // tWR = 2 s
    ASSERT_EQ(writeBytes(m, part(), 7, {0x42}), 1);
    m.start();
    EXPECT_FALSE(m.sendByte(0xA0));  // write attempt
    m.stop();
    m.start();
    EXPECT_FALSE(m.sendByte(0xA1));  // read attempt
    m.stop();
    EXPECT_EQ(writeBytes(m, part(), 8, {0x43}), -1);
    ASSERT_LT(board.lineSeconds(), 2.0);
    board.advance(2.0);
    EXPECT_EQ(writeBytes(m, part(), 8, {0x43}), 1);
    board.advance(2.0);
    EXPECT_EQ(readRandom(m, part(), 7, 2), (std::vector<std::uint8_t>{0x42, 0x43}));
}

TEST_P(Chip24Test, WriteProtectedChipRefusesDataBytesAndKeepsItsMemory) {
    board.setWriteProtect(true);
    ASSERT_TRUE(addressPhase(m, part(), 0x20));  // select and address are acknowledged
    EXPECT_FALSE(m.sendByte(0x99));
    EXPECT_FALSE(m.sendByte(0x98));
    m.stop();
    waitWriteCycle();
    EXPECT_EQ(board.peek(0x20), 0xFF);
    EXPECT_EQ(board.peek(0x21), 0xFF);
    EXPECT_EQ(readRandom(m, part(), 0x20, 1), std::vector<std::uint8_t>{0xFF});
}

TEST_P(Chip24Test, PowerOffDropsAnUnfinishedPageAndCompletesAStartedWrite) {
    ASSERT_TRUE(addressPhase(m, part(), 0x30));
    ASSERT_TRUE(m.sendByte(0x01));
    m.powerOff();  // no STOP: the page buffer is lost
    m.powerOn();
    EXPECT_EQ(board.peek(0x30), 0xFF);
    ASSERT_EQ(writeBytes(m, part(), 0x30, {0x02}), 1);
    m.powerOff();  // after the STOP: the power-off's own commands outlast tWR
    m.powerOn();
    EXPECT_EQ(board.peek(0x30), 0x02);
    EXPECT_EQ(readRandom(m, part(), 0x30, 1), std::vector<std::uint8_t>{0x02});
}

std::string partName(const ::testing::TestParamInfo<std::tuple<Part24, bool>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) ? "_busSteps" : "_portLevel");
}

INSTANTIATE_TEST_SUITE_P(AllParts, Chip24Test,
                         ::testing::Combine(::testing::ValuesIn(kParts), ::testing::Bool()),
                         partName);

// ---------------------------------------------------------------- single parts, pin level

class Chip24Pins : public ::testing::Test {
protected:
    void use(const char* name) {
        board.selectChip(name);
        m.direct = true;
        m.powerOn();
    }
    Board board;
    I2cMaster m{board, false};
};

TEST_F(Chip24Pins, WriteCycleLastsFiveMillisecondsOfLineTime) {
    use("24C02");
    ASSERT_EQ(writeBytes(m, kParts[1], 0, {0x10}), 1);
    m.start();
    EXPECT_FALSE(m.sendByte(0xA0));
    m.stop();
    board.advance(0.0049);
    m.start();
    EXPECT_FALSE(m.sendByte(0xA0));
    m.stop();
    board.advance(0.0002);
    m.start();
    EXPECT_TRUE(m.sendByte(0xA0));
    m.stop();
}

// The supply going off inside tWR leaves the page as it was; after tWR it stays written.
TEST_F(Chip24Pins, APowerOffInsideTheWriteCycleLosesThePage) {
    for (const double after : {0.001, 0.0051}) {
        use("24C02");
        board.poke(0x20, 0x55);
        board.poke(0x21, 0x66);
        ASSERT_EQ(writeBytes(m, kParts[1], 0x20, {0x01, 0x02}), 2);
        board.advance(after);
        m.powerOff();
        const bool cut = after < Chip24::kWriteCycle;
        EXPECT_EQ(board.peek(0x20), cut ? 0x55 : 0x01) << after;
        EXPECT_EQ(board.peek(0x21), cut ? 0x66 : 0x02) << after;
    }
}

TEST_F(Chip24Pins, Block24C16SelectBitsCarryA10ToA8) {
    use("24C16");
    // 0x7A5: select 1010 111 0, word address A5.
    m.start();
    ASSERT_TRUE(m.sendByte(0xAE));
    ASSERT_TRUE(m.sendByte(0xA5));
    ASSERT_TRUE(m.sendByte(0x6B));
    m.stop();
    board.advance(0.01);
    EXPECT_EQ(board.peek(0x7A5), 0x6B);
    EXPECT_EQ(board.peek(0x0A5), 0xFF);
    // Every block value is answered: they are address bits, not pins.
    for (std::uint8_t blk = 0; blk < 8; ++blk) {
        m.start();
        EXPECT_TRUE(m.sendByte(static_cast<std::uint8_t>(0xA0 | (blk << 1)))) << int(blk);
        m.stop();
    }
}

TEST_F(Chip24Pins, Select24C1024P0IsAddressBit16) {
    use("24C1024");
    m.start();
    ASSERT_TRUE(m.sendByte(0xA2));  // P0 = 1
    ASSERT_TRUE(m.sendByte(0x23));
    ASSERT_TRUE(m.sendByte(0x45));
    ASSERT_TRUE(m.sendByte(0xC7));
    m.stop();
    board.advance(0.01);
    EXPECT_EQ(board.peek(0x12345), 0xC7);
    EXPECT_EQ(board.peek(0x02345), 0xFF);
    // A2 and A1 are pins tied low: a select with either set is not for this chip.
    for (std::uint8_t sel : {0xA4, 0xA8, 0xAC}) {
        m.start();
        EXPECT_FALSE(m.sendByte(sel)) << int(sel);
        m.stop();
    }
}

TEST_F(Chip24Pins, CurrentAddressReadIgnoresTheSelectAddressBits) {
    use("24C16");
    board.poke(0x124, 0x81);
    board.poke(0x724, 0x87);
    ASSERT_TRUE(addressPhase(m, kParts[4], 0x123));
    m.stop();
    m.start();
    ASSERT_TRUE(m.sendByte(0xAF));       // read, block 7
    EXPECT_EQ(m.readByte(true), 0xFF);   // 0x123
    EXPECT_EQ(m.readByte(false), 0x81);  // 0x124, not 0x724
    m.stop();
}

TEST_F(Chip24Pins, SelectThatDoesNotMatchIsIgnoredUntilTheNextStart) {
    use("24C02");
    board.poke(0, 0x00);
    for (std::uint8_t sel : {0xA2, 0xA4, 0xA8, 0xB0, 0x50, 0xA3}) {
        m.start();
        EXPECT_FALSE(m.sendByte(sel)) << int(sel);
        // The chip stays off the bus: a following byte is not acknowledged, nor read back.
        EXPECT_FALSE(m.sendByte(0x00)) << int(sel);
        EXPECT_EQ(m.readByte(false), 0xFF) << int(sel);
        m.stop();
    }
    EXPECT_EQ(board.peek(0), 0x00);
}

TEST_F(Chip24Pins, StartInTheMiddleOfAByteAbortsIt) {
    use("24C02");
    m.start();
    for (int i = 0; i < 5; ++i)
        m.bit(i % 2);  // a stray half select
    ASSERT_EQ(writeBytes(m, kParts[1], 0x44, {0x12}), 1);
    board.advance(0.01);
    EXPECT_EQ(board.peek(0x44), 0x12);
}

TEST_F(Chip24Pins, StopInTheMiddleOfADataByteWritesNothing) {
    use("24C02");
    ASSERT_TRUE(addressPhase(m, kParts[1], 0x50));
    ASSERT_TRUE(m.sendByte(0x21));  // one full data byte in the page buffer
    for (int i = 0; i < 4; ++i)
        m.bit(true);
    m.stop();
    EXPECT_EQ(board.peek(0x50), 0xFF);
    // No write cycle: the chip answers at once.
    m.start();
    EXPECT_TRUE(m.sendByte(0xA0));
    m.stop();
}

TEST_F(Chip24Pins, RepeatedStartAfterDataBytesDropsThePage) {
    use("24C02");
    ASSERT_TRUE(addressPhase(m, kParts[1], 0x60));
    ASSERT_TRUE(m.sendByte(0x31));
    m.start();  // from SCL low, SDA low: SDA rises first, so this is a clean repeated START
    EXPECT_TRUE(m.sendByte(0xA1));
    EXPECT_EQ(m.readByte(false), 0xFF);
    m.stop();
    board.advance(0.01);
    EXPECT_EQ(board.peek(0x60), 0xFF);
}

TEST_F(Chip24Pins, AcknowledgeIsHeldFromTheEighthToTheNinthFallingEdge) {
    use("24C02");
    m.start();
    // Seven bits of 0xA0, then the eighth (a 0) by hand so the line can be watched.
    for (int i = 7; i >= 1; --i)
        m.bit((0xA0 >> i) & 1);
    m.portWrite('a', 0x00);
    m.portWrite('a', 0x02);
    m.portWrite('a', 0x00);             // 8th falling edge
    m.portDir('a', 0xFD);               // the master lets go of SDA
    EXPECT_FALSE(board.lines().sda());  // the chip holds it low
    m.portWrite('a', 0x02);             // 9th rising edge
    EXPECT_EQ(board.readPins(PortId::A) & 0x06, 0x02);
    m.portWrite('a', 0x00);  // 9th falling edge
    EXPECT_TRUE(board.lines().sda());
}

TEST_F(Chip24Pins, NackEndsTheReadAndTheChipLetsGoOfSda) {
    use("24C02");
    board.poke(0x20, 0x00);  // all zeros: a chip still driving would pull SDA low
    board.poke(0x21, 0x00);
    ASSERT_TRUE(addressPhase(m, kParts[1], 0x20));
    m.stop();
    m.start();
    ASSERT_TRUE(m.sendByte(0xA1));
    EXPECT_EQ(m.readByte(false), 0x00);
    // More clocks after the NACK: SDA stays released and the pointer does not move.
    EXPECT_EQ(m.readByte(false), 0xFF);
    m.stop();
    EXPECT_EQ(readCurrent(m, 0xA1, 1), std::vector<std::uint8_t>{0x00});  // 0x21
    EXPECT_EQ(readCurrent(m, 0xA1, 1), std::vector<std::uint8_t>{0xFF});  // 0x22
}

TEST_F(Chip24Pins, NoChipNeverAcknowledges) {
    use("none");
    m.start();
    EXPECT_FALSE(m.sendByte(0xA0));
    m.stop();
}

TEST_F(Chip24Pins, ReadsThatArriveAtTheEndOfTheChipWrapPerPart) {
    // 7F→00 on a 24C01 and 7FF→000 on a 24C16: the unused top address bits are not kept.
    struct Case {
        const char* name;
        int partIndex;
        std::uint32_t last;
    };
    for (const Case& c :
         {Case{"24C01", 0, 0x7F}, Case{"24C16", 4, 0x7FF}, Case{"24C1024", 10, 0x1FFFF}}) {
        use(c.name);
        board.poke(c.last, 0xE1);
        board.poke(0, 0xE2);
        EXPECT_EQ(readRandom(m, kParts[c.partIndex], c.last, 2),
                  (std::vector<std::uint8_t>{0xE1, 0xE2}))
            << c.name;
    }
}

TEST_F(Chip24Pins, WriteAddressesAboveTheChipSizeWrap) {
    use("24C01");  // bit 7 of the word address is unused
    m.start();
    ASSERT_TRUE(m.sendByte(0xA0));
    ASSERT_TRUE(m.sendByte(0x85));
    ASSERT_TRUE(m.sendByte(0x5A));
    m.stop();
    board.advance(0.01);
    EXPECT_EQ(board.peek(0x05), 0x5A);
}

}  // namespace
}  // namespace zanto::sim::test
