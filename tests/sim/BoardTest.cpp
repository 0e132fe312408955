// The board's serial command set, its pins and its faults.

#include "sim/Board.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Masters.h"

namespace zanto::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Taking the output also empties it, so each call returns what was answered since the last one.
// Tests rely on this to look at one command's reply in isolation.
Bytes take(Board& b) {
    return b.takeOutput();
}
std::string text(const Bytes& v) {
    return {v.begin(), v.end()};
}

// ---------------------------------------------------------------- identification

TEST(BoardIdentify, ReplyCarriesTokenAndVersionAtTheirPlaces) {
    struct Case {
        const char* fw;
        const char* shown;
        double value;
        bool busCommands;
    };
    // The version is shown in exactly four characters, padded where needed: "4.1" becomes "4.10"
    // and "5" becomes "5.00". Bus-step commands start at 5.0, so 4.99 lacks them. Text that is no
    // number is shown as given but counts as 0.0.
    for (const Case& c : {Case{"5.00", "5.00", 5.0, true}, Case{"4.1", "4.10", 4.1, false},
                          Case{"4.99", "4.99", 4.99, false}, Case{"5", "5.00", 5.0, true},
                          Case{"12.5", "12.5", 12.5, true}, Case{"0", "0.00", 0.0, false},
                          Case{"X.YZ", "X.YZ", 0.0, false}}) {
        Board b("24C02");
        b.setFirmware(c.fw);
        b.feed("?");
        const std::string r = text(take(b));
        // The length is asserted first because substr(11, 4) throws when the reply is shorter than
        // 11 bytes.
        ASSERT_GE(r.size(), 17u) << c.fw;
        EXPECT_EQ(r.substr(0, 6), "MOXTEL") << c.fw;
        // The version begins at index 11, after six bytes of token and the five of " Ver ".
        EXPECT_EQ(r.substr(11, 4), c.shown) << c.fw;
        EXPECT_DOUBLE_EQ(b.firmwareVersion(), c.value) << c.fw;
        EXPECT_EQ(b.busCommands(), c.busCommands) << c.fw;
    }
}

TEST(BoardIdentify, OtherTokenIsSentInItsPlace) {
    Board b;
    b.setToken("moxtel");
    b.feed("?");
    EXPECT_EQ(text(take(b)).substr(0, 6), "moxtel");
    // A short token is filled up with blanks to six bytes, which keeps the version at its place
    // and the reply at 17 bytes.
    b.setToken("AB");
    b.feed("?");
    const std::string r = text(take(b));
    EXPECT_EQ(r.substr(0, 6), "AB    ");
    EXPECT_EQ(r.size(), 17u);
}

TEST(BoardIdentify, EveryQueryIsAnswered) {
    Board b;
    b.feed("??");
    EXPECT_EQ(take(b).size(), 34u);
}

// ---------------------------------------------------------------- parsing

TEST(BoardParsing, CommandsSplitAcrossWritesOrPackedIntoOneGiveTheSameResult) {
    // The stream mixes commands with a value byte, commands without one and the single-byte query,
    // so the one-character feeds break off at each possible point inside them.
    const std::string stream = raw("mwa\x06mta\xf8mwb\x40mtb\xa3mra?mrb") + "mrc";
    Board whole("24C02");
    whole.feed(stream);
    Board split("24C02");
    for (char c : stream)
        split.feed(std::string(1, c));
    const Bytes a = take(whole);
    EXPECT_EQ(a, take(split));
    // One byte for port A, 17 for the identification and one each for ports B and C, in the order
    // the commands were fed.
    ASSERT_EQ(a.size(), 1u + 17u + 1u + 1u);
    EXPECT_EQ(a[0] & 0x06, 0x06);
    EXPECT_EQ(whole.stats().count(CommandKind::PortRead), 3u);
    EXPECT_EQ(whole.stats().count(CommandKind::Identify), 1u);
}

