// zanto-cli with files that are no image or no regular file: clear texts, exit 1, and no byte
// sent to a board (nothing is behind port 2, so any use of it would be reported).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/CliRun.h"
#include "support/Files.h"

namespace {

namespace fs = std::filesystem;
using zanto::test::CliRun;

class FileRefusal : public testing::Test {
protected:
    // Returns the full path, ready to be put into a command line.
    std::string file(const std::string& name, const std::string& text) {
        zanto::test::writeFile(m_tmp / name, text);
        return (m_tmp / name).string();
    }
    CliRun run(const std::string& args) { return zanto::test::runCli(args); }

    zanto::test::TempDir m_tmp{"zanto-cli-refusal"};
};

// What the program reports when it cannot use a port. Its absence shows that the file was refused
// before the port was tried.
constexpr const char* kPortUnusable = "指定した通信ポートは使用できませんでした。";

TEST_F(FileRefusal, FileWithoutHexRecordsIsNoImage) {
    // The second line begins with a colon as a HEX record does, but zz are no hex digits, so the
    // file has no data record at all.
    const std::string notes = file("notes.txt", "not an image\n:zz\n");
    const std::string want = "ファイルに有効な Intel HEX のデータレコードがありません: " + notes;
    const CliRun sum = run("--device 24C02 checksum '" + notes + "'");
    EXPECT_EQ(sum.status, 1);
    EXPECT_EQ(sum.out, "");
    // The newline is part of the search, so the message must end with the path.
    EXPECT_NE(sum.err.find(want + "\n"), std::string::npos) << sum.err;
    const CliRun write = run("--port 2 --device 24C02 write '" + notes + "'");
    EXPECT_EQ(write.status, 1);
    EXPECT_NE(write.err.find(want), std::string::npos) << write.err;
    EXPECT_EQ(write.err.find(kPortUnusable), std::string::npos)
        << "the port was used: " << write.err;
}

TEST_F(FileRefusal, PipesAreRefusedWithoutWaiting) {
    const fs::path pipe = m_tmp / "pipe.hex";
    // Opening a pipe for reading blocks until someone opens it for writing, and nobody does here.
    // Unless the program looks at the file type first, the run would hang instead of failing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const CliRun sum = run("--device 24C02 checksum '" + pipe.string() + "'");
    EXPECT_EQ(sum.status, 1);
    EXPECT_NE(sum.err.find("通常のファイルではありません (名前付きパイプ)"), std::string::npos)
        << sum.err;
    const CliRun write = run("--port 2 --device 24C02 write '" + pipe.string() + "'");
    EXPECT_EQ(write.status, 1);
    EXPECT_EQ(write.err.find(kPortUnusable), std::string::npos) << write.err;

    const fs::path ini = m_tmp / "zanto.ini";
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    const CliRun devices = run("devices --ini '" + ini.string() + "'");
    // An unreadable device file is a usage error and exits with 2, while a refused image exits
    // with 1.
    EXPECT_EQ(devices.status, 2);
    EXPECT_NE(devices.err.find("cannot read the device definition file: " + ini.string() +
                               " (通常のファイルではありません (名前付きパイプ))"),
              std::string::npos)
        << devices.err;
}

TEST_F(FileRefusal, RowsPastTheLimitAreSaidOnce) {
    // 105 rows against a limit of 101 leave 4 ignored; the version line is not counted. The extra
    // rows bring a note, not a failure, so the status stays 0.
    std::string text = "Ver 1\r\n";
    for (int i = 0; i < 105; ++i)
        text += "D" + std::to_string(i) + " (x) 2 8 8 1 0 n\r\n";
    const std::string ini = file("many.ini", text);
    const CliRun r = run("devices --ini '" + ini + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string note =
        "zanto-cli: デバイス定義ファイルの 101 件を超える 4 行を無視しました。\n";
    const std::size_t at = r.err.find(note);
    EXPECT_NE(at, std::string::npos) << r.err;
    // If the note was missing, at is npos and at + 1 wraps to 0. The second search then finds
    // nothing either, and only the check above fails.
    EXPECT_EQ(r.err.find(note, at + 1), std::string::npos) << "said twice: " << r.err;
}

}  // namespace
