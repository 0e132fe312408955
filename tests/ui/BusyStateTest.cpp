// The window side of a chip operation's busy state.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "UiTestSupport.h"

namespace zanto::test {
namespace {

// Checks that setBusy locks the main window's controls during a chip operation and releases them
// afterwards. The two helpers gather the widgets and menu actions concerned, and the first test
// walks the same lists in both states, so a control added to a list is checked for locking and
// unlocking alike. The second test shows that the lock really stops clicks.
std::vector<QWidget*> lockedWidgets(frmMain& w) {
    return {w.MSFGrid1(),         w.Cmd_READ_all(), w.Cmd_READ_single(), w.Cmd_WRITE_all(),
            w.Cmd_WRITE_single(), w.Frame1(),       w.Combo_device(),    w.CmbSize(),
            w.Cmd_Open(),         w.Cmd_SaveAs(),   w.Cmd_Port()};
}

// Actions are looked up by object name; a missing one fails the test but is left out of the list,
// so callers can dereference each entry.
std::vector<QAction*> lockedActions(frmMain& w) {
    std::vector<QAction*> actions;
    for (const char* name : {"mnuFileOpen", "mnuFileSaveAs", "mnuBufferClear", "mnuToolsOptions"}) {
        auto* action = w.findChild<QAction*>(QLatin1String(name));
        EXPECT_NE(action, nullptr) << name;
        if (action) actions.push_back(action);
    }
    return actions;
}

TEST(BusyState, BeginDisablesEverythingThatCouldReplaceTheBufferAndEndEnablesIt) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    // Both panels are filled before the busy state begins, so the checks at the end show that
    // neither switch overwrites them.
    w.setPanel(3, "アドレス:5");
    w.setPanel(4, "note");
    w.setBusy(true);
    EXPECT_TRUE(w.isBusy());
    for (QWidget* widget : lockedWidgets(w)) {
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    }
    for (QAction* action : lockedActions(w)) {
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    }
    EXPECT_FALSE(w.Text_modify_hex()->isEnabled());  // with its frame
    // Leaving the program and the help stay usable.
    EXPECT_TRUE(w.findChild<QAction*>("mnuFileExit")->isEnabled());
    EXPECT_TRUE(w.findChild<QAction*>("mnuHelpAbout")->isEnabled());

    w.setBusy(false);
    EXPECT_FALSE(w.isBusy());
    for (QWidget* widget : lockedWidgets(w)) {
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    }
    for (QAction* action : lockedActions(w)) {
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    }
    // Qt takes the focus from a widget that gets disabled and does not return it on enabling, so
    // setBusy(false) has to place it in the hex box.
    EXPECT_EQ(QApplication::focusWidget(), w.Text_modify_hex());
    EXPECT_EQ(w.panelText(3), "アドレス:5");
    EXPECT_EQ(w.panelText(4), "note");
}

TEST(BusyState, ADisabledButtonIgnoresClicks) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    w.setBusy(true);
    int clicks = 0;
    QObject::connect(w.Cmd_READ_all(), &QPushButton::clicked, [&] { ++clicks; });
    // click() does nothing on a disabled button, so the counter stays at 0.
    w.Cmd_READ_all()->click();
    EXPECT_EQ(clicks, 0);
    w.setBusy(false);
    // The same connection now counts 1, which proves that the 0 above came from the lock and not
    // from a signal that was never connected.
    w.Cmd_READ_all()->click();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace zanto::test
