// zanto-cli with a USB adapter as its port, end to end: the built program with the stand-in
// library libzanto-usbsim.so preloaded in front of libusb, as a user would run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/Files.h"
#include "support/Images.h"

namespace zanto::test {
namespace {

// Fixture for running the real program against simulated adapters. Each cli() call is a separate
// run, so nothing carries over between two calls except files in the test's temporary folder. A
// chip's contents go in with writeImage() and ZANTO_USBSIM_IMAGE, and come out with
// ZANTO_USBSIM_SAVE and readImage().
class CliAdapterTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so a build without the
    // program or the library shows skipped tests, not failures. An unusable temporary folder is a
    // real failure and also stops the body.
    void SetUp() override {
        if (!std::filesystem::exists(library()) || !std::filesystem::exists(cliPath()))
            GTEST_SKIP() << "zanto-cli or libzanto-usbsim.so not built";
        ASSERT_TRUE(m_tmp.ok());
    }

    static std::string library() { return std::string(ZANTO_BIN_DIR) + "/../libzanto-usbsim.so"; }
    std::string path(const std::string& name) const { return (m_tmp / name).string(); }

    // zanto-cli with `args` against simulated adapters set up by `env` ("NAME=value").
    CliRun cli(const std::vector<std::string>& args, std::vector<std::string> env) {
        // `env` is a by-value copy, so the additions here never reach the caller's list.
        env.push_back("LD_PRELOAD=" + library());
        // A sanitizer build's runtime then does not come first; it works all the same.
        env.emplace_back("ASAN_OPTIONS=verify_asan_link_order=0");
        // The program path goes first as argv[0]. Arguments stay separate list elements, so paths
        // are passed without shell quotes.
        std::vector<std::string> argv{cliPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProcess(argv, env);
    }

    // The string is built from a range, not from a C string, so zero bytes in the image are kept.
    void writeImage(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        writeFile(m_tmp / name, std::string(bytes.begin(), bytes.end()));
    }
    // Converting char to std::uint8_t wraps modulo 256, so a 0xFF byte read as -1 comes back as
    // 255 and compares equal to the original image.
    std::vector<std::uint8_t> readImage(const std::string& name) {
        const std::string s = readFile(m_tmp / name);
        return {s.begin(), s.end()};
    }

    TempDir m_tmp{"zanto-cli-usb"};
};

// A chip name with its full capacity in bytes, so the image written covers the whole part.
struct Part {
    const char* name;
    std::size_t bytes;
};

// WithParamInterface only adds GetParam(). TestWithParam would bring in a second testing::Test
// base beside the one CliAdapterTest already has.
class CliAdapterParts : public CliAdapterTest, public ::testing::WithParamInterface<Part> {};

TEST_P(CliAdapterParts, WriteVerifiesAndReadGivesTheChipBack) {
    const Part p = GetParam();
    const std::vector<std::uint8_t> image = randomBytes(p.bytes, 21);
    writeImage("in.bin", image);
    // The simulator's saved chip is the link between the two runs: the write leaves chip.bin, and
    // the read below starts from it.
    const std::vector<std::string> chip{std::string("ZANTO_USBSIM_CHIP=") + p.name,
                                        "ZANTO_USBSIM_SAVE=" + path("chip.bin")};
    CliRun w =
        cli({"--port", "ch341a", "--device", p.name, "--json", "write", path("in.bin")}, chip);
    ASSERT_EQ(w.status, 0) << w.err << w.out;
    EXPECT_NE(w.out.find("\"status\": \"ok\""), std::string::npos) << w.out;
    EXPECT_NE(w.out.find("\"verified\": true"), std::string::npos) << w.out;
    // Compares the chip itself, independently of the "verified" flag the program reports about its
    // own work.
    EXPECT_EQ(readImage("chip.bin"), image);

    // The write used the bare lower-case name; this run uses upper case with bus and device, so
    // both spellings are covered.
    CliRun r =
        cli({"--port", "CH341A:1:5", "--device", p.name, "read", path("out.bin")},
            {std::string("ZANTO_USBSIM_CHIP=") + p.name, "ZANTO_USBSIM_IMAGE=" + path("chip.bin")});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(readImage("out.bin"), image);
}

// The lambda supplies the test name suffix, which gtest limits to letters, digits and underscores.
// The part names fit, giving for example Both/CliAdapterParts.<test>/24C64.
INSTANTIATE_TEST_SUITE_P(Both, CliAdapterParts,
                         ::testing::Values(Part{"24C64", 8192}, Part{"93C66", 512}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CliAdapterTest, GangRunsWriteEveryAdapter) {
    const std::vector<std::uint8_t> image = randomBytes(2048, 5);
    writeImage("in.bin", image);
    // Both adapters live in one process and share one environment, so `{n}` in the save path keeps
    // their chips apart: chip1.bin and chip2.bin.
    CliRun w =
        cli({"--port", "ch341a:1:5,ch341a:1:6", "--device", "24C16", "write", path("in.bin")},
            {"ZANTO_USBSIM_CHIP=24C16", "ZANTO_USBSIM_ADAPTERS=2",
             "ZANTO_USBSIM_SAVE=" + path("chip{n}.bin")});
    ASSERT_EQ(w.status, 0) << w.err << w.out;
    EXPECT_NE(w.out.find("ch341a:1:5 ok"), std::string::npos) << w.out;
    EXPECT_NE(w.out.find("ch341a:1:6 ok"), std::string::npos) << w.out;
    EXPECT_EQ(readImage("chip1.bin"), image);
    EXPECT_EQ(readImage("chip2.bin"), image);
}

TEST_F(CliAdapterTest, FailuresAreToldInTheirOwnWords) {
    // The defaults fit an ordinary failure: verify left on, exit status 1. A row spells out the
    // last two fields only where it differs.
    struct Case {
        std::vector<std::string> env;
        const char* text;
        bool noVerify = false;
        int status = 1;
    };
    const Case cases[] = {
        {{"ZANTO_USBSIM_ADAPTERS=0"}, "CH341A が見つかりません"},
        {{"ZANTO_USBSIM_FAULT=uart"}, "ジャンパーを I2C/SPI 側にしてください"},
        {{"ZANTO_USBSIM_FAULT=denied"}, "70-zanto-ch341a.rules"},
        {{"ZANTO_USBSIM_FAULT=busy"}, "CH341A は他のプログラムが使用中です。"},
        {{"ZANTO_USBSIM_FAULT=unplug:20"}, "CH341A との通信が切れました。"},
        // Without the verify, whose rewrite would mend the refused page; a data byte refused
        // after its address reads as write protection (exit status 3).
        {{"ZANTO_USBSIM_FAULT=noack:40"}, "24Cxx ACK error", true, 3},
        // An empty socket: the presence look ahead of the write finds no chip.
        {{}, "チップが応答しません (24Cxx)。何も書き込んでいません。"},
    };
    writeImage("in.bin", randomBytes(2048, 6));
    for (const Case& c : cases) {
        std::vector<std::string> env = c.env;
        // Rows with a fault or adapter setting also get a chip, so the missing chip is not what
        // fails them. The row with no settings stays without one and becomes the empty socket.
        if (!c.env.empty()) env.emplace_back("ZANTO_USBSIM_CHIP=24C16");
        std::vector<std::string> args{"--port", "ch341a", "--device",
                                      "24C16",  "write",  path("in.bin")};
        if (c.noVerify) args.emplace_back("--no-verify");
        CliRun w = cli(args, env);
        EXPECT_EQ(w.status, c.status) << c.text;
        // Both streams are searched together, so the test fixes the wording but not which stream
        // carries it.
        EXPECT_NE((w.out + w.err).find(c.text), std::string::npos) << c.text << "\n" << w.err;
    }
}

TEST_F(CliAdapterTest, FailureTextsComeInEnglishToo) {
    CliRun r = cli({"--lang", "en", "--port", "ch341a", "--device", "24C16", "blank-check"},
                   {"ZANTO_USBSIM_CHIP=24C16", "ZANTO_USBSIM_FAULT=denied"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No permission to open the CH341A (ch341a:1:5). Put the udev rule "
                         "70-zanto-ch341a.rules in /etc/udev/rules.d"),
              std::string::npos)
        << r.err;
    r = cli({"--lang", "en", "--port", "ch341a", "--device", "24C16", "blank-check"},
            {"ZANTO_USBSIM_ADAPTERS=0"});
    EXPECT_NE(r.err.find("No CH341A found"), std::string::npos) << r.err;
}

TEST_F(CliAdapterTest, IdentifyNamesTheAdapterOrWhyNot) {
    // With two adapters present, the bare name resolves to the one at 1:5; the next run picks the
    // other by its full address.
    CliRun r = cli({"--port", "ch341a", "--json", "identify"}, {"ZANTO_USBSIM_ADAPTERS=2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"ident\": \"CH341A\", \"adapter\": \"ch341a:1:5\""), std::string::npos)
        << r.out;
    r = cli({"--port", "ch341a:1:6", "identify"}, {"ZANTO_USBSIM_ADAPTERS=2"});
    EXPECT_EQ(r.out, "CH341A\nch341a:1:6\n");
    r = cli({"--port", "ch341a", "identify"}, {"ZANTO_USBSIM_FAULT=uart"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ジャンパーを I2C/SPI 側にしてください"), std::string::npos) << r.err;
}

// probe on the adapter: the lines and exit codes the board gives for the same chips and contents
// (CliProbeTest), a protected chip and a D7 without pull-up alike, and nothing written.
TEST_F(CliAdapterTest, ProbePrintsThePartAmbiguousOrNoneAsOnTheBoard) {
    // `size` and `random` describe the chip's contents: random bytes, or all 0xFF. Contents matter
    // to the result: the blank 93C56 row expects an ambiguous answer, which still exits 0, while
    // "none" exits 1.
    struct Case {
        const char* chip;
        std::size_t size;
        bool random;
        const char* fault;
        const char* out;
        int status;
    };
    const Case cases[] = {
        {"24C16", 2048, true, "", "24C16\n", 0},
        {"93C66", 512, true, "", "93C66\n", 0},
        {"93C66", 512, true, "no-pullup", "93C66\n", 0},
        {"93C56", 256, false, "", "ambiguous: 93C56, 93C66\n", 0},
        {"24C02", 256, true, "protect", "24C02\n", 0},
        {"24C02", 256, true, "protect-ack", "24C02\n", 0},
        {"none", 0, false, "", "none\n", 1},
        {"none", 0, false, "no-pullup", "none\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.fault);
        const std::vector<std::uint8_t> image =
            c.random ? randomBytes(c.size, 4) : std::vector<std::uint8_t>(c.size, 0xFF);
        writeImage("chip.bin", image);
        // Rows share this file name, and neighbouring rows can hold the same image, such as the
        // two 24C02 ones. A leftover file could therefore match although the current run saved
        // nothing.
        std::filesystem::remove(path("after.bin"));
        CliRun r =
            cli({"--port", "ch341a", "probe"},
                {std::string("ZANTO_USBSIM_CHIP=") + c.chip,
                 "ZANTO_USBSIM_IMAGE=" + path("chip.bin"), "ZANTO_USBSIM_SAVE=" + path("after.bin"),
                 std::string("ZANTO_USBSIM_FAULT=") + c.fault});
        EXPECT_EQ(r.out, c.out) << r.err;
        EXPECT_EQ(r.status, c.status) << r.err;
        // An empty socket has no contents to compare.
        if (c.size != 0) {
            EXPECT_EQ(readImage("after.bin"), image);
        }
    }
}

TEST_F(CliAdapterTest, ProbeJsonNamesTheCandidates) {
    // 128 bytes fill a 24C01. The probe still cannot tell it from a 24C02, so both are listed and
    // the exit status is 0.
    writeImage("chip.bin", randomBytes(128, 8));
    CliRun r = cli({"probe", "--port", "ch341a:1:5", "--json"},
                   {"ZANTO_USBSIM_CHIP=24C01", "ZANTO_USBSIM_IMAGE=" + path("chip.bin")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"command\": \"probe\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"result\": \"ambiguous\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"candidates\": [\"24C01\", \"24C02\"]"), std::string::npos) << r.out;
}

// No adapter is a failure with its text, not an empty socket.
TEST_F(CliAdapterTest, ProbeWithoutAnAdapterFails) {
    CliRun r = cli({"--port", "ch341a", "probe"}, {"ZANTO_USBSIM_ADAPTERS=0"});
    EXPECT_EQ(r.status, 1);
    // An empty socket also exits 1 but prints "none", so the empty stdout is what tells the two
    // apart.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("CH341A が見つかりません"), std::string::npos) << r.err;
}

TEST_F(CliAdapterTest, AMalformedAdapterNameIsAUsageError) {
    // A bus without a device is neither the bare name nor a full address. Status 2 marks a usage
    // error, unlike the 1 of a missing adapter, and the message shows the expected form.
    CliRun r = cli({"--port", "ch341a:1", "--device", "24C16", "read", path("x.bin")}, {});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("ch341a:BUS:DEV"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zanto::test
