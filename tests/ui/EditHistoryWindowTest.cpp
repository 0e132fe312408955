// Undo and redo of the window's edits, find, fill and the compare window, on the real window
// (offscreen); the go-to-then-type edit and a load that leaves nothing unsaved.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "CmdTestSupport.h"
#include "UiTestSupport.h"
#include "buffer/EditHistory.h"
#include "hexfile/SRecord.h"
#include "ui/CompareWindow.h"
#include "ui/FindWindow.h"
#include "ui/GridEditor.h"

namespace zanto::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class EditHistoryWindow : public ::testing::Test {
protected:
    EditHistoryWindow() {
        test::clearPendingQuit();
        for (std::size_t i = 0; i < s.DataBuf.size(); ++i)
            s.DataBuf[i] = static_cast<std::uint8_t>(i);
        w.GridFill();
        w.activateWindow();
    }

    void ctrl(QWidget* target, Qt::Key key, bool shift = false) {
        QTest::keyClick(target, key,
                        shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    }
    QString file(const QString& name) const { return m_tmp.filePath(name); }
    // The window's keys need it active, as it is again once a dialog or another window closes
    // (which takes a moment, and offscreen does not happen by itself).
    void activate() {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    MainWindowRig rig;  // 24C01: 128 bytes
    frmMain& w = *rig.window;
    DeviceState& s = rig.state;
    QTemporaryDir m_tmp;
};

// Each kind of edit the window has, in a row; then Ctrl+Z back through every state (the buffer,
// the grid and the unsaved mark each time) and Ctrl+Y / Ctrl+Shift+Z forward again.
TEST_F(EditHistoryWindow, UndoAndRedoWalkBackAndForthThroughMixedEdits) {
    const Bytes fileImage = randomBytes(128, 40);
    const QString loaded = test::writeHexFile(m_tmp, "image.hex", fileImage);
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"two hex digits typed into the Hex box (one step)",
         [&] {
             rig.clickCell(1, 1);
             QTest::keyClicks(w.Text_modify_hex(), "7F");
         }},
        {"a number typed into the Dec box",
         [&] {
             rig.clickCell(1, 2);
             w.Text_modify_dec()->selectAll();
             QTest::keyClicks(w.Text_modify_dec(), "200");
         }},
        {"a bit box clicked", [&] { w.ChkBin(7)->click(); }},
        {"two digits typed on a grid cell",
         [&] {
             w.setGridCell(2, 1);
             w.MSFGrid1()->setFocus();
             for (QChar c : QStringLiteral("ab"))
                 QTest::sendKeyEvent(QTest::KeyAction::Click, w.MSFGrid1(), Qt::Key_unknown,
                                     QString(c), Qt::NoModifier);
         }},
        {"a paste",
         [&] {
             w.setGridCell(3, 5);
             ASSERT_TRUE(w.gridEditor()->paste(QStringLiteral("01 02 03")));
         }},
        {"a fill",
         [&] {
             ASSERT_TRUE(w.fillRange(0x40, 0x5F, Bytes{0xDE, 0xAD}));
         }},
        {"a file opened (the question answered Discard)",
         [&] {
             test::ModalDriver driver;
             driver.thenAnswer(QMessageBox::Discard);
             driver.thenTypeFileName(loaded);
             QTest::mouseClick(w.Cmd_Open(), Qt::LeftButton);
             ASSERT_EQ(driver.pending(), 0u);
         }},
        {"an edit after the load",
         [&] {
             rig.clickCell(8, 16);
             QTest::keyClicks(w.Text_modify_hex(), "00");
         }},
        {"Clear buffer (the question answered Discard)",
         [&] {
             test::ModalDriver driver;
             driver.thenAnswer(QMessageBox::Discard);
             w.mnuBufferClear_Click();
             ASSERT_EQ(driver.pending(), 0u);
         }},
        {"an edit after the clear",
         [&] {
             rig.clickCell(4, 4);
             QTest::keyClicks(w.Text_modify_hex(), "12");
         }},
    };
    std::vector<Bytes> states{s.DataBuf};
    std::vector<bool> modified{w.isModified()};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        ASSERT_NE(s.DataBuf, states.back()) << "the step changed nothing";
        states.push_back(s.DataBuf);
        modified.push_back(w.isModified());
    }
    ASSERT_EQ(states[7], fileImage);
    EXPECT_FALSE(modified[7]) << "a load leaves nothing unsaved";
    EXPECT_FALSE(modified[9]) << "nor does Clear";
    EXPECT_TRUE(modified[10]);
    // The clean state is the one last saved, read or cleared: only state 9 from here on.
    for (std::size_t k = 0; k < states.size(); ++k)
        modified[k] = k != 9;

    auto expectState = [&](std::size_t k) {
        ASSERT_EQ(s.DataBuf, states[k]) << "state " << k;
        test::expectGridShows(w, states[k]);
        EXPECT_EQ(w.isModified(), modified[k]) << "state " << k;
        EXPECT_EQ(w.windowTitle().endsWith('*'), modified[k]) << "state " << k;
    };
    auto* undo = w.findChild<QAction*>(QStringLiteral("mnuEditUndo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->text().contains(QStringLiteral("バイトの変更")))
        << undo->text().toStdString();
    activate();
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        SCOPED_TRACE(steps[k - 1].what);
        // The keys from the Hex box, which a click leaves the focus in: the box's own undo
        // would be an edit of the byte.
        ctrl(w.Text_modify_hex(), Qt::Key_Z);
        expectState(k - 1);
    }
    EXPECT_FALSE(undo->isEnabled());
    ctrl(w.MSFGrid1(), Qt::Key_Z);
    expectState(0);
    for (std::size_t k = 1; k < states.size(); ++k) {
        SCOPED_TRACE(steps[k - 1].what);
        if (k % 2)
            ctrl(w.MSFGrid1(), Qt::Key_Y);
        else
            ctrl(w.Text_modify_dec(), Qt::Key_Z, true);
        expectState(k);
    }
    EXPECT_EQ(w.panelText(1), "やり直しました: バイトの変更");
}

