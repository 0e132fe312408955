#include "app/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zanto {
namespace {

namespace fs = std::filesystem;

class FileExistsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zanto-files-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir / "locked", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    fs::path make(const char* name, const char* content) {
        std::ofstream(dir / name) << content;
        return dir / name;
    }
    fs::path dir;
};

TEST_F(FileExistsTest, ReadableFilesAreTrue) {
    EXPECT_TRUE(FileExists(make("zanto.ini", "Ver 1\r\n").string()));
    EXPECT_TRUE(FileExists(make("empty.hex", "").string()));
}

TEST_F(FileExistsTest, EverythingElseIsFalse) {
    EXPECT_FALSE(FileExists((dir / "missing.ini").string()));
    EXPECT_FALSE(FileExists(dir.string()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists((dir / "missing" / "a.ini").string()));
    EXPECT_FALSE(FileExists(make("plain", "x").string() + "/child"));
}

TEST_F(FileExistsTest, UnreadableFileIsFalse) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    fs::path p = make("locked", "x");
    fs::permissions(p, fs::perms::none);
    EXPECT_FALSE(FileExists(p.string()));
}

}  // namespace
}  // namespace zanto