TEST(BoardParsing, UnknownBytesAreSkippedAndTheNextCommandIsFound) {
    Board b;
    // Junk, an "m" with a bad second byte, one with a bad port letter, then real commands.
    b.feed(raw("\x00\xffxyz"));
    b.feed("mx?");  // the "?" after the broken "m" still counts
    EXPECT_EQ(take(b).size(), 17u);
    // The port letter is wrong, so there is nothing to read and no reply.
    b.feed("mrz");
    EXPECT_TRUE(take(b).empty());
    // Once the port letter is in, the next byte is data whatever it is, even a letter that could
    // begin a command. The parser must not start over at that "m".
    b.feed("mwcmrc");  // "mwc" + value 'm', then "rc": 'r' and 'c' are not commands
    EXPECT_TRUE(take(b).empty());
    EXPECT_EQ(b.latch(PortId::C), 'm');
    // A whole command gets its reply again, which shows the parser back in step.
    b.feed("mrc");
    EXPECT_EQ(take(b).size(), 1u);
    // A lower bound, so the test does not fix how many unknown bytes a broken "m" sequence counts
    // as.
    EXPECT_GT(b.stats().count(CommandKind::Unknown), 5u);
}

TEST(BoardParsing, RandomBytesNeverBreakTheBoard) {
    Board b("24C16");
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    Bytes junk(200000);
    for (auto& v : junk)
        v = static_cast<std::uint8_t>(rng());
    b.feed(junk);
    take(b);
    // At most three more bytes end whatever command the junk left open.
    b.feed(raw("\xff\xff\xff"));
    // The junk's replies are thrown away here, so that the last check counts the answer to "mra"
    // alone.
    take(b);
    b.feed("mra");
    EXPECT_EQ(take(b).size(), 1u);
}

TEST(BoardParsing, OlderFirmwareIgnoresTheBusStepBytes) {
    Board b("24C02");
    b.setFirmware("4.10");
    // The false argument has the master work through port commands, the one way to drive the bus
    // on firmware without the bus steps.
    I2cMaster m(b, false);
    m.powerOn();
    const std::uint8_t before = b.latch(PortId::A);
    b.feed("1237830");
    EXPECT_TRUE(take(b).empty());
    EXPECT_EQ(b.latch(PortId::A), before);
    // All seven bytes count one by one. Even the final "0", which would wait for three arguments
    // on newer firmware, is finished at once.
    EXPECT_EQ(b.stats().count(CommandKind::Ignored), 7u);
    // Their argument bytes are read as commands of their own.
    b.feed("9?");
    EXPECT_EQ(take(b).size(), 17u);
    b.setFirmware("5.00");
    b.feed("3");
    EXPECT_EQ(take(b).size(), 1u);
}

// ---------------------------------------------------------------- time and statistics

TEST(BoardTime, EveryByteInEitherDirectionTakesTenBitTimes) {
    // Ten bits a byte at 9600 baud, about 1.04 ms. The expected totals below build on each other:
    // 4, 8, 26 and then 29 byte times.
    Board b("24C02");
    const double byte = 10.0 / 9600.0;
    b.feed("mwa\x06");
    EXPECT_NEAR(b.lineSeconds(), 4 * byte, 1e-12);
    b.feed("mra");  // 3 bytes in, 1 out
    EXPECT_NEAR(b.lineSeconds(), 8 * byte, 1e-12);
    b.feed("?");  // 1 in, 17 out
    EXPECT_NEAR(b.lineSeconds(), 26 * byte, 1e-12);
    b.faults().silent = true;
    // The three incoming bytes still take their time on the line, while the reply that is held
    // back adds neither time nor to the count of bytes sent.
    b.feed("mra");  // nothing comes back
    EXPECT_NEAR(b.lineSeconds(), 29 * byte, 1e-12);
    // 4 + 3 + 1 + 3 bytes came in, and 1 + 17 went out before the board fell silent.
    EXPECT_EQ(b.stats().bytesIn, 11u);
    EXPECT_EQ(b.stats().bytesOut, 18u);
    b.advance(0.5);
    EXPECT_NEAR(b.lineSeconds(), 29 * byte + 0.5, 1e-12);
}