TEST_F(EditHistoryWindow, UndoBackToTheSavedStateClearsTheMark) {
    rig.clickCell(1, 1);
    QTest::keyClicks(w.Text_modify_hex(), "55");
    {
        test::ModalDriver driver;
        driver.thenTypeFileName(file("saved.hex"));
        w.mnuFileSaveAs_Click();
        ASSERT_EQ(driver.pending(), 0u);
    }
    EXPECT_FALSE(w.isModified());
    rig.clickCell(1, 2);
    QTest::keyClicks(w.Text_modify_hex(), "66");
    EXPECT_TRUE(w.isModified());
    w.mnuEditUndo_Click();
    EXPECT_FALSE(w.isModified()) << "back at the saved state";
    w.mnuEditUndo_Click();
    EXPECT_TRUE(w.isModified());
    EXPECT_EQ(s.DataBuf[0], 0x00);
    w.mnuEditRedo_Click();
    EXPECT_FALSE(w.isModified());
    EXPECT_EQ(s.DataBuf[0], 0x55);
    EXPECT_EQ(s.DataBuf[1], 0x01);
}

TEST_F(EditHistoryWindow, ADeviceChangeEndsTheHistory) {
    rig.clickCell(1, 1);
    QTest::keyClicks(w.Text_modify_hex(), "55");
    ASSERT_TRUE(w.history().canUndo());
    {
        test::ModalDriver driver;
        driver.thenAnswer(QMessageBox::Discard);
        w.Combo_device()->setCurrentIndex(1);
        emit w.Combo_device()->activated(1);
    }
    EXPECT_EQ(s.DataBuf.size(), 4096u);
    EXPECT_FALSE(w.history().canUndo());
    EXPECT_FALSE(w.isModified());
    w.mnuEditUndo_Click();
    EXPECT_EQ(s.DataBuf, Bytes(4096, 0xFF));
}

