/*
 * Checks how typed settings become text in a store and how text found there is read back. Settings
 * works on an in-memory store, and the fixture reaches past it with put and stored, so each
 * direction is tested without the other. Text that does not convert falls back to the default of
 * its key, which is why the defaults are pinned down first.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <string>

namespace zanto {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    void put(const std::string& key, const std::string& value) {
        store.save("Settings", key, value);
    }
    std::string stored(const std::string& key) const {
        // The fallback text tells a key that was not written from one stored as an empty string.
        return store.read("Settings", key, "<absent>");
    }
    // Has to be declared before settings, which is constructed from it and works on this same
    // object. Members are built in order of declaration and destroyed in reverse.
    MemorySettings store;
    Settings settings{store};
};

TEST_F(SettingsTest, FirstRunDefaults) {
    EXPECT_EQ(settings.mainLeft(), 1000.0f);
    EXPECT_EQ(settings.mainTop(), 1000.0f);
    EXPECT_EQ(settings.dut(), 0);
    EXPECT_EQ(settings.accessSize(), 0);
    EXPECT_EQ(settings.saveDir(), "");
    EXPECT_EQ(settings.openDir0(), "");
    EXPECT_EQ(settings.comNo(), 0);
    EXPECT_TRUE(settings.rts());
    EXPECT_FALSE(settings.dtr());
}

TEST_F(SettingsTest, WritesDecimalTextUnderTheKeyNames) {
    settings.setMainLeft(1234.5f);
    settings.setMainTop(-60.0f);
    settings.setDut(12);
    settings.setAccessSize(3);
    settings.setSaveDir("/home/u/hex");
    settings.setOpenDir0("/tmp/in");
    settings.setComNo(19);
    // Both line levels are set against their defaults, so reading them back below cannot succeed
    // by falling back.
    settings.setRts(false);
    settings.setDtr(true);
    EXPECT_EQ(stored("MainLeft"), "1234.5");
    EXPECT_EQ(stored("MainTop"), "-60");
    EXPECT_EQ(stored("DUT"), "12");
    EXPECT_EQ(stored("AccessSize"), "3");
    EXPECT_EQ(stored("SAVE_DIR"), "/home/u/hex");
    EXPECT_EQ(stored("OPEN_DIR0"), "/tmp/in");
    EXPECT_EQ(stored("ComNo"), "19");
    EXPECT_EQ(stored("RTS"), "0");
    EXPECT_EQ(stored("DTR"), "1");

    EXPECT_EQ(settings.mainLeft(), 1234.5f);
    EXPECT_EQ(settings.mainTop(), -60.0f);
    EXPECT_EQ(settings.dut(), 12);
    EXPECT_EQ(settings.accessSize(), 3);
    EXPECT_EQ(settings.comNo(), 19);
    EXPECT_FALSE(settings.rts());
    EXPECT_TRUE(settings.dtr());
}

// A single may need nine significant digits to survive the way through text. 0.1f has no exact
// binary value, 16777215 is 2^24 - 1 and needs eight digits, and 3.4e38f lies near the upper end
// of the range.
TEST_F(SettingsTest, SingleRoundTripsExactly) {
    for (float v : {0.1f, 1234.56f, 16777215.0f, -0.0f, 3.4e38f}) {
        settings.setMainLeft(v);
        EXPECT_EQ(settings.mainLeft(), v) << stored("MainLeft");
    }
}

// Halves go to the even neighbour, so 2.5 reads as 2 and 3.5 as 4. The range is that of 16 bits:
// 32767 is kept, 32768 gives the default. Blanks around the number are allowed, blanks inside it
// are not.
TEST_F(SettingsTest, Int16Conversions) {
    struct Case {
        const char* text;
        int expected;  // what DUT reads; the default 0 when the text does not convert
    } cases[] = {
        {"7", 7},     {" 5 ", 5},  {"+4", 4},        {"-1", -1},         {"2.5", 2},
        {"3.5", 4},   {"2.49", 2}, {"32767", 32767}, {"-32768", -32768}, {"32768", 0},
        {"99999", 0}, {"", 0},     {"abc", 0},       {"5x", 0},          {"0x10", 0},
        {"1e3", 0},   {"nan", 0},  {"inf", 0},       {".", 0},           {"- 1", 0},
    };
    for (const Case& c : cases) {
        put("DUT", c.text);
        EXPECT_EQ(settings.dut(), c.expected) << "[" << c.text << "]";
    }
    // A non-zero default shows that a bad value falls back to the key's default, not to 0.
    put("RTS", "junk");
    EXPECT_TRUE(settings.rts());
}

// The expected 1000 is the default of MainTop. Text after the number, hexadecimal, "nan", "inf"
// and values beyond the range of a single such as 1e99 all lead to it.
TEST_F(SettingsTest, SingleConversions) {
    struct Case {
        const char* text;
        float expected;
    } cases[] = {
        {"1500", 1500.0f}, {"-20.25", -20.25f}, {" 7 ", 7.0f},     {"1e3", 1000.0f},
        {"", 1000.0f},     {"left", 1000.0f},   {"nan", 1000.0f},  {"inf", 1000.0f},
        {"1e99", 1000.0f}, {"12px", 1000.0f},   {"0x20", 1000.0f},
    };
    for (const Case& c : cases) {
        put("MainTop", c.text);
        EXPECT_EQ(settings.mainTop(), c.expected) << "[" << c.text << "]";
    }
}

// Any number other than 0 counts as on, including -1 and 2. The same bad text gives true for RTS
// and false for DTR, because their defaults differ.
TEST_F(SettingsTest, LineLevelsReadAsNumbers) {
    struct Case {
        const char* text;
        bool rts;
        bool dtr;
    } cases[] = {
        {"1", true, true}, {"0", false, false}, {"-1", true, true},
        {"2", true, true}, {"x", true, false},  {"", true, false},
    };
    for (const Case& c : cases) {
        put("RTS", c.text);
        put("DTR", c.text);
        EXPECT_EQ(settings.rts(), c.rts) << "[" << c.text << "]";
        EXPECT_EQ(settings.dtr(), c.dtr) << "[" << c.text << "]";
    }
}

// The key name alone is not enough: a DUT stored under another section must leave the default in
// force.
TEST_F(SettingsTest, OtherSectionsAreNotRead) {
    store.save("Ports", "DUT", "5");
    EXPECT_EQ(settings.dut(), 0);
}

}  // namespace
}  // namespace zanto