TEST(BoardStats, CommandsAreCountedByKind) {
    Board b("24C02");
    // One of each command. The literal is split after \x55 and before the "0" because the digits
    // that follow would otherwise be taken into the hex escape.
    b.feed(
        raw("mwa\x01mtb\x02mrc?12379\x55"
            "8"
            "0\x03\x00\x06"));
    const auto& s = b.stats();
    EXPECT_EQ(s.count(CommandKind::PortWrite), 1u);
    EXPECT_EQ(s.count(CommandKind::PortDir), 1u);
    EXPECT_EQ(s.count(CommandKind::PortRead), 1u);
    EXPECT_EQ(s.count(CommandKind::Identify), 1u);
    EXPECT_EQ(s.count(CommandKind::Bit1), 1u);
    EXPECT_EQ(s.count(CommandKind::Bit0), 1u);
    EXPECT_EQ(s.count(CommandKind::GetBit), 1u);
    EXPECT_EQ(s.count(CommandKind::GetByte), 1u);
    EXPECT_EQ(s.count(CommandKind::SendByte), 1u);
    EXPECT_EQ(s.count(CommandKind::GetByte93), 1u);
    EXPECT_EQ(s.count(CommandKind::SendBits93), 1u);
    EXPECT_EQ(s.count(CommandKind::Unknown), 0u);
    EXPECT_EQ(s.bytesIn, 23u);
    // One byte for the port read, 17 for the identification and one each for "3", "7", "9", "8"
    // and "0". The port writes and the "1" and "2" steps send nothing back.
    EXPECT_EQ(s.bytesOut, 1u + 17u + 1u + 1u + 1u + 1u + 1u);
}