// After Ctrl+G the typed digits edit the target byte, whether the Hex box (as after a click on
// a cell) or the grid had the keys.
TEST_F(EditHistoryWindow, GoToThenTypeEditsTheTarget) {
    for (bool fromGrid : {false, true}) {
        SCOPED_TRACE(fromGrid ? "grid" : "Hex box");
        activate();
        rig.clickCell(2, 3);
        if (fromGrid) w.MSFGrid1()->setFocus();
        QWidget* before = QApplication::focusWidget();
        ASSERT_EQ(before, fromGrid ? static_cast<QWidget*>(w.MSFGrid1()) : w.Text_modify_hex());
        test::ModalDriver driver;
        driver.then([&](QDialog* d) {
            qobject_cast<QInputDialog*>(d)->setTextValue(fromGrid ? "0x20" : "0x40");
            d->accept();
        });
        ctrl(before, Qt::Key_G);
        ASSERT_EQ(driver.pending(), 0u);
        activate();
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        for (QChar c : QStringLiteral("7f"))
            QTest::sendKeyEvent(QTest::KeyAction::Click, keys, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        EXPECT_EQ(s.DataBuf[fromGrid ? 0x20 : 0x40], 0x7F);
        EXPECT_EQ(s.DataBuf[0x12], 0x12) << "the byte of the cell clicked before stays";
    }
}

// A file that is refused (no S-record data record, or not a regular file) leaves the buffer,
// its history and the unsaved mark as they were.
TEST_F(EditHistoryWindow, ARefusedFileChangesNothing) {
    rig.clickCell(1, 1);
    QTest::keyClicks(w.Text_modify_hex(), "55");
    const Bytes before = s.DataBuf;
    const std::size_t steps = w.history().stepCount();
    QFile text(file("notes.s19"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("S0030000FC\r\nno data here\r\nS9030000FC\r\n");
    text.close();
    {
        test::ModalDriver driver;
        driver.thenAnswer(QMessageBox::Discard);
        EXPECT_FALSE(w.openImageFile(file("notes.s19")));
    }
    EXPECT_EQ(s.DataBuf, before);
    EXPECT_EQ(w.panelText(1), NoSrecRecordsText(file("notes.s19").toStdString()));
    EXPECT_EQ(w.history().stepCount(), steps);
    EXPECT_TRUE(w.isModified());
    EXPECT_FALSE(w.openImageFile(m_tmp.path()));
    EXPECT_EQ(s.DataBuf, before);
}

TEST_F(EditHistoryWindow, OpenThenExitAsksNothing) {
    const QString path = test::writeHexFile(m_tmp, "image.hex", randomBytes(128, 3));
    test::openFile(w, path);
    EXPECT_FALSE(w.isModified());
    EXPECT_FALSE(w.windowTitle().endsWith('*'));
    test::ModalDriver driver;
    w.close();
    EXPECT_EQ(driver.unexpected(), 0) << "a question on exit after a load";
    EXPECT_FALSE(w.isVisible());
}

TEST_F(EditHistoryWindow, FindHexWithWildcardsTextAndWrap) {
    // 10 ?? 12 twice: at 0x10 (the bytes' own values) and at 0x50.
    s.DataBuf[0x50] = 0x10;
    s.DataBuf[0x51] = 0x99;
    s.DataBuf[0x52] = 0x12;
    w.GridFill();
    w.setGridCell(1, 1);
    w.mnuEditFind_Click();
    FindWindow* f = w.findWindow();
    ASSERT_TRUE(f->isVisible());
    f->FindText()->setText(QStringLiteral("10 ?? 12"));
    QTest::mouseClick(f->CmdFindNext(), Qt::LeftButton);
    auto selected = [&] {
        std::vector<int> at;
        for (const QModelIndex& i : w.MSFGrid1()->selectionModel()->selectedIndexes())
            at.push_back(i.row() * 16 + i.column());
        std::sort(at.begin(), at.end());
        return at;
    };
    EXPECT_EQ(selected(), (std::vector<int>{0x10, 0x11, 0x12}));
    EXPECT_EQ(w.panelText(1), "0x000010 に見つかりました (3 バイト)。");
    EXPECT_EQ(f->LblFindNote()->text(), "0x000010 に見つかりました (3 バイト)。");
    QTest::keyClick(w.MSFGrid1(), Qt::Key_F3);
    EXPECT_EQ(selected(), (std::vector<int>{0x50, 0x51, 0x52}));
    QTest::keyClick(w.MSFGrid1(), Qt::Key_F3);
    EXPECT_EQ(selected(), (std::vector<int>{0x10, 0x11, 0x12}));
    EXPECT_EQ(w.panelText(1),
              "0x000010 に見つかりました (3 バイト)。末尾まで検索したので、先頭から続けました。");
    QTest::keyClick(w.MSFGrid1(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0x50, 0x51, 0x52}));
    EXPECT_EQ(w.panelText(1),
              "0x000050 に見つかりました (3 バイト)。先頭まで検索したので、末尾から続けました。");

    // Text as the grid's text column shows it: "ABC" is 0x41..0x43.
    f->setMode(FindWindow::Mode::Text);
    f->FindText()->setText(QStringLiteral("ABC"));
    QTest::mouseClick(f->CmdFindNext(), Qt::LeftButton);
    EXPECT_EQ(selected(), (std::vector<int>{0x41, 0x42, 0x43}));
    EXPECT_EQ(w.gridRow(), 5);
    EXPECT_EQ(w.gridCol(), 2);

    // Nothing there, and text that is no pattern.
    f->FindText()->setText(QStringLiteral("zzz"));
    QTest::mouseClick(f->CmdFindNext(), Qt::LeftButton);
    EXPECT_EQ(w.panelText(1), "見つかりませんでした。");
    EXPECT_EQ(f->LblFindNote()->text(), "見つかりませんでした。");
    f->setMode(FindWindow::Mode::Hex);
    f->FindText()->setText(QStringLiteral("5G"));
    QTest::mouseClick(f->CmdFindNext(), Qt::LeftButton);
    EXPECT_FALSE(f->LblFindNote()->text().isEmpty());
    f->hide();
}

TEST_F(EditHistoryWindow, FillTheSelectionWithAPattern) {
    w.selectAddresses(0x20, 0x2E);
    test::ModalDriver driver;
    driver.then([](QDialog* d) {
        auto* fill = qobject_cast<FillDialog*>(d);
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->FillFirst()->text(), "0x000020");
        EXPECT_EQ(fill->FillLast()->text(), "0x00002E");
        fill->FillPattern()->setText(QStringLiteral("DE AD BE"));
        fill->accept();
    });
    QTest::keyClick(w.MSFGrid1(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(driver.pending(), 0u);
    for (int a = 0; a < 128; ++a) {
        const std::uint8_t want =
            a >= 0x20 && a <= 0x2E ? std::array<std::uint8_t, 3>{0xDE, 0xAD, 0xBE}[(a - 0x20) % 3]
                                   : static_cast<std::uint8_t>(a);
        ASSERT_EQ(s.DataBuf[static_cast<std::size_t>(a)], want) << a;
    }
    EXPECT_EQ(w.gridCellText(3, 15), "0xBE");
    w.mnuEditUndo_Click();
    for (int a = 0; a < 128; ++a)
        ASSERT_EQ(s.DataBuf[static_cast<std::size_t>(a)], a);

    // A range outside the buffer or a pattern that is no hex is refused in the dialog.
    driver.then([](QDialog* d) {
        auto* fill = qobject_cast<FillDialog*>(d);
        fill->FillLast()->setText(QStringLiteral("0x80"));
        fill->accept();
        EXPECT_TRUE(fill->isVisible());
        EXPECT_FALSE(fill->LblFillNote()->text().isEmpty());
        fill->FillLast()->setText(QStringLiteral("0x7F"));
        fill->FillPattern()->setText(QStringLiteral("xyz"));
        fill->accept();
        EXPECT_TRUE(fill->isVisible());
        fill->reject();
    });
    w.mnuEditFill_Click();
    EXPECT_EQ(driver.pending(), 0u);
    for (int a = 0; a < 128; ++a)
        ASSERT_EQ(s.DataBuf[static_cast<std::size_t>(a)], a);
}

TEST_F(EditHistoryWindow, CompareWithAFileListsMarksMovesAndCopies) {
    Bytes other = s.DataBuf;
    other[0x05] = 0xEE;
    for (int a = 0x30; a <= 0x33; ++a)
        other[static_cast<std::size_t>(a)] = 0;
    other[0x7F] = 0x01;
    const QString path = test::writeHexFile(m_tmp, "other.hex", other);
    w.mnuFileCompare_Click();
    CompareWindow* c = w.compareWindow();
    ASSERT_TRUE(c->isVisible());
    {
        test::ModalDriver driver;
        driver.thenTypeFileName(path);
        QTest::mouseClick(c->CmdCompareFile(), Qt::LeftButton);
        ASSERT_EQ(driver.pending(), 0u);
    }
    QTreeWidget* list = c->CompareList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    auto row = [&](int i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        return item->text(0) + " " + item->text(1) + " " + item->text(2);
    };
    EXPECT_EQ(row(0), "0x000005 0x000005 1");
    EXPECT_EQ(row(1), "0x000030 0x000033 4");
    EXPECT_EQ(row(2), "0x00007F 0x00007F 1");
    EXPECT_EQ(c->LblCompareSummary()->text(), "相違 3 か所、6 バイト");
    EXPECT_EQ(w.gridModel()->markedCount(), 6);
    EXPECT_TRUE(w.gridModel()->isMarked(0x31));
    EXPECT_FALSE(w.gridModel()->isMarked(0x34));

    // F8 and Shift+F8 from the current cell, round the ends.
    activate();
    w.setGridCell(1, 1);
    QTest::keyClick(w.MSFGrid1(), Qt::Key_F8);
    EXPECT_EQ(w.gridRow() * 16 + w.gridCol() - 17, 0x05);
    QTest::keyClick(w.MSFGrid1(), Qt::Key_F8);
    EXPECT_EQ(w.gridRow() * 16 + w.gridCol() - 17, 0x30);
    QTest::keyClick(w.MSFGrid1(), Qt::Key_F8);
    QTest::keyClick(w.MSFGrid1(), Qt::Key_F8);
    EXPECT_EQ(w.gridRow() * 16 + w.gridCol() - 17, 0x05);
    QTest::keyClick(w.MSFGrid1(), Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(w.gridRow() * 16 + w.gridCol() - 17, 0x7F);
    // A double-click on a range goes there.
    emit list->itemDoubleClicked(list->topLevelItem(1), 0);
    EXPECT_EQ(w.gridRow() * 16 + w.gridCol() - 17, 0x30);

    // The selected range taken from the file: one step, the list and marks follow.
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    QTest::mouseClick(c->CmdCompareCopy(), Qt::LeftButton);
    for (int a = 0x30; a <= 0x33; ++a)
        EXPECT_EQ(s.DataBuf[static_cast<std::size_t>(a)], 0);
    EXPECT_EQ(s.DataBuf[0x05], 0x05);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(w.gridModel()->markedCount(), 2);
    EXPECT_TRUE(w.isModified());
    w.mnuEditUndo_Click();
    EXPECT_EQ(s.DataBuf[0x31], 0x31);
    EXPECT_EQ(list->topLevelItemCount(), 3);
    // Nothing selected: every range.
    list->clearSelection();
    QTest::mouseClick(c->CmdCompareCopy(), Qt::LeftButton);
    EXPECT_EQ(s.DataBuf, other);
    EXPECT_EQ(c->LblCompareSummary()->text(), "一致しました。");
    EXPECT_EQ(w.gridModel()->markedCount(), 0);
    // Closed, the marks go.
    w.mnuEditUndo_Click();
    EXPECT_EQ(w.gridModel()->markedCount(), 6);
    c->close();
    EXPECT_EQ(w.gridModel()->markedCount(), 0);
}

TEST_F(EditHistoryWindow, EntriesAndKeys) {
    auto shortcuts = [this](const char* name) {
        auto* a = w.findChild<QAction*>(name);
        QStringList keys;
        if (a)
            for (const QKeySequence& k : a->shortcuts())
                keys << k.toString();
        return keys.join(u' ');
    };
    EXPECT_EQ(shortcuts("mnuEditUndo"), "Ctrl+Z");
    EXPECT_EQ(shortcuts("mnuEditRedo"), "Ctrl+Y Ctrl+Shift+Z");
    EXPECT_EQ(shortcuts("mnuEditFind"), "Ctrl+F");
    EXPECT_EQ(shortcuts("mnuEditFindNext"), "F3");
    EXPECT_EQ(shortcuts("mnuEditFindPrevious"), "Shift+F3");
    EXPECT_EQ(shortcuts("mnuCompareNext"), "F8");
    EXPECT_EQ(shortcuts("mnuComparePrevious"), "Shift+F8");
    EXPECT_NE(w.findChild<QAction*>(QStringLiteral("mnuFileCompare")), nullptr);
    // Nothing done yet: nothing to undo; a disabled Ctrl+Z does not reach the Hex box's own undo.
    rig.clickCell(1, 1);
    w.Text_modify_hex()->setText(QStringLiteral("00"));
    w.history().clear();
    const Bytes before = s.DataBuf;
    ctrl(w.Text_modify_hex(), Qt::Key_Z);
    EXPECT_EQ(s.DataBuf, before);
}

}  // namespace
}  // namespace zanto::test
