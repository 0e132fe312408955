// The board's VCD pin trace, decoded by sigrok-cli's I2C/24xx and Microwire/93xx decoders.

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Masters.h"
#include "sim/Trace.h"

namespace zanto::sim::test {
namespace {

namespace fs = std::filesystem;

bool haveSigrok() {
    return ::access("/usr/bin/sigrok-cli", X_OK) == 0;
}

// Returns what the command prints, with stderr merged in so that a failed check shows the tool's
// own complaints. The exit status is dropped and a failed popen gives an empty string, so callers
// must look for text they expect.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// Skipping in SetUp keeps the test body from running. The process id and test name in the file
// name keep tests running side by side from overwriting each other's trace.
class VcdTrace : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveSigrok()) GTEST_SKIP() << "sigrok-cli is not installed";
        path = fs::temp_directory_path() /
               ("zanto-trace-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".vcd");
    }
    void TearDown() override {
        // The error_code overload does not throw when there is no file, as after a skipped test or
        // one that never calls record().
        std::error_code ec;
        fs::remove(path, ec);
    }
    // Records everything `session` does on the board's pins.
    template <class F>
    void record(Board& b, F session) {
        std::ofstream out(path);
        VcdWriter w(out, 0);
        b.setPinObserver(&w);
        session();
        // The board outlives the writer, so the observer must be detached before w goes out of
        // scope.
        b.setPinObserver(nullptr);
        // A closing time stamp one step past the last change gives that final pin state a
        // duration. The stream closes on return, so the file is complete before sigrok-cli reads
        // it.
        out << '#' << w.steps() + 1 << '\n';
    }
    fs::path path;
};

TEST_F(VcdTrace, I2cPageWriteAndRandomReadDecode) {
    Board b("24C02");
    record(b, [&] {
        I2cMaster m(b, true);
        m.powerOn();
        m.start();
        m.sendByte(0xA0);
        m.sendByte(0x10);
        m.sendByte(0x55);
        m.sendByte(0xAA);
        m.stop();
        // Lets the write cycle started by the stop condition finish; a 24Cxx does not acknowledge
        // its address while it is still programming.
        b.advance(0.01);
        m.start();
        m.sendByte(0xA0);
        // This write carries only the word address. It sets the chip's address counter to 0x10 for
        // the read after the repeated start.
        m.sendByte(0x10);
        m.start();  // repeated start
        m.sendByte(0xA1);
        m.readByte(true);
        m.readByte(false);
        m.stop();
        m.powerOff();
    });
    const std::string out = run("sigrok-cli -I vcd -i " + path.string() +
                                " -P i2c:scl=PA1:sda=PA2,eeprom24xx -A eeprom24xx");
    EXPECT_NE(out.find("Page write (addr=10, 2 bytes): 55 AA"), std::string::npos) << out;
    EXPECT_NE(out.find("Sequential random read (addr=10, 2 bytes): 55 AA"), std::string::npos)
        << out;
    const std::string bus =
        run("sigrok-cli -I vcd -i " + path.string() + " -P i2c:scl=PA1:sda=PA2 -A i2c=nack");
    // Only the master's NACK after the last byte read.
    std::size_t nacks = 0;
    for (std::size_t p = bus.find("NACK"); p != std::string::npos; p = bus.find("NACK", p + 1)) {
        ++nacks;
    }
    // Also proves that the chip acknowledged each address and data byte sent, because a refused
    // one would add to the count.
    EXPECT_EQ(nacks, 1u) << bus;
}

TEST_F(VcdTrace, MicrowireWriteAndReadDecodeWithoutFalseBusy) {
    Board b("93C46");
    record(b, [&] {
        MwMaster m(b, true);
        m.powerOn();
        m.csOn();
        // 0x260 in ten bits is 1 00 1100000: start bit, opcode 00, then an address whose top bits
        // 11 select write enable. Without it the chip ignores the write below.
        m.field(10, 0x260);  // EWEN
        m.csOff();
        m.csOn();
        // Start bit and opcode share one field: 0x5 is 1 01 for write, and 0x6 further down is 1
        // 10 for read. Seven address bits select one of the 128 bytes of a 93C46 in x8 use.
        m.field(3, 0x5);
        m.field(7, 0x21);
        m.field(8, 0x5B);  // ends on a 1 bit
        // The fall of CS starts the write cycle, and the 10 ms that follow let it end before the
        // ready poll.
        m.csOff();
        b.advance(0.01);
        m.csOn();  // a ready poll: DO high until CS falls
        m.doLevel();
        m.csOff();
        m.csOn();
        m.field(3, 0x6);
        m.field(7, 0x21);
        m.readByte();  // DO is high (D0 = 1) when CS falls
        m.csOff();
        m.powerOff();
    });
    const std::string out =
        run("sigrok-cli -I vcd -i " + path.string() +
            " -P microwire:cs=PC3:sk=PB4:si=PB3:so=PB2,eeprom93xx:addresssize=7:wordsize=8 -A "
            "eeprom93xx");
    EXPECT_NE(out.find("Write enable"), std::string::npos) << out;
    EXPECT_NE(out.find("Write word"), std::string::npos) << out;
    EXPECT_NE(out.find("Read word"), std::string::npos) << out;
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (auto p = out.find(what); p != std::string::npos; p = out.find(what, p + 1))
            ++n;
        return n;
    };
    // One match comes from the write and one from the read, so both must decode to the same
    // address and data.
    EXPECT_EQ(count("Address: 0x0021"), 2u) << out;
    EXPECT_EQ(count("Data: 0x005b"), 2u) << out;  // written and read back
    const std::string status = run("sigrok-cli -I vcd -i " + path.string() +
                                   " -P microwire:cs=PC3:sk=PB4:si=PB3:so=PB2 -A microwire=status");
    // Shows that the decoder ran and saw the poll; empty output alone would satisfy the check for
    // no "Busy".
    EXPECT_NE(status.find("Ready"), std::string::npos) << status;
    EXPECT_EQ(status.find("Busy"), std::string::npos) << status;
}

TEST_F(VcdTrace, HeaderNamesOneWirePerPin) {
    std::ostringstream out;
    VcdWriter w(out, 0x000080);
    const std::string s = out.str();
    for (const char* wire : {"PA0", "PA1", "PA2", "PB2", "PB3", "PB4", "PB6", "PC3", "PC7"}) {
        EXPECT_NE(s.find(std::string(" ") + wire + " $end"), std::string::npos) << wire;
    }
    EXPECT_NE(s.find("1(\n"), std::string::npos);  // PA7 starts high ('!' + 7)
    // DO released by CS falling is written one step after the CS edge, other changes together.
    w.pinsChanged(0, 0x000480, 0x080080);  // PC3 falls, PB2 rises
    const std::string t = out.str().substr(s.size());
    EXPECT_EQ(t, "#1\n04\n#2\n1+\n");
    w.pinsChanged(0, 0x080080, 0x000480);  // PC3 rises, PB2 falls: one step
    // Step numbers run on from the previous call, and within one step the lower bit is written
    // first.
    EXPECT_EQ(out.str().substr(s.size() + t.size()), "#3\n0+\n14\n");
}

}  // namespace
}  // namespace zanto::sim::test