TEST(BoardStats, CommandObserverSeesEachCommandWithItsReply) {
    Board b("24C02");
    std::vector<CommandEvent> seen;
    // The observer runs while feed() works and appends to the vector through a reference, so the
    // events are complete when feed() returns.
    b.setCommandObserver([&](const CommandEvent& e) { seen.push_back(e); });
    b.feed(raw("mwc\x80mrc"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, CommandKind::PortWrite);
    EXPECT_EQ(seen[0].length, 4u);
    EXPECT_EQ(seen[0].bytes[3], 0x80);
    // -1 marks a command without a reply, which keeps it apart from a reply whose value is 0, as
    // in the next event.
    EXPECT_EQ(seen[0].reply, -1);
    EXPECT_EQ(seen[1].kind, CommandKind::PortRead);
    EXPECT_EQ(seen[1].length, 3u);
    EXPECT_EQ(seen[1].reply, 0);  // port C is still all inputs
}

// ---------------------------------------------------------------- pins

struct ReadBack {
    std::uint8_t a, b, c;
};

// Reads the three ports through the master's own commands and masks each value, so a check covers
// just the bits it names and not pins the chip may drive.
ReadBack readBack(Wire& w, std::uint8_t maskA, std::uint8_t maskB, std::uint8_t maskC) {
    return {static_cast<std::uint8_t>(w.portRead('a') & maskA),
            static_cast<std::uint8_t>(w.portRead('b') & maskB),
            static_cast<std::uint8_t>(w.portRead('c') & maskC)};
}

TEST(BoardPins, PowerOnAndOffReadBacks24Cxx) {
    // An empty socket and a 93Cxx part must give the same values as a 24Cxx: these levels come
    // from the board's supply, pull-ups and latches, not from the chip.
    for (const char* chip : {"24C02", "24C1024", "93C46", "none"}) {
        Board b(chip);
        I2cMaster m(b, false);
        m.powerOn();
        EXPECT_TRUE(b.chipPowered()) << chip;
        // In 0x5C for port B just bit 6, the chip supply, may be high. Port C must show bit 7 high
        // and bit 3 low.
        ReadBack r = readBack(m, 0x06, 0x5C, 0x88);
        EXPECT_EQ(r.a, 0x06) << chip;
        EXPECT_EQ(r.b, 0x40) << chip;
        EXPECT_EQ(r.c, 0x80) << chip;
        m.powerOff();
        EXPECT_FALSE(b.chipPowered()) << chip;
        // With the supply off the pull-ups give nothing, so SCL and SDA fall to 0. Port C keeps
        // its 0x80, so that bit does not tell whether the chip has power.
        r = readBack(m, 0x06, 0x5C, 0x88);
        EXPECT_EQ(r.a, 0x00) << chip;
        EXPECT_EQ(r.b, 0x00) << chip;
        EXPECT_EQ(r.c, 0x80) << chip;
    }
}

TEST(BoardPins, PowerOnAndOffReadBacks93Cxx) {
    for (const char* chip : {"93C46", "93C86", "24C02", "none"}) {
        Board b(chip);
        MwMaster m(b, false);
        m.powerOn();
        // Port A reads 0 although the supply is on, so SCL and SDA are held low for this chip
        // family. The mask 0x58 leaves out port B bit 2, the DO line, which the check after
        // power-off includes.
        ReadBack r = readBack(m, 0x06, 0x58, 0x88);
        EXPECT_EQ(r.a, 0x00) << chip;
        EXPECT_EQ(r.b, 0x40) << chip;
        EXPECT_EQ(r.c, 0x80) << chip;
        m.powerOff();
        r = readBack(m, 0x06, 0x5C, 0x88);
        EXPECT_EQ(r.a, 0x00) << chip;
        EXPECT_EQ(r.b, 0x00) << chip;
        EXPECT_EQ(r.c, 0x80) << chip;
    }
}

TEST(BoardPins, I2cLinesAreOpenDrainWithPullUpsToTheChipSupply) {
    // The empty socket makes sure that nothing but the board itself can pull a line down.
    Board b("none");
    Wire w(b);
    w.portWrite('a', 0x06);
    w.portDir('a', 0xF9);                     // SCL and SDA outputs, driven "high"
    EXPECT_EQ(w.portRead('a') & 0x06, 0x00);  // no supply: the pull-ups give nothing
    // 0x40 puts bit 6 high and the direction 0xBF, with a 0 in the same bit, makes it an output.
    // Together they switch the chip supply on, with port A left as it was.
    w.portWrite('b', 0x40);
    w.portDir('b', 0xBF);
    EXPECT_EQ(w.portRead('a') & 0x06, 0x06);
    w.portDir('a', 0xFF);  // released lines still read high
    EXPECT_EQ(w.portRead('a') & 0x06, 0x06);
    w.portWrite('a', 0x00);
    // In 0xFB just bit 2 is 0, so SDA is an output while SCL stays released. The read gives 0x02:
    // SCL pulled up, SDA low.
    w.portDir('a', 0xFB);  // SDA driven low
    EXPECT_EQ(w.portRead('a') & 0x06, 0x02);
    // The supply needs bit 6 to be an output: a high latch on an input powers nothing.
    w.portDir('b', 0xFF);
    EXPECT_FALSE(b.chipPowered());
    EXPECT_EQ(w.portRead('b'), 0x00);
}

TEST(BoardPins, OtherInputsReadZeroUnlessTheChipDrivesThem) {
    Board b("93C46");
    MwMaster m(b, false);
    EXPECT_EQ(m.portRead('a'), 0x00);
    EXPECT_EQ(m.portRead('b'), 0x00);
    EXPECT_EQ(m.portRead('c'), 0x00);
    m.powerOn();
    EXPECT_EQ(m.portRead('b') & 0x04, 0x00);  // CS low: DO floats
    m.csOn();
    // With the supply on and no write running, the selected chip reports ready by driving DO high.
    EXPECT_EQ(m.portRead('b') & 0x04, 0x04);  // ready status on DO
    // 0xA3 clears bits 2, 3, 4 and 6. Bit 2 becomes an output, and its latch is low, so the read
    // shows 0 though the chip would drive the line high.
    m.portDir('b', 0xA3);                     // DO pin made an output: the latch wins
    EXPECT_EQ(m.portRead('b') & 0x04, 0x00);
    m.portWrite('c', 0xFF);
    // Bits 7 and 3 are the outputs power-on has set up on port C; the six input bits read 0 in
    // spite of the 0xFF in the latch.
    EXPECT_EQ(m.portRead('c'), 0x88);  // only the two outputs show their latch
}

TEST(BoardPins, HeldSdaFaultShowsInTheReadBackAndStopsTheStart) {
    Board b("24C02");
    b.faults().holdSdaLow = true;
    I2cMaster m(b, false);
    m.powerOn();
    // SCL is high and SDA low, so the supply works and just the one line is stuck.
    EXPECT_EQ(m.portRead('a') & 0x06, 0x02);
    m.portWrite('a', 0x06);
    EXPECT_NE(m.portRead('a') & 0x06, 0x06);  // the first check of a start fails
    m.powerOff();
    // Without the supply SCL drops too, leaving the same picture as on a healthy board.
    EXPECT_EQ(m.portRead('a') & 0x06, 0x00);
}

// Pin history of the same bus operation done with port commands and with bus-step commands.
class PinHistory : public PinObserver {
public:
    void pinsChanged(double, std::uint32_t pins, std::uint32_t) override { seen.push_back(pins); }
    std::vector<std::uint32_t> seen;
};

// Sets the address 0x41 with a write header, then restarts without a stop and reads two bytes in a
// row. The first read is acknowledged to make the chip go on to 0x42, the second is not, which
// frees SDA for the stop. Results are appended to got, so callers clear it between sessions.
std::vector<std::uint32_t> i2cSession(bool busSteps, std::vector<std::uint8_t>& got) {
    Board b("24C02");
    b.poke(0x41, 0x3A);
    b.poke(0x42, 0xC5);
    PinHistory h;
    // Attached before power-on, so that the edges of powering up and down are compared as well.
    b.setPinObserver(&h);
    I2cMaster m(b, busSteps);
    m.powerOn();
    m.start();
    got.push_back(m.sendByte(0xA0));
    got.push_back(m.sendByte(0x41));
    m.start();
    got.push_back(m.sendByte(0xA1));
    got.push_back(m.readByte(true));
    got.push_back(m.readByte(false));
    m.stop();
    m.powerOff();
    return h.seen;
}

// The same idea for a 93C66: field(3, 0x6) sends 110, a start bit and the read opcode 10, followed
// by nine address bits. CS stays on between the two reads, which lets the chip run on from 0x1A3
// to 0x1A4.
std::vector<std::uint32_t> mwSession(bool busSteps, std::vector<std::uint8_t>& got) {
    Board b("93C66");
    b.poke(0x1A3, 0x6E);
    b.poke(0x1A4, 0x91);
    PinHistory h;
    b.setPinObserver(&h);
    MwMaster m(b, busSteps);
    m.powerOn();
    m.csOn();
    m.field(3, 0x6);
    m.field(9, 0x1A3);
    got.push_back(m.readByte());
    got.push_back(m.readByte());
    m.csOff();
    m.powerOff();
    return h.seen;
}

TEST(BoardPins, BusStepCommandsMakeTheSameEdgesAsThePortSequences) {
    std::vector<std::uint8_t> slow, fast;
    const auto a = i2cSession(false, slow);
    const auto b = i2cSession(true, fast);
    // The three ones are acknowledged sends, followed by the two bytes put into the chip
    // beforehand.
    EXPECT_EQ(slow, (std::vector<std::uint8_t>{1, 1, 1, 0x3A, 0xC5}));
    EXPECT_EQ(fast, slow);
    EXPECT_EQ(a, b);
    // Two empty histories would be equal as well; the size shows that the observer really recorded
    // the session.
    EXPECT_GT(a.size(), 100u);

    slow.clear();
    fast.clear();
    const auto c = mwSession(false, slow);
    const auto d = mwSession(true, fast);
    EXPECT_EQ(slow, (std::vector<std::uint8_t>{0x6E, 0x91}));
    EXPECT_EQ(fast, slow);
    EXPECT_EQ(c, d);
}

TEST(BoardPins, FieldCommandTakesTheLowBitsMostSignificantFirst) {
    Board b("93C46");
    MwMaster m(b, true);
    m.powerOn();
    std::vector<int> diAtRise;
    // Notes the DI level at each rising edge of SK, the moment at which the chip samples it. In
    // the pin word bit 12 is taken as SK and bit 11 as DI.
    struct Watch : PinObserver {
        std::vector<int>* out;
        void pinsChanged(double, std::uint32_t p, std::uint32_t prev) override {
            const bool skRise = (p & 0x1000) && !(prev & 0x1000);
            if (skRise) out->push_back((p >> 11) & 1);
        }
    } watch;
    watch.out = &diAtRise;
    b.setPinObserver(&watch);
    // The first argument is the bit count, the other two the value with its high byte first.
    // 0xFF16 ends in 1 0110, and the eleven bits above must not appear on DI.
    b.feed(raw("0\x05\xff\x16"));  // low 5 bits of 0xFF16: 1 0110
    EXPECT_EQ(diAtRise, (std::vector<int>{1, 0, 1, 1, 0}));
    diAtRise.clear();
    b.feed(raw("0\x12\xff\xff"));  // 18 bits of a 16-bit value: two leading zeros
    ASSERT_EQ(diAtRise.size(), 18u);
    // Levels are 0 or 1, so a sum of 0 means that both leading bits are low, and the sum of 2
    // below that the first real bit and the last are both high.
    EXPECT_EQ(diAtRise[0] + diAtRise[1], 0);
    EXPECT_EQ(diAtRise[2] + diAtRise[17], 2);
    diAtRise.clear();
    // Drops the replies of the two field commands above, so that the count at the end belongs to
    // the empty one.
    b.takeOutput();
    b.feed(raw("0\x00\x00\x00"));  // no bits, still one reply
    EXPECT_TRUE(diAtRise.empty());
    EXPECT_EQ(b.takeOutput().size(), 1u);
}

TEST(BoardPins, GetBitRepliesOneWhenSdaWasHigh) {
    Board b("24C02");
    I2cMaster m(b, true);
    m.powerOn();
    m.start();
    // Clocks out 1010 0000, highest bit first, leaving the ninth clock to "3". That is where an
    // addressed 24C02 pulls SDA low.
    for (int i = 7; i >= 0; --i)
        m.bit((0xA0 >> i) & 1);
    b.takeOutput();
    b.feed("3");
    EXPECT_EQ(take(b), Bytes{0x00});  // acknowledged
    // With the socket empty nobody pulls SDA down on the ninth clock, so the same eight bits end
    // in a 1.
    b.selectChip("none");
    m.start();
    for (int i = 7; i >= 0; --i)
        m.bit((0xA0 >> i) & 1);
    b.feed("3");
    EXPECT_EQ(take(b), Bytes{0x01});
}

// ---------------------------------------------------------------- faults

TEST(BoardFaults, SilentBoardStillObeysButNeverAnswers) {
    Board b("24C02");
    b.faults().silent = true;
    // The query, the port read and "3" would each answer. The write and direction commands in
    // between show that input is still carried out.
    b.feed(
        raw("?mrcmwc\x80mtc\x7f"
            "3"));
    EXPECT_TRUE(take(b).empty());
    EXPECT_EQ(b.latch(PortId::C), 0x80);
    EXPECT_EQ(b.stats().bytesOut, 0u);
}

TEST(BoardFaults, DoubleReplyAddsASecondDifferentByteToOneByteReplies) {
    Board b("24C02");
    b.faults().doubleReply = true;
    I2cMaster m(b, true);
    m.powerOn();
    // Power-on may leave replies behind; clearing them makes the size check below count the port
    // read alone.
    b.takeOutput();
    b.feed("mra");
    const Bytes r = take(b);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0] & 0x06, 0x06);
    // The extra byte differs from the real one, so a client that picks up the wrong one gets a
    // wrong value. The identification is not doubled.
    EXPECT_NE(r[0], r[1]);
    b.feed("?");
    EXPECT_EQ(take(b).size(), 17u);
}

