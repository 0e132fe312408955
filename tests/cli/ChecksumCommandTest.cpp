// zanto-cli checksum, run as the built program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/Files.h"

namespace {

namespace fs = std::filesystem;

using zanto::test::CliRun;

class ChecksumCommand : public testing::Test {
protected:
    std::string file(const std::string& name, const std::string& text) {
        const fs::path p = m_dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    CliRun run(const std::string& args) { return zanto::test::runCli(args); }

    zanto::test::TempDir m_tmp{"zanto-cli-checksum"};
    fs::path m_dir = m_tmp.path();
};

TEST_F(ChecksumCommand, PrintsResultAndChecksum) {
    const std::string hex = file("one.hex", ":0100000000FF\r\n:00000001FF\r\n");
    const CliRun r = run("--device 24C02 checksum '" + hex + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // The result alone on stdout; the load's status texts on stderr.
    EXPECT_EQ(r.out, "CheckSum:FE01\n");
    EXPECT_EQ(r.err, "ファイルをロードしています..........\nファイルオープン完了\n");
    // Quiet: nothing but the result.
    const CliRun q = run("checksum '" + hex + "' --quiet --device=24C02");
    EXPECT_EQ(q.status, 0) << q.err;
    EXPECT_EQ(q.out, "CheckSum:FE01\n");
    EXPECT_EQ(q.err, "");
}

// --lang, else ZANTO_LANG, chooses the language of the status texts; the result is the same.
TEST_F(ChecksumCommand, StatusTextsInTheChosenLanguage) {
    const std::string hex = file("one.hex", ":0100000000FF\r\n:00000001FF\r\n");
    const std::string english = "Loading the file..........\nFile opened\n";
    const std::string japanese = "ファイルをロードしています..........\nファイルオープン完了\n";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        const std::string& err;
    } cases[] = {
        {{"--lang", "en"}, {}, english},
        {{"--lang=ja"}, {"ZANTO_LANG=en"}, japanese},
        {{}, {"ZANTO_LANG=en"}, english},
        {{}, {"ZANTO_LANG="}, japanese},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{zanto::test::cliPath(), "--device", "24C02", "checksum", hex};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = zanto::test::runProcess(args, c.env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "CheckSum:FE01\n");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(ChecksumCommand, DeviceSizeDecidesWhatIsLoaded) {
    // 0x01 at 0 and at 0x10000 (behind an extended linear address record).
    const std::string hex =
        file("two.hex", ":0100000001FE\r\n:020000040001F9\r\n:0100000001FE\r\n:00000001FF\r\n");
    // 131072 bytes of 0xFF sum to 0 in 16 bits; two bytes 0xFF -> 0x01 take 0x1FC off.
    CliRun r = run("--device 24C1024 checksum '" + hex + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "CheckSum:FE04\n");
    // In a 64 KiB device the second byte lies beyond the end and is reported, quiet or not.
    for (const char* quiet : {"", " -q"}) {
        r = run(std::string("--device 24C512 checksum '") + hex + "'" + quiet);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "CheckSum:FF02\n");
        EXPECT_NE(r.err.find("ファイルオープン完了。デバイスの容量 (65536 バイト) を超えるデータ 1 "
                             "バイトを無視しました。\n"),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(ChecksumCommand, JsonResult) {
    const std::string hex = file("one.hex", ":0100000000FF\r\n:00000001FF\r\n");
    const CliRun r = run("--json --device 24C02 checksum '" + hex + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"command\": \"checksum\", \"device\": \"24C02\", \"file\": \"" + hex +
                         "\", \"bytes\": 256, \"checksum\": \"FE01\"}\n");
}

TEST_F(ChecksumCommand, MissingFileFails) {
    const CliRun r = run("--device 24C02 checksum '" + (m_dir / "none.hex").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ファイルをオープンできませんでした。"), std::string::npos) << r.err;
}

TEST_F(ChecksumCommand, UsageErrors) {
    EXPECT_EQ(run("--device 24C02 checksum").status, 2);
    EXPECT_EQ(run("--device 24C02 checksum a.hex b.hex").status, 2);
    EXPECT_EQ(run("checksum a.hex").status, 2);
    EXPECT_EQ(run("--device NOSUCH checksum a.hex").status, 2);
}

}  // namespace
