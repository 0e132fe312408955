// Editing in the hex grid from the keyboard: moves at the grid's edges with the data-modify
// panel following, two-digit typing, the clipboard and go to address.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "CmdTestSupport.h"
#include "UiTestSupport.h"
#include "ui/GridEditor.h"

namespace zanto::test {
namespace {

// Drives the main window over a 128-byte buffer filled so that each byte equals its own address,
// which lets a value alone tell which cell was hit. Keys go to the grid, the Hex box or the
// window, and the results are read back from the shared DeviceState, the cell texts and the status
// panels. Cells count from 1: cell (row, col) holds address (row - 1) * 16 + col - 1, and column
// 17 is the text column. Where a dialog is expected, its answer is queued before the call that
// opens it.
class GridEditing : public ::testing::Test {
protected:
    // The body can use w and s because the members are initialised before it runs. GridFill has to
    // come after the loop, since the cells keep their old texts until a rebuild.
    GridEditing() {
        test::clearPendingQuit();
        for (std::size_t i = 0; i < s.DataBuf.size(); ++i)
            s.DataBuf[i] = static_cast<std::uint8_t>(i);
        w.GridFill();
        w.MSFGrid1()->setFocus();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w.MSFGrid1(), k, mods);
    }
    // The character travels only as the event's text, with Key_unknown as the key code, so the
    // grid has to recognise digits by text and not by key code.
    void typeText(const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::KeyAction::Click, w.MSFGrid1(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    std::pair<int, int> cell() const { return {w.gridRow(), w.gridCol()}; }
    std::uint8_t byteAt(int a) const { return s.DataBuf[static_cast<std::size_t>(a)]; }
    // The panel shows the current cell's byte and its address, as after a click.
    void expectPanelShows(int address) {
        // Padding comes before upper-casing, so address 15 is expected as "0F" in the Hex box and
        // "15" in the decimal box. The byte is read from the buffer, so after an edit this also
        // compares the panel with what was stored.
        const QString hex = QStringLiteral("%1").arg(byteAt(address), 2, 16, QChar(u'0')).toUpper();
        EXPECT_EQ(w.Text_modify_hex()->text(), hex) << "address " << address;
        EXPECT_EQ(w.Text_modify_dec()->text(), QString::number(byteAt(address)));
        EXPECT_EQ(w.panelText(3), "アドレス:" + std::to_string(address));
    }

    // Must stay declared before w and s, which bind to parts of it; members are initialised in
    // declaration order.
    MainWindowRig rig;  // 24C01: 128 bytes, 8 rows
    frmMain& w = *rig.window;
    DeviceState& s = rig.state;
};

TEST_F(GridEditing, ArrowsHomeEndAndPagesStopAtTheFirstAndLastCell) {
    w.setGridCell(1, 1);
    // One cell serves all four keys, because none of them may move it; a wrong move would also
    // make the later keys in the loop fail.
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home}) {
        key(k);
        EXPECT_EQ(cell(), std::make_pair(1, 1)) << "key " << k;
    }
    key(Qt::Key_End);
    EXPECT_EQ(cell(), std::make_pair(1, 16));
    expectPanelShows(15);
    key(Qt::Key_Right);  // on to the next row's first byte, not into the text column
    EXPECT_EQ(cell(), std::make_pair(2, 1));
    expectPanelShows(16);
    key(Qt::Key_Left);
    EXPECT_EQ(cell(), std::make_pair(1, 16));

    // Ctrl+End goes to the end of the buffer, not of the row: (8 - 1) * 16 + 16 - 1 = 127.
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(cell(), std::make_pair(8, 16));
    expectPanelShows(127);
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End}) {
        key(k);
        EXPECT_EQ(cell(), std::make_pair(8, 16)) << "key " << k;
    }
    key(Qt::Key_Home);
    EXPECT_EQ(cell(), std::make_pair(8, 1));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(cell(), std::make_pair(1, 1));
    expectPanelShows(0);
    // The keyboard leaves the focus in the grid, so the next key moves on.
    EXPECT_EQ(QApplication::focusWidget(), w.MSFGrid1());
}