// The byte answering "9" and "0" is any byte the contract allows; the bus steps are the same.
TEST(BoardFaults, SendReplyStylesAnswerNineAndZeroTheirOwnWay) {
    struct Case {
        SendReply style;
        std::uint8_t nine, zero;
    };
    // Letter repeats the command character. Echo returns the last byte sent: 0xA5 for "9", and for
    // "0" with arguments 08 01 3C the low byte 0x3C. Zero answers 0x00 to both.
    const Case cases[] = {{SendReply::Letter, '9', '0'},
                          {SendReply::Echo, 0xA5, 0x3C},
                          {SendReply::Zero, 0x00, 0x00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(sendReplyName(c.style)));
        Board b("24C02");
        b.faults().sendReply = c.style;
        b.feed(raw("9\xa5"));
        b.feed(raw("0\x08\x01\x3c"));
        EXPECT_EQ(take(b), (Bytes{c.nine, c.zero}));
        SendReply parsed{};
        // Name and value must convert both ways, since the command line gives the style by name.
        ASSERT_TRUE(parseSendReply(sendReplyName(c.style), parsed));
        EXPECT_EQ(parsed, c.style);
    }
    Board r("24C02");
    r.faults().sendReply = SendReply::Random;
    // The byte sent is the same each time, so Letter, Echo and Zero would all give eight equal
    // replies and fail the check below.
    for (int i = 0; i < 8; ++i)
        r.feed(raw("9\x00"));
    const Bytes got = take(r);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_NE(std::count(got.begin(), got.end(), got[0]), 8);  // not one fixed value
    SendReply none{};
    EXPECT_FALSE(parseSendReply("ECHO", none));
}

