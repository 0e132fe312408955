/*
 * Writes 0x5A to address 0x10 of a simulated 24C02 with bus-step commands, then checks it in
 * memory and over the bus.
 */
#include <gtest/gtest.h>

#include "Masters.h"

namespace zanto::sim::testing {

TEST(BoardSmoke, ByteWriteAndRandomRead24C02) {
    Board b("24C02");
    I2cMaster m(b, true);
    m.powerOn();
    m.start();
    ASSERT_TRUE(m.sendByte(0xA0));
    ASSERT_TRUE(m.sendByte(0x10));
    ASSERT_TRUE(m.sendByte(0x5A));
    m.stop();
    // Lets the write cycle begun by the stop finish.
    b.advance(0.01);
    EXPECT_EQ(b.peek(0x10), 0x5A);
    m.start();
    ASSERT_TRUE(m.sendByte(0xA0));
    ASSERT_TRUE(m.sendByte(0x10));
    m.stop();
    m.start();
    ASSERT_TRUE(m.sendByte(0xA1));
    EXPECT_EQ(m.readByte(false), 0x5A);
    m.stop();
    m.powerOff();
}

}  // namespace zanto::sim::testing
