#include "app/DataFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zanto {
namespace {

namespace fs = std::filesystem;

// An installed tree: prefix/bin for the programs, prefix/share/zanto for their files.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefix = fs::temp_directory_path() / ("zanto-datafolder-" + std::to_string(::getpid()));
        fs::create_directories(prefix / "bin");
        fs::create_directories(prefix / "share/zanto");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(prefix, ec);
    }
    void put(const fs::path& file) { std::ofstream(file) << "Ver 1\r\n"; }
    std::string bin() const { return (prefix / "bin").string(); }
    std::string share() const { return (prefix / "share/zanto").string() + "/"; }
    fs::path prefix;
};

TEST_F(DataFolderTest, TheProgramFolderComesFirst) {
    put(prefix / "bin/zanto.ini");
    put(prefix / "share/zanto/zanto.ini");
    EXPECT_EQ(DataFolder(bin()), bin() + "/");
    EXPECT_EQ(DataFolder(bin() + "/"), bin() + "/");
    EXPECT_EQ(DataFolder(bin() + "//"), bin() + "/");
}

TEST_F(DataFolderTest, AnInstalledTreeUsesItsShareFolder) {
    put(prefix / "share/zanto/zanto.ini");
    EXPECT_EQ(DataFolder(bin()), share());
    EXPECT_EQ(DataFolder(bin() + "/"), share());
}

TEST_F(DataFolderTest, WithoutTheFileAnywhereTheProgramFolderIsReported) {
    EXPECT_EQ(DataFolder(bin()), bin() + "/");
    // A folder named zanto.ini is no device file.
    fs::create_directories(prefix / "share/zanto/zanto.ini");
    EXPECT_EQ(DataFolder(bin()), bin() + "/");
}

TEST_F(DataFolderTest, EachFileIsLookedForOnItsOwn) {
    // The device file beside a build's programs, the manual only in the installed tree.
    put(prefix / "bin/zanto.ini");
    put(prefix / "share/zanto/zanto.html");
    EXPECT_EQ(DataFilePath(bin(), "zanto.ini"), bin() + "/zanto.ini");
    EXPECT_EQ(DataFilePath(bin(), "zanto.html"), share() + "zanto.html");
    EXPECT_EQ(DataFilePath(bin(), "other.html"), bin() + "/other.html");
}

TEST(DataFolderPaths, RelativeAndRootFolders) {
    // Not existing anywhere: each answer is its own folder with one separator.
    EXPECT_EQ(DataFolder("/nonexistent-zanto/bin"), "/nonexistent-zanto/bin/");
    EXPECT_EQ(DataFolder("/"), "/");
    EXPECT_EQ(DataFolder(""), "./");
}

}  // namespace
}  // namespace zanto
