// The data-modify panel: refresh from the current cell, the four edit forms, the Updating guard
// and the hex key filter.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "UiTestSupport.h"

namespace zanto::test {
namespace {

// Fixture around a complete main window. Tests change bytes through the panel's widgets or
// straight in the buffer, then compare the buffer, the grid and the other edit forms.
class DataModifyPanel : public ::testing::Test {
protected:
    MainWindowRig rig;  // 24C01: 128 bytes
    // Both references bind to parts of rig, so rig has to stay declared before them.
    frmMain& w = *rig.window;
    DeviceState& s = rig.state;

    std::uint8_t byteAt(int address) const { return s.DataBuf[static_cast<std::size_t>(address)]; }
    // Builds the text from bit 7 down to bit 0, so it reads like a written binary number: 0x41
    // gives "01000001".
    QString bits() const {
        QString text;
        for (int i = 7; i >= 0; --i)
            text += w.ChkBin(i)->isChecked() ? u'1' : u'0';
        return text;
    }
    // Types text into a box the way a keyboard does, also for non-ASCII characters.
    static void type(QWidget* box, const QString& text) {
        // Each character goes as its own key event, with the character in the event's text and no
        // meaningful key code, so the box sees one keystroke at a time.
        for (QChar c : text) {
            QTest::sendKeyEvent(QTest::KeyAction::Click, box, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
    // Stores the byte behind the window's back, rebuilds the grid to match, and clicks last, so
    // the panel refreshes from the new value. Address 0x12 is row 2, column 3.
    void selectByte(int address, std::uint8_t value) {
        s.DataBuf[static_cast<std::size_t>(address)] = value;
        w.GridFill();
        rig.clickCell(address / 16 + 1, address % 16 + 1);
    }
};

TEST_F(DataModifyPanel, ClickShowsTheByteInAllFourFormsWithTheHexDigitsSelected) {
    selectByte(0x12, 0x41);
    EXPECT_EQ(w.Text_modify_hex()->text(), "41");
    EXPECT_EQ(w.Text_modify_dec()->text(), "65");
    EXPECT_EQ(w.Text_modify_asc()->text(), "A");
    EXPECT_EQ(bits(), "01000001");
    // The panel shows the address in decimal: 0x12 is 18.
    EXPECT_EQ(w.panelText(3), "アドレス:18");
    EXPECT_EQ(QApplication::focusWidget(), w.Text_modify_hex());
    EXPECT_EQ(w.Text_modify_hex()->selectedText(), "41");
}

// The text column has no byte of its own, so a click there moves the current cell to column 16. In
// row 3 that is 2 * 16 + 15 = 47, or 0x2F.
TEST_F(DataModifyPanel, ClickOnTheTextColumnSelectsTheRowsLastByte) {
    s.DataBuf[0x2F] = 0x5A;
    w.GridFill();
    rig.clickCell(3, 17);
    EXPECT_EQ(w.gridRow(), 3);
    EXPECT_EQ(w.gridCol(), 16);
    EXPECT_EQ(w.Text_modify_hex()->text(), "5A");
    EXPECT_EQ(w.panelText(3), "アドレス:47");
}

TEST_F(DataModifyPanel, RefreshNeverChangesTheBufferOrTheGrid) {
    // Multiples of 7, cut to a byte, give neighbouring cells different values, so a byte written
    // to the wrong place would show.
    for (int i = 0; i < 128; ++i)
        s.DataBuf[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
    w.GridFill();
    const auto before = s.DataBuf;
    const QString cell = w.gridCellText(2, 3);
    const QString checksum = w.LblCheckSUM()->text();
    // Covers the first, a middle and the last byte column as well as the text column, whose click
    // also moves the current cell.
    for (int col : {1, 5, 16, 17})
        rig.clickCell(2, col);
    EXPECT_EQ(s.DataBuf, before);
    EXPECT_EQ(w.gridCellText(2, 3), cell);
    EXPECT_EQ(w.LblCheckSUM()->text(), checksum);
    EXPECT_FALSE(s.Updating);
}

TEST_F(DataModifyPanel, TypingSevenThenFStoresEachStepAndEveryFormFollows) {
    selectByte(0x10, 0x41);
    QTest::keyClick(w.Text_modify_hex(), Qt::Key_7, Qt::NoModifier);
    EXPECT_EQ(byteAt(0x10), 0x07);
    EXPECT_EQ(w.gridCellText(2, 1), "0x07");
    EXPECT_EQ(w.Text_modify_dec()->text(), "7");
    EXPECT_EQ(bits(), "00000111");
    EXPECT_EQ(w.gridCellText(2, 17), QString::fromUtf8("････････････････"));
    QTest::keyClicks(w.Text_modify_hex(), "F");
    EXPECT_EQ(byteAt(0x10), 0x7F);
    EXPECT_EQ(w.Text_modify_hex()->text(), "7F");
    EXPECT_EQ(w.gridCellText(2, 1), "0x7F");
    EXPECT_EQ(w.Text_modify_dec()->text(), "127");
    EXPECT_EQ(bits(), "01111111");
    // The edit rule shows 0x7F as itself, by its stand-in.
    EXPECT_EQ(w.gridCellText(2, 17).left(1), QString::fromUtf8("\u25A1"));
    // The character box draws it with a glyph of its own font, not the missing-glyph mark.
    QLineEdit* asc = w.Text_modify_asc();
    ASSERT_EQ(asc->text().size(), 1);
    EXPECT_EQ(asc->text(), QString::fromUtf8("\u25A1"));
    EXPECT_TRUE(QFontMetrics(asc->font()).inFontUcs4(asc->text()[0].unicode()))
        << QFontInfo(asc->font()).family().toStdString();
    // 128 bytes of 0xFF = 0x7F80, less 0x80 for this byte.
    EXPECT_EQ(w.LblCheckSUM()->text(), "CheckSum:7F00");
}

TEST_F(DataModifyPanel, HexKeyFilter) {
    selectByte(0, 0x41);
    QLineEdit* hex = w.Text_modify_hex();
    hex->clear();
    // Neither "g" nor the space is a hex digit, so the box stays empty.
    QTest::keyClicks(hex, "g ");
    EXPECT_EQ(hex->text(), "");
    // Small letters are turned into capitals, and a single digit counts as the low half of the
    // byte: "B" stores 0x0B until "C" makes it 0xBC.
    QTest::keyClicks(hex, "b");
    EXPECT_EQ(hex->text(), "B");
    EXPECT_EQ(byteAt(0), 0x0B);
    QTest::keyClicks(hex, "c");
    EXPECT_EQ(hex->text(), "BC");
    EXPECT_EQ(byteAt(0), 0xBC);
    QTest::keyClick(hex, Qt::Key_Backspace);
    EXPECT_EQ(hex->text(), "B");
    EXPECT_EQ(byteAt(0), 0x0B);
    // A paste shortcut is cancelled with the rest of the control characters.
    QApplication::clipboard()->setText("12");
    QTest::keyClick(hex, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(hex->text(), "B");
}

// An empty hex box counts as the number 0, unlike the decimal and character boxes, which leave the
// byte alone when emptied.
TEST_F(DataModifyPanel, EmptyHexBoxStoresZero) {
    selectByte(5, 0x41);
    QTest::keyClick(w.Text_modify_hex(), Qt::Key_Delete);  // both digits were selected
    EXPECT_EQ(w.Text_modify_hex()->text(), "");
    EXPECT_EQ(byteAt(5), 0);
    EXPECT_EQ(w.Text_modify_dec()->text(), "0");
    EXPECT_EQ(bits(), "00000000");
}

// X11 delivers Delete (and the keypad's Delete) with the text DEL, 0x7F; cursor chords carry
// no text. Neither is a typed character, so the box must handle them as usual.
TEST_F(DataModifyPanel, DeleteAndCursorKeysAsX11SendsThemReachTheHexBox) {
    const QString del = QStringLiteral("\x7F");
    // Sends the key with exactly the text given, so that the test does not depend on the text
    // QTest would choose for that key.
    auto press = [](QLineEdit* box, Qt::Key key, const QString& text,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::sendKeyEvent(QTest::KeyAction::Click, box, key, text, modifiers);
    };
    QLineEdit* hex = w.Text_modify_hex();

    selectByte(5, 0x41);  // both digits selected
    press(hex, Qt::Key_Delete, del);
    EXPECT_EQ(hex->text(), "");
    EXPECT_EQ(byteAt(5), 0);

    selectByte(6, 0xFF);
    // Clears the selection and puts the cursor in front, so Delete removes only the first digit:
    // "FF" becomes "F", stored as 0x0F.
    hex->home(false);
    press(hex, Qt::Key_Delete, del, Qt::KeypadModifier);
    EXPECT_EQ(hex->text(), "F");
    EXPECT_EQ(byteAt(6), 0x0F);

    selectByte(7, 0xAB);
    hex->home(false);
    press(hex, Qt::Key_Right, QString(), Qt::ControlModifier);  // to the word's end
    EXPECT_EQ(hex->cursorPosition(), 2);
    press(hex, Qt::Key_Left, QString(), Qt::ControlModifier);
    EXPECT_EQ(hex->cursorPosition(), 0);
    press(hex, Qt::Key_Delete, del, Qt::ControlModifier);  // deletes the word: both digits
    EXPECT_EQ(hex->text(), "");
    EXPECT_EQ(byteAt(7), 0);
}

// Editing chords are control characters too: only a plain Backspace deletes.
TEST_F(DataModifyPanel, ControlChordsLeaveTheHexBoxAsItIs) {
    // The last field says whether the cursor goes to the start. Ctrl+K deletes from the cursor to
    // the end, so at the end it would have nothing to remove and the case would prove nothing.
    struct Chord {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool cursorHome;
    };
    const Chord chords[] = {
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, "\b", false},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, "\b", false},
        {"Meta+Backspace", Qt::Key_Backspace, Qt::MetaModifier, "\b", false},
        {"Ctrl+Shift+Backspace", Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, "\b",
         false},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, "", false},
        {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, "\x0B", true},
        {"Ctrl+U", Qt::Key_U, Qt::ControlModifier, "\x15", false},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "\x1A", false},
        {"Ctrl+H", Qt::Key_H, Qt::ControlModifier, "\b", false},
    };
    QLineEdit* hex = w.Text_modify_hex();
    for (const Chord& c : chords) {
        // Selecting the byte anew in each round resets box and buffer, so one failing chord does
        // not spoil the next.
        selectByte(9, 0x41);
        // Drops the selection and puts the cursor behind the digits, where the Backspace and
        // Ctrl+U forms would have something to delete.
        hex->end(false);
        if (c.cursorHome) hex->home(false);
        QApplication::clipboard()->setText("12");
        QTest::sendKeyEvent(QTest::KeyAction::Click, hex, c.key, c.text, c.modifiers);
        EXPECT_EQ(hex->text(), "41") << c.name;
        EXPECT_EQ(byteAt(9), 0x41) << c.name;
    }
    // A plain Backspace still deletes.
    selectByte(9, 0x41);
    hex->end(false);
    QTest::sendKeyEvent(QTest::KeyAction::Click, hex, Qt::Key_Backspace, "\b", Qt::NoModifier);
    EXPECT_EQ(hex->text(), "4");
    EXPECT_EQ(byteAt(9), 0x04);
}

// Each position is converted by itself: "Z" counts as 0 and "9" as 9, giving 0x09. One bad
// character does not discard the whole text.
TEST_F(DataModifyPanel, HexTextIsReadWithNonDigitsAsZero) {
    selectByte(3, 0x00);
    // Text that bypasses the key filter (set by the program) still converts safely.
    w.Text_modify_hex()->setText("Z9");
    EXPECT_EQ(byteAt(3), 0x09);
}

TEST_F(DataModifyPanel, DecimalBoxLimitsTo255AndLeavesTheByteForNonNumbers) {
    selectByte(7, 0x41);
    QLineEdit* dec = w.Text_modify_dec();
    dec->selectAll();
    // The value is stored at each key: 3, then 30, then 300, which is over the limit, so the box
    // is rewritten to 255 and the other forms follow.
    QTest::keyClicks(dec, "300");
    EXPECT_EQ(dec->text(), "255");
    EXPECT_EQ(byteAt(7), 255);
    EXPECT_EQ(w.Text_modify_hex()->text(), "FF");

    dec->selectAll();
    QTest::keyClick(dec, Qt::Key_Delete);  // emptied at once
    EXPECT_EQ(dec->text(), "");
    EXPECT_EQ(byteAt(7), 255);
    EXPECT_EQ(w.Text_modify_hex()->text(), "FF");

    // Typing starts from an empty box, so the byte goes to 123; each Backspace then stores the
    // shorter number, 12 and 1.
    QTest::keyClicks(dec, "123");
    EXPECT_EQ(byteAt(7), 123);
    dec->end(false);
    QTest::keyClick(dec, Qt::Key_Backspace);
    EXPECT_EQ(byteAt(7), 12);
    QTest::keyClick(dec, Qt::Key_Backspace);
    EXPECT_EQ(byteAt(7), 1);
}

TEST_F(DataModifyPanel, DecimalRoundingAndNegativeNumbers) {
    selectByte(9, 0x10);
    struct Case {
        const char* text;
        // The order of the cases matters, as each starts from the byte the last one left. Halves
        // round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. "-1" and "abc" are refused
        // and keep that 4; "1e2" is accepted as 100, and "inf" keeps the 100.
        int expected;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-1", 4}, {"abc", 4}, {"1e2", 100}, {"inf", 100}};
    for (const Case& c : cases) {
        w.Text_modify_dec()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(byteAt(9), c.expected) << c.text;
    }
}

// Half-width katakana have single-byte codes, here 0xB1, so such a character fits in one cell.
TEST_F(DataModifyPanel, KatakanaTypedIntoTheCharacterBoxStoresItsCode) {
    selectByte(0x20, 0x41);
    QLineEdit* asc = w.Text_modify_asc();
    asc->selectAll();
    QTest::keyClick(asc, Qt::Key_Delete);
    EXPECT_EQ(byteAt(0x20), 0x41);  // an empty box leaves the byte
    type(asc, QString::fromUtf8("ｱ"));
    EXPECT_EQ(asc->text(), QString::fromUtf8("ｱ"));
    EXPECT_EQ(byteAt(0x20), 0xB1);
    EXPECT_EQ(w.Text_modify_hex()->text(), "B1");
    EXPECT_EQ(w.gridCellText(3, 1), "0xB1");
}

// This character needs two bytes in the Japanese code page and cannot be stored in one cell, so
// the edit is dropped, just as the clear() before it changed nothing.
TEST_F(DataModifyPanel, DoubleByteCharacterLeavesTheByte) {
    selectByte(0x21, 0x41);
    QLineEdit* asc = w.Text_modify_asc();
    asc->clear();
    type(asc, QString::fromUtf8("漢"));
    EXPECT_EQ(byteAt(0x21), 0x41);
}

// The highest bit alone makes 128. The value has to stay unsigned on its way to the decimal box,
// and 0x80 has no character, so the character box shows a dot.
TEST_F(DataModifyPanel, BitSevenOfAClearedByte) {
    selectByte(4, 0x00);
    QTest::mouseClick(w.ChkBin(7), Qt::LeftButton);
    EXPECT_EQ(byteAt(4), 0x80);
    EXPECT_EQ(w.Text_modify_dec()->text(), "128");
    EXPECT_EQ(w.Text_modify_hex()->text(), "80");
    EXPECT_EQ(w.Text_modify_asc()->text(), QString::fromUtf8("･"));
    EXPECT_EQ(w.gridCellText(1, 5), "0x80");
}

TEST_F(DataModifyPanel, KatakanaByteShowsDotAfterAClickButItselfAfterAnEdit) {
    selectByte(0x30, 0xB1);
    EXPECT_EQ(w.Text_modify_asc()->text(), QString::fromUtf8("･"));  // refresh rule
    // Toggling bit 0 twice returns to 0xB1 through the edit path.
    QTest::mouseClick(w.ChkBin(0), Qt::LeftButton);
    QTest::mouseClick(w.ChkBin(0), Qt::LeftButton);
    EXPECT_EQ(byteAt(0x30), 0xB1);
    EXPECT_EQ(w.Text_modify_asc()->text(), QString::fromUtf8("ｱ"));  // edit rule
    EXPECT_EQ(w.gridCellText(4, 17).left(1), QString::fromUtf8("ｱ"));
}

TEST_F(DataModifyPanel, EditedRowUsesTheEditRuleUntilTheNextRebuild) {
    s.DataBuf[0x41] = 0x20;  // a space: a dot in the rebuild, itself under the edit rule
    w.GridFill();
    EXPECT_EQ(w.gridCellText(5, 17).mid(1, 1), QString::fromUtf8("･"));
    // Selects address 0x40, the neighbour of the space at 0x41. Editing it redraws the text of the
    // whole row, so the untouched space changes from a dot to itself until GridFill() runs again.
    rig.clickCell(5, 1);
    w.Text_modify_dec()->setText("65");
    EXPECT_EQ(w.gridCellText(5, 17).left(2), "A ");
    w.GridFill();
    EXPECT_EQ(w.gridCellText(5, 17).left(2), QString::fromUtf8("A･"));
}

TEST_F(DataModifyPanel, KeyboardInTheTextColumnChangesNothing) {
    selectByte(0x1F, 0x41);
    // The arrow keys stay on the byte cells; a mouse drag that ends there, or the program,
    // can still leave the current cell in the text column.
    w.setGridCell(2, 17);
    ASSERT_EQ(w.gridCol(), 17);
    const auto before = s.DataBuf;
    const QString text = w.gridCellText(2, 17);
    // Tries each of the four edit forms in turn, since each has its own way into the buffer.
    w.Text_modify_hex()->setText("00");
    w.Text_modify_dec()->setText("1");
    w.Text_modify_asc()->setText("Z");
    QTest::mouseClick(w.ChkBin(3), Qt::LeftButton);
    EXPECT_EQ(s.DataBuf, before);
    EXPECT_EQ(w.gridCellText(2, 16), "0x41");
    EXPECT_EQ(w.gridCellText(2, 17), text);
}

TEST_F(DataModifyPanel, KeyboardMoveShowsTheNewCellAndEditsIt) {
    selectByte(0, 0x41);
    // The grid cell still shows the old byte, so a panel that read the grid's text instead of the
    // buffer would not show "10".
    s.DataBuf[16] = 0x10;  // not in the grid: the panel shows the buffer's byte
    w.MSFGrid1()->setFocus();
    QTest::keyClick(w.MSFGrid1(), Qt::Key_Down);  // to address 16, the panel follows
    EXPECT_EQ(w.Text_modify_hex()->text(), "10");
    EXPECT_EQ(w.Text_modify_dec()->text(), "16");
    EXPECT_EQ(w.panelText(3), "アドレス:16");
    EXPECT_EQ(QApplication::focusWidget(), w.MSFGrid1()) << "the grid keeps the keys";
    // The edit has to go to the cell reached by the key: address 0, selected by the earlier click,
    // keeps its 0x41.
    w.Text_modify_dec()->setText("66");
    EXPECT_EQ(byteAt(0), 0x41);
    EXPECT_EQ(byteAt(16), 66);
}

TEST_F(DataModifyPanel, ChecksumFollowsAnEdit) {
    selectByte(0, 0xFF);
    w.Text_modify_hex()->setText("00");
    // One of the 128 bytes is now zero, leaving 127 * 0xFF = 32385 = 0x7E81.
    EXPECT_EQ(w.LblCheckSUM()->text(), "CheckSum:7E81");
}

}  // namespace
}  // namespace zanto::test
