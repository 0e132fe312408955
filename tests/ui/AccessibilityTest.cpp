// Names a screen reader gives the data-modify panel's boxes and the grid, and the byte commands
// in the chip menu with their keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTableView>

#include "UiTestSupport.h"
#include "ui/frmMain.h"

namespace zanto::test {
namespace {

// Builds the real main window and inspects its widgets and actions as objects, without sending any
// key or mouse input. One test collects accessible names, the other shortcuts, and both use a set
// to find clashes. Each test makes its own window, so neither depends on the other.
TEST(Accessibility, EveryBoxOfThePanelAndTheGridHasANameOfItsOwn) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    QList<QWidget*> widgets{w.Text_modify_hex(), w.Text_modify_dec(), w.Text_modify_asc(),
                            w.MSFGrid1()};
    for (int i = 0; i < 8; ++i)
        widgets << w.ChkBin(i);
    QSet<QString> names;
    for (QWidget* widget : widgets) {
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
        names.insert(widget->accessibleName());
    }
    // A set drops duplicates, so with 4 + 8 = 12 widgets, a shared name leaves fewer than 12
    // entries.
    EXPECT_EQ(names.size(), widgets.size()) << "two widgets share a name";
}

TEST(Accessibility, ByteReadAndByteWriteAreInTheChipMenuWithKeys) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    auto* chip = w.menuBar()->findChild<QMenu*>(QStringLiteral("mnuChip"));
    ASSERT_NE(chip, nullptr);
    QSet<QString> keys;
    // The byte commands are left out here; otherwise each would find its own key in the set and
    // count as taken.
    for (QAction* a : w.findChildren<QAction*>())
        if (!a->shortcut().isEmpty() && !a->objectName().startsWith(QStringLiteral("mnuByte")))
            keys.insert(a->shortcut().toString());
    for (const char* name : {"mnuByteRead", "mnuByteWrite"}) {
        // Only the chip menu's own actions are searched, so an entry placed in another menu stays
        // null and fails the assertion below.
        QAction* entry = nullptr;
        for (QAction* a : chip->actions())
            if (a->objectName() == QLatin1String(name)) entry = a;
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_FALSE(entry->shortcut().isEmpty()) << name;
        EXPECT_FALSE(keys.contains(entry->shortcut().toString())) << name << " key taken";
    }
    // The buttons say their keys.
    EXPECT_TRUE(w.Cmd_READ_single()->toolTip().contains(QStringLiteral("F5")));
    EXPECT_TRUE(w.Cmd_WRITE_single()->toolTip().contains(QStringLiteral("F6")));
}

}  // namespace
}  // namespace zanto::test
