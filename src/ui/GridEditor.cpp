#include "ui/GridEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <span>

#include "buffer/CharRules.h"
#include "buffer/DeviceState.h"
#include "buffer/EditHistory.h"
#include "buffer/GridColumns.h"
#include "ui/HexGridModel.h"
#include "ui/frmMain.h"

namespace zanto {

namespace {

// Gives -1 unless the text is exactly one hex digit, so a key with no text or with several
// characters is never taken as input.
int hexDigit(const QString& text) {
    if (text.size() != 1) return -1;
    const char16_t c = text[0].unicode();
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

QString hex6(std::int64_t v) {
    // Upper case is applied to the digits alone, which keeps the prefix as "0x": 0x1a3 becomes
    // "0x0001A3".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 6, 16, QChar(u'0')).toUpper();
}

// Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z and the platform's undo and redo keys.
bool isHistoryKey(const QKeyEvent* key) {
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) return true;
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Y) return mods == Qt::ControlModifier;
    return key->key() == Qt::Key_Z &&
           (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier));
}

// Unlike CellAddress, also for a cell outside the buffer (a negative or too large address).
std::int64_t addressOf(GridCell cell) {
    // Row 1, column 1 is address 0, and row 0 comes out negative. The column just after the bytes
    // would count as the first byte of the next row, so callers limit the column first where that
    // matters.
    return (cell.row - 1) * std::int64_t{kByteColumns} + (cell.col - 1);
}

}  // namespace

GridEditor::GridEditor(frmMain& window) : QObject(&window), m_window(window) {
    window.MSFGrid1()->installEventFilter(this);
    window.Text_modify_hex()->installEventFilter(this);
    // The boxes' own undo would be an edit of the byte; the keys undo the buffer instead.
    for (QLineEdit* box : {window.Text_modify_dec(), window.Text_modify_asc()})
        box->installEventFilter(this);
    // A move made elsewhere (a click, a rebuild) ends a Shift selection and drops a first digit.
    connect(window.MSFGrid1()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] {
                // Typing on another cell is another step, even when it comes back.
                m_window.history().breakMerge();
                if (m_moving) return;
                m_anchor = {};
                dropPendingDigit();
            });
    connect(window.gridModel(), &QAbstractItemModel::modelReset, this, [this] {
        m_pendingDigit = -1;
        m_anchor = {};
    });
}

int GridEditor::rows() const {
    return m_window.gridModel()->rowCount();
}

GridCell GridEditor::current() const {
    return {m_window.gridRow(), m_window.gridCol()};
}

int GridEditor::pageRows() const {
    const QTableView* grid = m_window.MSFGrid1();
    const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
    // A page is one row less than fits, so a row of the old page stays in view: a 400-pixel
    // viewport with 20-pixel rows moves by 19. Both limits of 1 prevent a division by zero and a
    // page key that does not move.
    return std::max(1, grid->viewport()->height() / rowHeight - 1);
}

void GridEditor::setCurrent(GridCell cell, bool extendSelection) {
    // Row 0 means that there is no cell to go to, as in an empty grid.
    if (cell.row < 1) return;
    QTableView* grid = m_window.MSFGrid1();
    HexGridModel* model = m_window.gridModel();
    m_moving = true;
    if (!extendSelection) {
        m_anchor = {};
        m_window.setGridCell(cell.row, cell.col);
    } else {
        // The anchor is taken at the first extending move and stays put for the following ones, so
        // the selection can grow, shrink or flip to its other side.
        if (m_anchor.row < 1) m_anchor = current();
        if (m_anchor.row < 1 || m_anchor.col > kByteColumns)
            m_anchor = {m_anchor.row, kByteColumns};
        // The addresses from the anchor to the new cell, as a hex editor selects them.
        const std::int64_t a = std::min(addressOf(m_anchor), addressOf(cell));
        const std::int64_t b = std::max(addressOf(m_anchor), addressOf(cell));
        QItemSelection range;
        // The range is a run of addresses, not a rectangle. If kByteColumns is 16, addresses 5 to
        // 34 select columns 5 to 15 of row 0, all of row 1 and columns 0 to 2 of row 2.
        for (std::int64_t row = a / kByteColumns; row <= b / kByteColumns; ++row) {
            const int first = row == a / kByteColumns ? static_cast<int>(a % kByteColumns) : 0;
            const int last =
                row == b / kByteColumns ? static_cast<int>(b % kByteColumns) : kByteColumns - 1;
            range.select(model->index(static_cast<int>(row), first),
                         model->index(static_cast<int>(row), last));
        }
        QItemSelectionModel* selection = grid->selectionModel();
        // The current index moves without touching the selection; the next call then replaces the
        // selection with the whole range at once.
        selection->setCurrentIndex(model->index(cell.row - 1, cell.col - 1),
                                   QItemSelectionModel::NoUpdate);
        selection->select(range, QItemSelectionModel::ClearAndSelect);
    }
    m_moving = false;
    grid->scrollTo(model->index(cell.row - 1, cell.col - 1));
}