// Reply bytes count from the identification reply; a copy comes late beside the original, a
// lost one never comes, a tail follows the identification late.
TEST(BoardFaults, CopiedLostAndHeldBytesCountFromTheIdentification) {
    Board b("24C02");
    b.faults().copyReply = 1;
    b.faults().copyAfterMs = 3;
    b.faults().loseReply = 2;
    b.faults().identTail = "xy";
    b.faults().holdTailMs = 40;
    b.feed("?");
    // The tail is not mixed into the immediate output: it comes through takeLate(), one entry for
    // each of its two characters, with the hold time attached.
    EXPECT_EQ(take(b).size(), 17u);
    std::vector<LateByte> late = b.takeLate();
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].byte, 'x');
    EXPECT_EQ(late[1].afterMs, 40);
    // The identification sets the counter to zero, and neither its own 17 bytes nor the tail
    // count.
    EXPECT_EQ(b.repliesSinceIdent(), 0);
    b.feed(raw("9\x01"));
    b.feed(raw("9\x02"));
    b.feed(raw("9\x03"));
    b.feed(raw("9\x04"));
    // All four replies are "9", so the numbers tell the story: four less the lost one leaves three
    // at once, and the copy arrives separately as a late byte.
    EXPECT_EQ(take(b), (Bytes{'9', '9', '9'}));  // the third reply is lost
    late = b.takeLate();
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].byte, '9');
    EXPECT_EQ(late[0].afterMs, 3);
    // The lost reply is counted and the copy is not, so positions stay tied to the commands sent.
    EXPECT_EQ(b.repliesSinceIdent(), 4);
}

