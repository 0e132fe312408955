// The 24Cxx primitives one by one against the simulated board's pins and chip.
#include <gtest/gtest.h>

#include <string>

#include "link/Link.h"
#include "support/BoardRig.h"

namespace zanto {
namespace {

using sim::CommandKind;
using sim::PortId;
using test::BoardRig24;

// A rig whose connection check has run, so that FwVersion is the board's.
struct BusRig : BoardRig24 {
    // The check may put texts of its own in the log. Clearing it here lets the tests below compare
    // the complete list of panel texts with what the bus calls alone produced.
    BusRig(const std::string& chip, const std::string& fw) : BoardRig24(chip, fw) {
        Read_Version(link, settings);
        host.log.clear();
    }
    Bus24& bus() { return access.bus(); }
};

// Power shows in port C's direction register: 0x77 while the chip is powered and 0x7F afterwards
// differ only in bit 3. The link's PortCDir has to agree with the board's own register.
TEST(Bus24Power, HealthyBoardPowersUpAndDownSilently) {
    for (const char* fw : {"4.10", "5.00"}) {
        SCOPED_TRACE(fw);
        BusRig rig("24C02", fw);
        rig.bus().PowerOn_24Cxx();
        EXPECT_TRUE(rig.board.chipPowered());
        EXPECT_EQ(rig.board.dir(PortId::A), 0xF8);
        EXPECT_EQ(rig.board.dir(PortId::B), 0xA3);
        EXPECT_EQ(rig.board.dir(PortId::C), 0x77);
        EXPECT_EQ(rig.link.PortBOut, 0x40);
        EXPECT_EQ(rig.link.PortCDir, 0x77);
        rig.bus().PowerOff_24Cxx();
        EXPECT_FALSE(rig.board.chipPowered());
        EXPECT_EQ(rig.board.dir(PortId::C), 0x7F);
        // The streamed message is evaluated only when the expectation fails, so front() is never
        // called on an empty log.
        EXPECT_TRUE(rig.host.log.empty()) << rig.host.log.front().second;
        EXPECT_EQ(rig.link.ErrFlag, 0);
    }
}

// A failed power check only shows its text. With the flag still 0 the caller carries on, and a
// later step such as the start condition has to fail the operation.
TEST(Bus24Power, PowerChecksReportButDoNotSetTheFlag) {
    BusRig rig("24C02", "4.10");
    rig.board.faults().holdSdaLow = true;
    rig.bus().PowerOn_24Cxx();
    EXPECT_EQ(rig.host.panels[1], "24Cxx Power on PortA error");
    EXPECT_EQ(rig.link.ErrFlag, 0);
    // Once the flag is up, every power check fails, whatever the pins say.
    rig.board.faults().holdSdaLow = false;
    rig.link.ErrFlag = 1;
    rig.host.log.clear();
    rig.bus().PowerOff_24Cxx();
    EXPECT_EQ(test::changes(rig.host.texts(1)),
              std::vector<std::string>{"24Cxx Power on PortA error"});
}

TEST(Bus24Bits, PortLevelBitIsThreePortWritesAndBusCommandOneCommand) {
    struct Case {
        std::string fw;
        bool one;
        std::vector<std::vector<std::uint8_t>> commands;
    };
    // In the port writes bit 2 is SDA and bit 1 is SCL. A one is 0x04, 0x06, 0x04: SDA stays high
    // while SCL rises and falls, since I2C data must not change while the clock is high. A zero
    // pulses SCL alone.
    const std::vector<Case> cases = {
        {"4.10", true, {{'m', 'w', 'a', 0x04}, {'m', 'w', 'a', 0x06}, {'m', 'w', 'a', 0x04}}},
        {"4.10", false, {{'m', 'w', 'a', 0x00}, {'m', 'w', 'a', 0x02}, {'m', 'w', 'a', 0x00}}},
        {"5.00", true, {{'1'}}},
        {"5.00", false, {{'2'}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fw + (c.one ? " 1" : " 0"));
        BusRig rig("24C02", c.fw);
        rig.bus().PowerOn_24Cxx();
        rig.bus().StartBit_24Cxx();
        std::vector<std::vector<std::uint8_t>> seen;
        // Installed only after power-on and start, so that their port writes don't end up in the
        // expected list.
        rig.board.setCommandObserver([&](const sim::CommandEvent& e) {
            seen.emplace_back(e.bytes.begin(), e.bytes.begin() + e.length);
        });
        if (c.one)
            rig.bus().Bit1_24Cxx();
        else
            rig.bus().Bit0_24Cxx();
        EXPECT_EQ(seen, c.commands);
        EXPECT_EQ(rig.link.ErrFlag, 0);
    }
}

TEST(Bus24Ack, NoChipPortLevelReportsTheNackThenThePortError) {
    BusRig rig("none", "4.10");
    rig.bus().PowerOn_24Cxx();
    rig.bus().StartBit_24Cxx();
    rig.bus().sendBits(0xA0);
    EXPECT_FALSE(rig.bus().ACK_24Cxx());
    EXPECT_EQ(rig.host.texts(1), std::vector<std::string>{"24Cxx ACK error"});
    EXPECT_EQ(rig.link.ErrFlag, 1);
    // The flag from the first refusal is still up, so this second acknowledge also fails its port
    // check and shows that text before the refusal's own. The list below still holds the first
    // call's text.
    rig.bus().sendBits(0x00);
    EXPECT_FALSE(rig.bus().ACK_24Cxx());
    EXPECT_EQ(
        rig.host.texts(1),
        (std::vector<std::string>{"24Cxx ACK error", "24Cxx ACK PortA error2", "24Cxx ACK error"}));
    // The acknowledge read leaves SCL low with both lines outputs again.
    EXPECT_EQ(rig.link.PortAOut, 0x00);
    // 0xF9 has bits 1 and 2 clear, which makes SCL and SDA outputs.
    EXPECT_EQ(rig.link.PortADir, 0xF9);
}

// The missing acknowledge is reported only through the return value and the flag. A text for the
// user has to come from the caller.
TEST(Bus24Ack, BusCommandNackSetsTheFlagSilently) {
    BusRig rig("none", "5.00");
    rig.bus().PowerOn_24Cxx();
    rig.bus().StartBit_24Cxx();
    rig.link.Send_Byte(0xA0);
    EXPECT_FALSE(rig.bus().ACK_24Cxx());
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_TRUE(rig.host.texts(1).empty());
}

// A true result alone therefore doesn't prove that the chip answered; ErrFlag must be looked at as
// well.
TEST(Bus24Ack, BusCommandTimeOutCountsAsAcknowledgedWithTheFlagSet) {
    BusRig rig("24C02", "5.00");
    rig.board.faults().silent = true;
    const double t0 = rig.clock.now();
    EXPECT_TRUE(rig.bus().ACK_24Cxx());
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_GT(rig.clock.now() - t0, 1.0);
}

TEST(Bus24Data, PortLevelReadAfterAFailureReportsAndKeepsTheFlag) {
    BusRig rig("24C02", "4.10");
    // Bits arrive highest first, so 0x80 gives a 1 on the first read.
    rig.board.poke(0, 0x80);
    rig.bus().PowerOn_24Cxx();
    rig.bus().StartBit_24Cxx();
    rig.bus().sendBits(0xA1);  // current-address read from 0
    ASSERT_TRUE(rig.bus().ACK_24Cxx());
    EXPECT_EQ(rig.bus().DATA_24Cxx(), 1);
    EXPECT_TRUE(rig.host.texts(1).empty());
    rig.link.ErrFlag = 1;
    EXPECT_EQ(rig.bus().DATA_24Cxx(), 0);
    EXPECT_EQ(rig.host.texts(1), std::vector<std::string>{"24Cxx DATA PortA error2"});
    EXPECT_EQ(rig.link.ErrFlag, 1);
}

// A stop is SDA rising while SCL is high. Giving up at 0x02, with SCL high and SDA low, means that
// rise is never sent.
TEST(Bus24StartStop, StopFailingItsFirstCheckLeavesTheLinesAsTheyWere) {
    BusRig rig("24C02", "4.10");
    rig.bus().PowerOn_24Cxx();
    rig.bus().StartBit_24Cxx();
    rig.link.ErrFlag = 1;
    rig.bus().StopBit_24Cxx();
    EXPECT_EQ(rig.host.texts(1), std::vector<std::string>{"24Cxx StopBit PortA error1"});
    EXPECT_EQ(rig.link.PortAOut, 0x02);  // the second write (0x06) never happened
    rig.host.log.clear();
    rig.bus().StartBit_24Cxx();
    EXPECT_EQ(rig.host.texts(1), std::vector<std::string>{"24Cxx StartBit PortA error1"});
}

}  // namespace
}  // namespace zanto
