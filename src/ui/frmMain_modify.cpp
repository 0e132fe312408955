// The main window's data-modify panel: the current byte as Hex, Dec, Ascii and Bin, each box
// editing DataBuf, and the memo under it.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <span>

#include "HexGridModel.h"
#include "buffer/CharRules.h"
#include "buffer/DeviceState.h"
#include "frmMain.h"
#include "frmMainShared.h"
#include "i18n/Language.h"
#include "transfer/TransferRules.h"

namespace zanto {

using namespace mainwindow;

QWidget* frmMain::buildModifyPanel() {
    const QFont font = gridFont();
    // The data-modify panel: Hex, Dec, Ascii, Bin from top to bottom.
    m_frame1 = new QGroupBox(tr("データ変更"));
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    auto* panel = new QGridLayout(m_frame1);
    panel->setHorizontalSpacing(8);
    const char* captions[4] = {"Hex", "Dec", "Bin", "Ascii"};
    QLabel* label2[4];
    for (int i = 0; i < 4; ++i) {
        label2[i] = new QLabel(QLatin1String(captions[i]));
        label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
    }
    auto makeBox = [&](const char* name, int maxLength) {
        auto* box = new QLineEdit;
        box->setObjectName(QLatin1String(name));
        box->setMaxLength(maxLength);
        box->setFont(font);
        box->setFixedWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("0000")) + 14);
        return box;
    };
    m_textHex = makeBox("Text_modify_hex", 2);
    m_textDec = makeBox("Text_modify_dec", 3);
    m_textAsc = makeBox("Text_modify_asc", 1);
    // Screen readers name each box by what it holds, not by the label beside it alone.
    m_textHex->setAccessibleName(tr("選択したバイト (16進)"));
    m_textDec->setAccessibleName(tr("選択したバイト (10進)"));
    m_textAsc->setAccessibleName(tr("選択したバイト (文字)"));
    // Every character typed into the hex box goes through its key filter; an input method
    // would hand over text past it.
    m_textHex->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_textHex->installEventFilter(this);
    panel->addWidget(label2[0], 0, 0);
    panel->addWidget(m_textHex, 0, 1, Qt::AlignLeft);
    panel->addWidget(label2[1], 1, 0);
    panel->addWidget(m_textDec, 1, 1, Qt::AlignLeft);
    panel->addWidget(label2[3], 2, 0);
    panel->addWidget(m_textAsc, 2, 1, Qt::AlignLeft);
    panel->addWidget(label2[2], 3, 0);
    auto* bits = new QHBoxLayout;
    bits->setSpacing(1);
    for (int i = 7; i >= 0; --i) {
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("ChkBin_%1").arg(i));
        box->setToolTip(QStringLiteral("bit %1").arg(i));
        box->setAccessibleName(tr("ビット %1").arg(i));
        m_chkBin[static_cast<std::size_t>(i)] = box;
        bits->addWidget(box);
    }
    panel->addLayout(bits, 3, 1);
    panel->setColumnStretch(1, 1);

    m_lblMemo = new QLabel;
    m_lblMemo->setObjectName(QStringLiteral("Lbl_memo"));
    m_lblMemo->setWordWrap(true);
    m_lblMemo->setTextFormat(Qt::PlainText);
    m_lblMemo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* side = new QVBoxLayout;
    side->addWidget(m_frame1);
    side->addWidget(m_lblMemo, 1);
    auto* sideWidget = new QWidget;
    sideWidget->setLayout(side);
    side->setContentsMargins(0, 0, 0, 0);
    sideWidget->setMinimumWidth(std::max(m_frame1->sizeHint().width(), twipsToPixelsX(3000)));

    connect(m_textHex, &QLineEdit::textChanged, this, [this] { Text_modify_hex_Change(); });
    connect(m_textDec, &QLineEdit::textChanged, this, [this] { Text_modify_dec_Change(); });
    connect(m_textAsc, &QLineEdit::textChanged, this, [this] { Text_modify_asc_Change(); });
    for (int i = 0; i < 8; ++i) {
        connect(ChkBin(i), &QCheckBox::toggled, this, [this, i] { ChkBin_Click(i); });
    }
    return sideWidget;
}

void frmMain::setMemo(const std::string& text) {
    m_lblMemo->setText(i18n::CoreText(qs(text)));
}

std::string frmMain::memoText() const {
    // This is the text as shown, after CoreText, so it can differ from the string given to
    // setMemo.
    return m_lblMemo->text().toStdString();
}

// ---------------------------------------------------------------------------------------------
// The current byte in the panel, and edits back into DataBuf

