/*
 * Checks that the settings store gives the caller's default until a key is saved, and that saved
 * values, full-width text included, reach a second store through the file alone.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "UiTestSupport.h"
#include "ui/QtSettingsStore.h"

namespace zanto::test {
namespace {

TEST(QtSettingsStore, DefaultUntilSavedThenKeptAcrossInstances) {
    app();
    QTemporaryDir dir;
    const QString file = dir.filePath("zanto.conf");
    {
        QtSettingsStore store(file);
        EXPECT_EQ(store.read("Settings", "DUT", "0"), "0");
        store.save("Settings", "DUT", "3");
        store.save("Settings", "SAVE_DIR", "/home/user/ＥＥＰＲＯＭ data");
        EXPECT_EQ(store.read("Settings", "DUT", "0"), "3");
        // Same key, other section: the saved 3 must not be found here.
        EXPECT_EQ(store.read("Other", "DUT", "x"), "x");
    }
    QtSettingsStore again(file);
    EXPECT_EQ(again.read("Settings", "DUT", "0"), "3");
    EXPECT_EQ(again.read("Settings", "SAVE_DIR", ""), "/home/user/ＥＥＰＲＯＭ data");
}

}  // namespace
}  // namespace zanto::test
