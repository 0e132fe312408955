/*
 * Checks how a COM number becomes a device path. The tests build up the order of precedence: an
 * entry in the "Ports" section comes first, then a COMn link in the runtime folder, then the USB
 * adapter with index n - 1. Each test places links in its own folder and compares the returned
 * string, so no device is opened.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/SettingsStore.h"
#include "serial/ComPortPath.h"
#include "support/Files.h"

namespace zanto {
namespace {

namespace fs = std::filesystem;

// Each test gets its own runtime folder; the variable is restored afterwards.
class ComPortPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.ok());
        fs::create_directories(m_dir / "zanto");
    }

    test::RuntimeDir m_runtime{"zanto-path-test"};
    // Initialised from m_runtime, which therefore has to be declared first.
    fs::path m_dir = m_runtime.path();
    MemorySettings settings;
};

TEST_F(ComPortPathTest, FallsBackToTheUsbAdapterOfTheSameIndex) {
    EXPECT_EQ(resolveComPort(1, settings), "/dev/ttyUSB0");
    // COM numbers start at 1 and adapter numbers at 0, so 20 gives ttyUSB19.
    EXPECT_EQ(resolveComPort(20, settings), "/dev/ttyUSB19");
}

TEST_F(ComPortPathTest, RuntimeLinkWinsOverTheAdapterAndOnlyForItsNumber) {
    fs::create_symlink("/dev/null", m_dir / "zanto" / "COM3");
    EXPECT_EQ(comLinkDir(), (m_dir / "zanto").string());
    EXPECT_EQ(resolveComPort(3, settings), (m_dir / "zanto" / "COM3").string());
    EXPECT_EQ(resolveComPort(4, settings), "/dev/ttyUSB3");
}

TEST_F(ComPortPathTest, DanglingRuntimeLinkStillNamesThePort) {
    // The target is never created. A lookup that followed the link would miss it and return
    // /dev/ttyUSB1 instead.
    fs::create_symlink(m_dir / "gone", m_dir / "zanto" / "COM2");
    EXPECT_EQ(resolveComPort(2, settings), (m_dir / "zanto" / "COM2").string());
}

TEST_F(ComPortPathTest, SettingWinsOverEverything) {
    fs::create_symlink("/dev/null", m_dir / "zanto" / "COM1");
    settings.save("Ports", "COM1", "/dev/ttyACM0");
    EXPECT_EQ(resolveComPort(1, settings), "/dev/ttyACM0");
    // The key lives in "Ports", not in the main section.
    settings.save("Settings", "COM2", "/dev/ttyACM1");
    EXPECT_EQ(resolveComPort(2, settings), "/dev/ttyUSB1");
}

TEST_F(ComPortPathTest, WithoutXdgRuntimeDirTheUsersTempRuntimeFolderIsUsed) {
    // The link in the (now unset) XDG folder must not be found any more.
    fs::create_symlink("/dev/null", m_dir / "zanto" / "COM1");
    const fs::path tmp = m_dir / "tmp";
    fs::create_directories(tmp);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    // The fallback folder is built from TMPDIR and the login name, as in tmp/runtime-NAME/zanto.
    const fs::path expected = tmp / ("runtime-" + std::string(pw->pw_name)) / "zanto";
    EXPECT_EQ(comLinkDir(), expected.string());
    // The folder does not exist yet, so the lookup has to fall through to the adapter; once the
    // link is made below, the same call finds it.
    EXPECT_EQ(resolveComPort(1, settings), "/dev/ttyUSB0");
    fs::create_directories(expected);
    fs::create_symlink("/dev/null", expected / "COM1");
    EXPECT_EQ(resolveComPort(1, settings), (expected / "COM1").string());
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace zanto
