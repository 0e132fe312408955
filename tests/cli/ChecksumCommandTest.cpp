// zanto-cli checksum, run as the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

class ChecksumCommand : public testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        m_dir = fs::temp_directory_path() / ("zanto-cli-checksum-" + std::to_string(rd()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string file(const std::string& name, const std::string& text) {
        const fs::path p = m_dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    CliRun run(const std::string& args) {
        const std::string errPath = (m_dir / "stderr.txt").string();
        const std::string cmd =
            std::string("'") + ZANTO_BIN_DIR + "/zanto-cli' " + args + " 2>'" + errPath + "'";
        CliRun r{};
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) {
            ADD_FAILURE() << "cannot run " << cmd;
            return r;
        }
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            r.out.append(buf, n);
        const int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::ifstream e(errPath);
        std::ostringstream s;
        s << e.rdbuf();
        r.err = s.str();
        return r;
    }

    fs::path m_dir;
};

TEST_F(ChecksumCommand, PrintsResultAndChecksum) {
    const std::string hex = file("one.hex", ":0100000000FF\r\n:00000001FF\r\n");
    const CliRun r = run("--device 24C02 checksum '" + hex + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ファイルオープン完了\nCheckSum:FE01\n");
}

TEST_F(ChecksumCommand, DeviceSizeDecidesWhatIsLoaded) {
    // 0x01 at 0 and at 0x10000 (behind an extended linear address record).
    const std::string hex =
        file("two.hex", ":0100000001FE\r\n:020000040001F9\r\n:0100000001FE\r\n:00000001FF\r\n");
    // 131072 bytes of 0xFF sum to 0 in 16 bits; two bytes 0xFF -> 0x01 take 0x1FC off.
    CliRun r = run("--device 24C1024 checksum '" + hex + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ファイルオープン完了\nCheckSum:FE04\n");
    // In a 64 KiB device the second byte lies beyond the end and is reported.
    r = run("--device 24C512 checksum '" + hex + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "ファイルオープン完了。デバイスの容量 (65536 バイト) を超えるデータ 1 "
              "バイトを無視しました。\nCheckSum:FF02\n");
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