int frmMain::currentAddress() const {
    // The text column is moved to the row's last byte before anything asks.
    if (gridCol() > kByteColumns) return -1;
    // -1 stands for no address. The callers here test for address >= 0 before they index DataBuf.
    return CellAddress(gridRow(), gridCol(), m_state.DataBuf.size()).value_or(-1);
}

void frmMain::MSFGrid1_Click() {
    if (gridCol() == kTextColumn) setGridCell(gridRow(), kByteColumns);
    if (m_state.Updating) return;
    showCellInPanel();
    // The next digits typed replace the value.
    m_textDec->setFocus();
    // Going by way of the decimal box makes the hex box gain the focus anew even if it already had
    // it.
    m_textHex->setFocus();
    m_textHex->selectAll();
}

void frmMain::showCellInPanel() {
    if (gridCol() == kTextColumn) setGridCell(gridRow(), kByteColumns);
    if (m_state.Updating) return;
    // Keeps the change handlers from taking this mere display of a byte for an edit and storing it
    // back.
    m_state.Updating = true;
    const int address = currentAddress();
    if (address >= 0) {
        const std::uint8_t b = m_state.DataBuf[static_cast<std::size_t>(address)];
        m_textDec->setText(QString::number(b));
        m_textHex->setText(hexByte(b));
        m_textAsc->setText(charQString(CharRule::Refresh, b));
        // Box i shows bit i: 0xA5 is 10100101, so boxes 7, 5, 2 and 0 are checked.
        for (int i = 0; i < 8; ++i)
            ChkBin(i)->setChecked((b >> i) & 1);
    }
    m_state.Updating = false;
    if (address >= 0) setPanel(3, "アドレス:" + std::to_string(address));
}

// The flags leave out the box being edited, as rewriting it would change the text under the user's
// hands: a typed "5" would turn into "05" at once. Callers must have Updating set, or each setText
// here would start another handler.
void frmMain::showByteInPanel(int b, bool hex, bool dec, bool asc, bool bits) {
    m_model->setCellText(gridRow(), gridCol(),
                         HexGridModel::byteText(static_cast<std::uint8_t>(b)));
    if (dec) m_textDec->setText(QString::number(b));
    if (hex) m_textHex->setText(hexByte(b));
    if (asc) m_textAsc->setText(charQString(CharRule::Edit, static_cast<std::uint8_t>(b)));
    if (bits) {
        for (int i = 0; i < 8; ++i)
            ChkBin(i)->setChecked((b >> i) & 1);
    }
}

void frmMain::byteEdited(std::uint8_t b, std::uint8_t old, bool hex, bool dec, bool asc,
                         bool bits) {
    if (b != old) {
        // Keystrokes in one box make one step; each click on a bit box is a step of its own.
        const int address = currentAddress();
        const std::uint8_t before[] = {old};
        if (address >= 0)
            recordEdit(static_cast<std::size_t>(address), before, tr("バイトの変更"), bits ? 1 : 0);
        bufferEdited();
    }
    showByteInPanel(b, hex, dec, asc, bits);
    rebuildAsciiCell();
    m_lblCheckSum->setText(qs(m_state.CheckSumText()));
}

void frmMain::rebuildAsciiCell() {
    const int row = gridRow();
    // With row 0 this wraps round to a huge unsigned number; the row test on the next line returns
    // before it is used.
    const std::size_t first = static_cast<std::size_t>(row - 1) * kByteColumns;
    // A last row shorter than kByteColumns is left as it is, since the span would reach past the
    // buffer.
    if (row < 1 || first + kByteColumns > m_state.DataBuf.size()) return;
    const std::span<const std::uint8_t> bytes(m_state.DataBuf.data() + first, kByteColumns);
    m_model->setCellText(row, kTextColumn, qs(rowText(CharRule::Edit, bytes)));
}

void frmMain::Text_modify_hex_Change() {
    if (gridCol() == kTextColumn || m_state.Updating) return;
    m_state.Updating = true;
    const int address = currentAddress();
    if (address >= 0) {
        // The last four characters, left-padded with zeros; anything but 0-9 and A-F counts 0.
        QString text = m_textHex->text().right(4).rightJustified(4, u'0').toUpper();
        // "A3" becomes "00A3" and gives 10 * 16 + 3 = 163. An emptied box becomes "0000", so
        // clearing it stores 0.
        int value = 0;
        for (QChar c : text)
            value = value * 16 + hexDigitValue(c);
        // A reference into DataBuf, so assigning to b is the store itself; old has to be copied
        // before that.
        std::uint8_t& b = m_state.DataBuf[static_cast<std::size_t>(address)];
        const std::uint8_t old = b;
        if (value <= 255) b = static_cast<std::uint8_t>(value);
        byteEdited(b, old, false, true, true, true);
    }
    m_state.Updating = false;
}