void GridEditor::move(GridMove how, bool extendSelection) {
    // This must be done here: while setCurrent runs, m_moving keeps the currentChanged handler
    // from dropping the digit.
    dropPendingDigit();
    const GridCell to = moveCell(current(), how, rows(), pageRows());
    setCurrent(to, extendSelection);
    m_window.showCellInPanel();
}

bool GridEditor::goTo(std::int64_t address) {
    const auto size = static_cast<std::int64_t>(m_window.state().DataBuf.size());
    // The check comes before any change, so a refused address leaves the current cell, the
    // selection and a half-typed byte as they were.
    if (address < 0 || address >= size || rows() < 1) {
        m_window.setPanel(1, tr("アドレス %1 はバッファの範囲外です (0x000000 〜 %2)。")
                                 .arg(hex6(address), hex6(std::max<std::int64_t>(0, size - 1)))
                                 .toStdString());
        return false;
    }
    dropPendingDigit();
    setCurrent(AddressCell(address), false);
    m_window.showCellInPanel();
    return true;
}

void GridEditor::goToAddress() {
    if (m_window.isBusy() || rows() < 1) return;
    QInputDialog dialog(&m_window);
    dialog.setObjectName(QLatin1String(kGoToDialogName));
    dialog.setWindowTitle(tr("アドレスへ移動"));
    dialog.setLabelText(tr("アドレス (16進数):"));
    dialog.setInputMode(QInputDialog::TextInput);
    const std::int64_t at = std::max<std::int64_t>(0, addressOf(current()));
    dialog.setTextValue(hex6(current().row >= 1 ? at : 0));
    // Where the keys went before: the grid keeps them, anything else hands them to the Hex box.
    const bool gridHadFocus = m_window.MSFGrid1()->hasFocus();
    if (dialog.exec() != QDialog::Accepted) return;
    const auto address = parseHexAddress(dialog.textValue().toStdString());
    if (!address) {
        m_window.setPanel(1, tr("アドレスは16進数で入力してください。").toStdString());
        return;
    }
    if (!goTo(*address)) return;
    // As a click on the cell does: the next hex digits typed are the target byte's new value.
    if (gridHadFocus)
        m_window.MSFGrid1()->setFocus();
    else
        m_window.MSFGrid1_Click();
}