TEST_F(GridEditing, PagesMoveByTheVisibleRowsOfALargeBuffer) {
    w.selectDevice(1);  // 24C32: 4096 bytes, 256 rows
    w.MSFGrid1()->setFocus();
    w.setGridCell(1, 5);
    key(Qt::Key_PageDown);
    // The page size depends on the height of the grid, so it is taken from where the first
    // PageDown lands. Landing on row 21, for example, means a page of 20 rows, and the cell's
    // address is then 20 * 16 + 4 = 324.
    const int page = w.gridRow() - 1;
    EXPECT_GT(page, 1);
    EXPECT_LT(page, 256);
    EXPECT_EQ(w.gridCol(), 5);
    expectPanelShows(page * 16 + 4);
    // The current cell is scrolled into view.
    const QRect shown = w.MSFGrid1()->viewport()->rect();
    // Model indexes count from 0 and leave out the address column, so grid column 5 is model
    // column 4.
    EXPECT_TRUE(shown.contains(
        w.MSFGrid1()->visualRect(w.gridModel()->index(w.gridRow() - 1, 4)).center()));
    key(Qt::Key_PageUp);
    EXPECT_EQ(cell(), std::make_pair(1, 5));
    // Only six rows are left below row 250, so a page of six or more has to stop at row 256 and
    // keep column 5.
    w.setGridCell(250, 5);
    key(Qt::Key_PageDown);
    EXPECT_EQ(cell(), std::make_pair(256, 5));
}

TEST_F(GridEditing, FromTheTextColumnTheKeysMoveAsFromTheRowsLastByte) {
    w.setGridCell(2, 17);
    key(Qt::Key_Right);
    EXPECT_EQ(cell(), std::make_pair(3, 1));
    w.setGridCell(2, 17);
    // Column 17 counts as column 16, so Left lands on column 15, address 16 + 14 = 30.
    key(Qt::Key_Left);
    EXPECT_EQ(cell(), std::make_pair(2, 15));
    expectPanelShows(30);
}

TEST_F(GridEditing, TwoHexDigitsStoreTheByteAndMoveOn) {
    w.setGridCell(1, 3);
    typeText("5");
    EXPECT_EQ(byteAt(2), 2) << "one digit stores nothing yet";
    // The half-typed value lives only in the cell's text and the editor's pending digit; the
    // buffer and the modified flag wait for the second digit.
    EXPECT_EQ(w.gridCellText(1, 3), "0x5_");
    EXPECT_EQ(w.gridEditor()->pendingDigit(), 5);
    EXPECT_FALSE(w.isModified());
    typeText("a");
    EXPECT_EQ(byteAt(2), 0x5A);
    EXPECT_EQ(w.gridCellText(1, 3), "0x5A");
    // The Hex box's refresh: the row's text cell by the edit rule, the checksum.
    EXPECT_EQ(w.gridCellText(1, 17).mid(2, 1), "Z");
    EXPECT_EQ(w.LblCheckSUM()->text().toStdString(), s.CheckSumText());
    EXPECT_TRUE(w.isModified());
    EXPECT_TRUE(w.windowTitle().endsWith('*'));
    // On to the next byte, which the panel now shows.
    EXPECT_EQ(cell(), std::make_pair(1, 4));
    expectPanelShows(3);

    // Both digits go to the cell that the previous byte moved on to, so a run of bytes needs no
    // arrow keys.
    typeText("0F");
    EXPECT_EQ(byteAt(3), 0x0F);
    EXPECT_EQ(cell(), std::make_pair(1, 5));
}

TEST_F(GridEditing, TypingOnTheLastCellStaysThere) {
    w.setGridCell(8, 16);
    typeText("C3");
    EXPECT_EQ(byteAt(127), 0xC3);
    EXPECT_EQ(cell(), std::make_pair(8, 16));
    expectPanelShows(127);
}

TEST_F(GridEditing, AMoveOrEscapeDropsAFirstDigit) {
    w.setGridCell(1, 3);
    typeText("7");
    key(Qt::Key_Right);
    EXPECT_EQ(w.gridCellText(1, 3), "0x02");
    // -1 stands for no pending digit; 0 could not, being a digit itself.
    EXPECT_EQ(w.gridEditor()->pendingDigit(), -1);
    typeText("8");
    key(Qt::Key_Escape);
    EXPECT_EQ(w.gridCellText(1, 4), "0x03");
    typeText("9");  // a new first digit, not the second of the dropped one
    // Had the 8 survived Escape, the 9 would have completed it and stored 0x89 here.
    EXPECT_EQ(byteAt(3), 3);
    rig.clickCell(2, 2);  // a click drops it too
    EXPECT_EQ(w.gridCellText(1, 4), "0x03");
    EXPECT_EQ(s.DataBuf[3], 3);
    EXPECT_FALSE(w.isModified());
}

TEST_F(GridEditing, OtherCharactersNeitherStoreNorMove) {
    w.setGridCell(3, 4);
    const auto before = s.DataBuf;
    // None of the four characters is a hex digit; the x of a "0x" prefix is not accepted when
    // typed into a cell either.
    typeText("g x.");
    EXPECT_EQ(cell(), std::make_pair(3, 4));
    EXPECT_EQ(s.DataBuf, before);
    // In the text column digits store nothing.
    w.setGridCell(3, 17);
    typeText("12");
    EXPECT_EQ(s.DataBuf, before);
}