void frmMain::Text_modify_dec_Change() {
    if (gridCol() == kTextColumn || m_state.Updating) return;
    m_state.Updating = true;
    const int address = currentAddress();
    if (address >= 0) {
        bool ok = false;
        double value = m_textDec->text().trimmed().toDouble(&ok);
        ok = ok && std::isfinite(value);
        // Typing 999 shows and stores 255, and so does "1e3", which reads as 1000. The setText
        // fires this handler again, but that call returns because Updating is set.
        if (ok && value > 255) {
            m_textDec->setText(QStringLiteral("255"));
            value = 255;
        }
        std::uint8_t& b = m_state.DataBuf[static_cast<std::size_t>(address)];
        const std::uint8_t old = b;
        if (ok) {
            const double rounded = std::nearbyint(value);  // halves to the even neighbour
            // "2.5" stores 2 and "3.5" stores 4. A negative number such as -1 is not stored, and
            // the byte keeps its value.
            if (rounded >= 0 && rounded <= 255) b = static_cast<std::uint8_t>(rounded);
        }
        byteEdited(b, old, true, false, true, true);
    }
    m_state.Updating = false;
}

void frmMain::Text_modify_asc_Change() {
    if (gridCol() == kTextColumn || m_state.Updating) return;
    m_state.Updating = true;
    const int address = currentAddress();
    if (address >= 0) {
        std::uint8_t& b = m_state.DataBuf[static_cast<std::size_t>(address)];
        const std::uint8_t old = b;
        // Text without a single-byte code, such as an emptied box, yields no value and leaves the
        // byte alone.
        if (auto code = singleByteCode(m_textAsc->text().toStdString())) b = *code;
        byteEdited(b, old, true, true, false, true);
    }
    m_state.Updating = false;
}

void frmMain::ChkBin_Click(int) {
    if (gridCol() == kTextColumn || m_state.Updating) return;
    m_state.Updating = true;
    const int address = currentAddress();
    if (address >= 0) {
        // The whole byte is put together from the eight boxes, so it does not matter which one was
        // clicked. With only boxes 7 and 0 checked the result is 128 + 1 = 129.
        int value = 0;
        for (int i = 0; i < 8; ++i) {
            if (ChkBin(i)->isChecked()) value |= 1 << i;
        }
        std::uint8_t& b = m_state.DataBuf[static_cast<std::size_t>(address)];
        const std::uint8_t old = b;
        b = static_cast<std::uint8_t>(value);
        byteEdited(b, old, true, true, true, false);
    }
    m_state.Updating = false;
}

namespace {

// Tells the editing and clipboard shortcuts from plain cursor keys among the keys that carry no
// text. matches() uses the platform's own key bindings, so no key combinations are spelled out
// here.
bool editsWithoutText(const QKeyEvent* event) {
    for (QKeySequence::StandardKey edit :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine}) {
        if (event->matches(edit)) return true;
    }
    return false;
}

}  // namespace

// Returns true to swallow the key and false to let the box handle it. The order of the tests
// matters: Backspace, Delete and Tab can carry a control character as text, so they are settled
// before the text is judged.
bool frmMain::Text_modify_hex_KeyPress(QKeyEvent* event) {
    const int key = event->key();
    const QString text = event->text();
    const bool chord = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // Backspace deletes one character; with Ctrl, Alt or Meta it would take a word or undo.
    if (key == Qt::Key_Backspace) return chord || (event->modifiers() & Qt::AltModifier);
    // X11 gives Delete (also the keypad's) the text DEL; it still makes no character here.
    if (key == Qt::Key_Delete || text == QStringLiteral("\x7F")) return false;
    // Focus moves are not typing.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
        !(event->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    // Keys that make no character (arrows, Home, End, also with Ctrl) are not filtered, except
    // the editing shortcuts among them (Shift+Insert pastes, and the like).
    if (text.isEmpty()) return editsWithoutText(event);
    if (chord || text.size() != 1) return true;  // clipboard shortcuts and the like
    const QChar upper = text[0].toUpper();
    const bool hex = (upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'F');
    if (!hex) return true;
    if (upper == text[0]) return false;
    // A lower-case digit is swallowed and its capital inserted instead: "a" arrives as "A". insert
    // replaces the selection and keeps to the box's limit of two characters, just as typing does.
    m_textHex->insert(QString(upper));
    return true;
}

}  // namespace zanto