TEST(BoardFaults, NoChipAndUnknownNames) {
    Board b;
    EXPECT_EQ(b.chipName(), "none");
    // Chip names are matched without regard to case but reported in capitals. A 24C64 holds 64
    // Kbit, which is 8192 bytes.
    EXPECT_TRUE(b.selectChip("24c64"));
    EXPECT_EQ(b.chipName(), "24C64");
    EXPECT_EQ(b.image().size(), 8192u);
    // A refused name leaves the chip in the socket as it was, so callers may try a name without
    // losing the current one.
    EXPECT_FALSE(b.selectChip("24C03"));
    EXPECT_EQ(b.chipName(), "24C64");
    EXPECT_TRUE(b.selectChip("none"));
    // An empty socket has no memory at all, and reading from it gives 0xFF, the same as an erased
    // cell.
    EXPECT_EQ(b.image().size(), 0u);
    EXPECT_EQ(b.peek(0), 0xFF);
    EXPECT_EQ(chipNames().size(), 16u);
}

TEST(BoardMemory, LoadFillsFromZeroAndPadsWithFF) {
    Board b("24C01");
    b.load({1, 2, 3});
    EXPECT_EQ(b.peek(0), 1);
    EXPECT_EQ(b.peek(2), 3);
    // Address 3 is the first one past the data and 127 the last of a 24C01; both ends of the
    // padded range are checked.
    EXPECT_EQ(b.peek(3), 0xFF);
    EXPECT_EQ(b.peek(127), 0xFF);
    Bytes big(300, 0x55);
    // 300 bytes are more than the chip holds. The first 128 are kept and the rest dropped, so the
    // image keeps the size of the chip.
    b.load(big);
    EXPECT_EQ(b.image(), Bytes(128, 0x55));
}

}  // namespace
}  // namespace zanto::sim::test