TEST_F(GridEditing, UpAndDownInTheHexBoxMoveTheCellAsAClickDoes) {
    rig.clickCell(2, 5);
    ASSERT_EQ(QApplication::focusWidget(), w.Text_modify_hex());
    QTest::keyClick(w.Text_modify_hex(), Qt::Key_Down);
    EXPECT_EQ(cell(), std::make_pair(3, 5));
    // Row 3, column 5 is 2 * 16 + 4 = 36, which the Hex box shows as "24".
    expectPanelShows(36);
    EXPECT_EQ(QApplication::focusWidget(), w.Text_modify_hex());
    // The whole text has to be selected after the move, so that the next typed digits replace it
    // instead of being added to it.
    EXPECT_EQ(w.Text_modify_hex()->selectedText(), "24");
    // So a column of bytes is typed without leaving the box.
    QTest::keyClicks(w.Text_modify_hex(), "AB");
    EXPECT_EQ(byteAt(36), 0xAB);
    QTest::keyClick(w.Text_modify_hex(), Qt::Key_Up);
    QTest::keyClick(w.Text_modify_hex(), Qt::Key_Up);
    EXPECT_EQ(cell(), std::make_pair(1, 5));
    // The cell is already in row 1, so this Up has to leave it there.
    QTest::keyClick(w.Text_modify_hex(), Qt::Key_Up);
    EXPECT_EQ(cell(), std::make_pair(1, 5));
}

TEST_F(GridEditing, CopyTakesTheSelectedCellsInAddressOrder) {
    w.setGridCell(1, 15);
    // Starts at address 14; three steps extend the selection through 15 and 16 to 17, which is row
    // 2, column 2. The range follows addresses across the row end and is not a rectangle of cells.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);  // over the end of the row
    EXPECT_EQ(cell(), std::make_pair(2, 2));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "0E 0F 10 11");
    EXPECT_EQ(w.panelText(1), "4 バイトをコピーしました。");

    // Backwards from the anchor gives the same order.
    w.setGridCell(3, 2);
    // From the anchor at 0x21 back over 0x20 to 0x1F in the row above; the copy still begins at
    // the lowest address.
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(w.gridEditor()->copy(), "1F 20 21");

    // A plain move ends the selection: the current cell alone.
    key(Qt::Key_Right);
    // The plain Right started from the moving end of the selection, 0x1F, not from its anchor, so
    // it arrives at 0x20.
    EXPECT_EQ(w.gridEditor()->copy(), "20");
    // The cells as shown, also an edited one.
    w.Text_modify_hex()->setText("5A");
    EXPECT_EQ(w.gridEditor()->copy(), "5A");
}

TEST_F(GridEditing, PasteFromTheCurrentCellOn) {
    w.setGridCell(2, 15);
    // Mixes spaces, a line break and a 0x prefix, which paste has to take as four separate bytes.
    QApplication::clipboard()->setText("11 22 0x33\n44");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(byteAt(30), 0x11);
    EXPECT_EQ(byteAt(31), 0x22);
    EXPECT_EQ(byteAt(32), 0x33);
    EXPECT_EQ(byteAt(33), 0x44);
    // The byte after the pasted four keeps its value: paste overwrites and shifts nothing.
    EXPECT_EQ(byteAt(34), 34);
    EXPECT_EQ(w.gridCellText(2, 16), "0x22");
    EXPECT_EQ(w.gridCellText(3, 1), "0x33");
    EXPECT_EQ(w.gridCellText(3, 2), "0x44");
    EXPECT_EQ(w.gridCellText(3, 17).left(2), "3D");  // 0x33 '3', 0x44 'D'
    EXPECT_EQ(w.LblCheckSUM()->text().toStdString(), s.CheckSumText());
    EXPECT_EQ(w.panelText(1), "4 バイトを貼り付けました。");
    // Unlike typing, paste leaves the current cell at its first byte.
    EXPECT_EQ(cell(), std::make_pair(2, 15));
    expectPanelShows(30);
    EXPECT_TRUE(w.isModified());
}

TEST_F(GridEditing, PastePastTheEndIsRefusedWhole) {
    w.setGridCell(8, 15);  // address 126: two bytes left
    const auto before = s.DataBuf;
    // Three bytes do not fit into the two that are left, and the first two must not be stored
    // either. The return value tells the caller about the refusal.
    EXPECT_FALSE(w.gridEditor()->paste("01 02 03"));
    EXPECT_EQ(s.DataBuf, before);
    EXPECT_EQ(w.gridCellText(8, 15), "0x7E");
    EXPECT_NE(w.panelText(1).find("越えます"), std::string::npos) << w.panelText(1);
    EXPECT_NE(w.panelText(1).find("残り 2 バイト"), std::string::npos) << w.panelText(1);
    EXPECT_FALSE(w.isModified());

    EXPECT_FALSE(w.gridEditor()->paste("hello"));
    EXPECT_EQ(s.DataBuf, before);
    EXPECT_NE(w.panelText(1).find("16進数"), std::string::npos) << w.panelText(1);

    // Exactly to the end fits.
    EXPECT_TRUE(w.gridEditor()->paste("01 02"));
    EXPECT_EQ(byteAt(126), 1);
    EXPECT_EQ(byteAt(127), 2);
}