QString GridEditor::copy() {
    // Otherwise a half-typed cell would be copied as its placeholder text, such as "5_".
    dropPendingDigit();
    HexGridModel* model = m_window.gridModel();
    QModelIndexList cells = m_window.MSFGrid1()->selectionModel()->selectedIndexes();
    // A selection can include the text column, which holds no byte of its own.
    cells.removeIf([](const QModelIndex& i) { return i.column() >= HexGridModel::kByteColumns; });
    if (cells.isEmpty()) {
        const GridCell at = current();
        if (at.row < 1) return {};
        // With no byte cell selected, the current cell is copied; in the text column that is the
        // row's last byte.
        cells << model->index(at.row - 1, std::min(at.col, kByteColumns) - 1);
    }
    // The selection model promises no order for its indexes. Sorting by row and then column gives
    // address order.
    std::sort(cells.begin(), cells.end(), [](const QModelIndex& x, const QModelIndex& y) {
        return x.row() != y.row() ? x.row() < y.row() : x.column() < y.column();
    });
    // What the cells show, as the user selected it.
    QStringList bytes;
    for (const QModelIndex& i : cells)
        bytes << model->cellText(i.row() + 1, i.column() + 1).mid(2);
    const QString text = bytes.join(u' ');
    QApplication::clipboard()->setText(text);
    m_window.setPanel(1, tr("%1 バイトをコピーしました。").arg(cells.size()).toStdString());
    return text;
}

bool GridEditor::paste(const QString& text) {
    if (m_window.isBusy()) return false;
    dropPendingDigit();
    GridCell at = current();
    if (at.row < 1) return false;
    at.col = std::min(at.col, kByteColumns);
    const auto bytes = parseHexBytes(text.toStdString());
    if (!bytes) {
        m_window.setPanel(1,
                          tr("貼り付けできません: 16進数のバイト列ではありません。").toStdString());
        return false;
    }
    DeviceState& state = m_window.state();
    const std::int64_t start = addressOf(at);
    const auto size = static_cast<std::int64_t>(state.DataBuf.size());
    const auto count = static_cast<std::int64_t>(bytes->size());
    if (start < 0 || start + count > size) {
        m_window.setPanel(1, tr("貼り付けできません: %1 バイトはバッファの終わりを越えます "
                                "(%2 から残り %3 バイト)。")
                                 .arg(count)
                                 .arg(hex6(start))
                                 .arg(std::max<std::int64_t>(0, size - start))
                                 .toStdString());
        return false;
    }
    // One undoable step; the cells and the rows' text cells follow as after a panel edit.
    m_window.writeBytes(static_cast<std::size_t>(start), *bytes, tr("貼り付け"));
    m_window.setPanel(1, tr("%1 バイトを貼り付けました。").arg(count).toStdString());
    return true;
}

void GridEditor::pasteClipboard() {
    paste(QApplication::clipboard()->text());
}

void GridEditor::typeDigit(int digit) {
    const GridCell at = current();
    if (at.row < 1 || at.col < 1 || at.col > kByteColumns) return;
    HexGridModel* model = m_window.gridModel();
    // A digit starts a new byte unless one is already waiting in this same cell. Typing 5 shows
    // "0x5_" and leaves the buffer alone.
    if (m_pendingDigit < 0 || !(m_pendingCell == at)) {
        dropPendingDigit();
        m_pendingDigit = digit;
        m_pendingCell = at;
        model->setCellText(at.row, at.col,
                           QStringLiteral("0x%1_").arg(QString::number(digit, 16).toUpper()));
        return;
    }
    // The first digit is the high half: 5 and then A give 5 * 16 + 10 = 90, or 0x5A.
    const int value = m_pendingDigit * 16 + digit;
    // Cleared before the box and the move below run, so that neither treats the finished byte as
    // half typed.
    m_pendingDigit = -1;
    // The Hex box stores the byte and brings every other form up to date.
    QLineEdit* box = m_window.Text_modify_hex();
    const QString text = QStringLiteral("%1").arg(value, 2, 16, QChar(u'0')).toUpper();
    const bool same = box->text() == text;
    box->setText(text);
    // setText signals no change when the text is the same, so the change routine has to be called
    // directly.
    if (same) m_window.Text_modify_hex_Change();
    // The box had the byte already: its change routine did not show it in the cell again.
    model->setCellText(at.row, at.col,
                       HexGridModel::byteText(static_cast<std::uint8_t>(
                           m_window.state().DataBuf[static_cast<std::size_t>(addressOf(at))])));
    // Moving on lets a run of bytes be typed without arrow keys.
    move(GridMove::Right);
}