TEST_F(GridEditing, GoToAddressAsksAndMoves) {
    test::ModalDriver driver;
    QString offered;
    driver.then([&](QDialog* d) {
        auto* input = qobject_cast<QInputDialog*>(d);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->objectName(), GridEditor::kGoToDialogName);
        offered = input->textValue();
        input->setTextValue("0x4f");
        input->accept();
    });
    w.setGridCell(1, 3);
    // The key returns only after the dialog has closed, so the queued answer has run and `offered`
    // is set by the next line.
    QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(offered, "0x000002") << "the current address is offered";
    // 0x4F is 79 = 4 * 16 + 15, hence row 5, column 16.
    EXPECT_EQ(cell(), std::make_pair(5, 16));
    expectPanelShows(0x4F);

    driver.then([](QDialog* d) {
        // Read as hex even without a prefix: 0x80 is 128, one past the last address 127.
        qobject_cast<QInputDialog*>(d)->setTextValue("80");
        d->accept();
    });
    w.gridEditor()->goToAddress();
    EXPECT_EQ(cell(), std::make_pair(5, 16)) << "beyond the buffer: no move";
    EXPECT_EQ(w.panelText(1), "アドレス 0x000080 はバッファの範囲外です (0x000000 〜 0x00007F)。");

    driver.then([](QDialog* d) {
        qobject_cast<QInputDialog*>(d)->setTextValue("here");
        d->accept();
    });
    w.gridEditor()->goToAddress();
    EXPECT_EQ(cell(), std::make_pair(5, 16));
    EXPECT_EQ(w.panelText(1), "アドレスは16進数で入力してください。");

    // Cancelling leaves the cell where it was.
    driver.then([](QDialog* d) { d->reject(); });
    w.gridEditor()->goToAddress();
    EXPECT_EQ(cell(), std::make_pair(5, 16));
    EXPECT_EQ(driver.unexpected(), 0);
}

TEST_F(GridEditing, ShortcutsAreOnTheirMenuEntries) {
    auto shortcut = [this](const char* name) {
        auto* a = w.findChild<QAction*>(name);
        return a ? a->shortcut().toString() : QStringLiteral("<none>");
    };
    EXPECT_EQ(shortcut("mnuFileOpen"), "Ctrl+O");
    EXPECT_EQ(shortcut("mnuFileSaveAs"), "Ctrl+S");
    EXPECT_EQ(shortcut("mnuBlockRead"), "F5");
    EXPECT_EQ(shortcut("mnuBlockWrite"), "F6");
    EXPECT_EQ(shortcut("actVerify"), "F7");
    EXPECT_EQ(shortcut("mnuEditGoTo"), "Ctrl+G");
    EXPECT_EQ(shortcut("mnuEditCopy"), "Ctrl+C");
    EXPECT_EQ(shortcut("mnuEditPaste"), "Ctrl+V");

    // After a click the focus is in the Hex box; the window's keys still work there.
    rig.clickCell(2, 3);
    ASSERT_EQ(QApplication::focusWidget(), w.Text_modify_hex());
    test::ModalDriver driver;
    bool asked = false;
    driver.then([&](QDialog* d) {
        asked = qobject_cast<QInputDialog*>(d) != nullptr;
        d->reject();
    });
    QTest::keyClick(w.Text_modify_hex(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(asked);
    // Cell (2, 3) is address 18, so the box still holds "12" from the click.
    EXPECT_EQ(w.Text_modify_hex()->text(), "12") << "the key typed nothing into the box";
}

TEST_F(GridEditing, WhileBusyTheKeysChangeNothing) {
    w.setGridCell(1, 1);
    w.setBusy(true);
    const auto before = s.DataBuf;
    QApplication::clipboard()->setText("AA BB");
    // Paste is called directly here, so the refusal has to come from the editor itself and not
    // only from a disabled menu entry.
    EXPECT_FALSE(w.gridEditor()->paste("AA BB"));
    QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);  // no dialog comes up
    typeText("12");
    EXPECT_EQ(s.DataBuf, before);
    w.setBusy(false);
}

}  // namespace
}  // namespace zanto::test