void GridEditor::dropPendingDigit() {
    if (m_pendingDigit < 0) return;
    m_pendingDigit = -1;
    const std::int64_t a = addressOf(m_pendingCell);
    const auto& buffer = m_window.state().DataBuf;
    // The waiting cell is checked against the buffer's present size before its byte is read to
    // restore the text.
    if (m_pendingCell.row >= 1 && a >= 0 && a < static_cast<std::int64_t>(buffer.size())) {
        m_window.gridModel()->setCellText(
            m_pendingCell.row, m_pendingCell.col,
            HexGridModel::byteText(buffer[static_cast<std::size_t>(a)]));
    }
}

// True means the key is used up and the grid never sees it; false passes it on.
bool GridEditor::gridKey(QKeyEvent* event) {
    // A disabled grid (a chip operation runs) drops its keys after the filters.
    if (m_window.isBusy() || !m_window.MSFGrid1()->isEnabled()) return false;
    // Keys on the numeric pad carry an extra modifier; ignoring it makes them act like the main
    // ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool plain = !(mods & ~(Qt::ShiftModifier | Qt::ControlModifier));
    if (plain) {
        switch (event->key()) {
            case Qt::Key_Left:
                move(GridMove::Left, shift);
                return true;
            case Qt::Key_Right:
                move(GridMove::Right, shift);
                return true;
            case Qt::Key_Up:
                move(GridMove::Up, shift);
                return true;
            case Qt::Key_Down:
                move(GridMove::Down, shift);
                return true;
            case Qt::Key_PageUp:
                move(GridMove::PageUp, shift);
                return true;
            case Qt::Key_PageDown:
                move(GridMove::PageDown, shift);
                return true;
            case Qt::Key_Home:
                move(ctrl ? GridMove::First : GridMove::Home, shift);
                return true;
            case Qt::Key_End:
                move(ctrl ? GridMove::Last : GridMove::End, shift);
                return true;
            case Qt::Key_Escape:
                // Escape is taken only to cancel a first digit; otherwise it keeps its usual
                // effect.
                if (m_pendingDigit < 0) return false;
                dropPendingDigit();
                return true;
            default:
                break;
        }
    }
    // Shift is not in this list, so capital A to F still count as digits, while shortcuts such as
    // Ctrl+C pass through.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const int digit = hexDigit(event->text());
    if (digit >= 0) {
        typeDigit(digit);
        return true;
    }
    // Other characters would start the view's search by cell text, which moves the cell to
    // wherever a row's text begins with that letter.
    const QString text = event->text();
    return !text.isEmpty() && text[0].isPrint();
}

bool GridEditor::hexBoxKey(QKeyEvent* event) {
    if (m_window.isBusy() || !m_window.Text_modify_hex()->isEnabled()) return false;
    // Any modifier, Shift included, leaves the key to the box. Left, Right, Home and End are not
    // handled below either, so they still move the text cursor.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    GridMove how;
    switch (event->key()) {
        case Qt::Key_Up:
            how = GridMove::Up;
            break;
        case Qt::Key_Down:
            how = GridMove::Down;
            break;
        case Qt::Key_PageUp:
            how = GridMove::PageUp;
            break;
        case Qt::Key_PageDown:
            how = GridMove::PageDown;
            break;
        default:
            return false;
    }
    if (m_window.gridRow() < 1) return false;
    dropPendingDigit();
    // move is not used here because the click routine that follows takes care of the panel.
    setCurrent(moveCell(current(), how, rows(), pageRows()), false);
    // As a click does: the box keeps the focus with its digits selected for the next value.
    m_window.MSFGrid1_Click();
    return true;
}

bool GridEditor::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        qobject_cast<QLineEdit*>(watched) && isHistoryKey(static_cast<QKeyEvent*>(event))) {
        // Not taken by the box (its own undo would be an edit of the byte): the window's Undo
        // and Redo entries get the keys, and when they are disabled the keys do nothing.
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_window.MSFGrid1()) return gridKey(key);
        if (watched == m_window.Text_modify_hex()) return hexBoxKey(key);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zanto
