// Undo and redo of every change of the buffer: the window's edits record their steps here, and
// the unsaved mark follows the history back to the step that was saved, written or read.
#include <QAction>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

#include "buffer/CharRules.h"
#include "buffer/DeviceState.h"
#include "buffer/EditHistory.h"
#include "buffer/GridColumns.h"
#include "frmMain.h"
#include "frmMain_editing.h"
#include "ui/HexGridModel.h"

namespace zanto {

namespace {

// Past this many bytes a rebuild of the whole grid is quicker than cell by cell.
constexpr std::size_t kCellRefreshLimit = 4096;

}  // namespace

// Needs m_editing to be set. The recording methods below test it themselves and do nothing without
// it.
EditHistory& frmMain::history() {
    return m_editing->history;
}

// Call it after the change: the new bytes are read from DataBuf, and only the old ones are passed
// in. The mergeKey goes on to the history; byteEdited gives 1 for typing, whose keystrokes form
// one step, and 0 for a bit box.
void frmMain::recordEdit(std::size_t address, std::span<const std::uint8_t> before,
                         const QString& label, int mergeKey) {
    // Testing the address first keeps the unsigned subtraction from wrapping. With 16 bytes in the
    // buffer, 3 bytes at address 14 are refused, because only 2 are left.
    if (!m_editing || address > m_state.DataBuf.size() ||
        m_state.DataBuf.size() - address < before.size())
        return;
    const std::span<const std::uint8_t> after(m_state.DataBuf.data() + address, before.size());
    m_editing->history.recordBytes(address, before, after, label.toStdString(), mergeKey);
    syncModified();
    syncHistoryActions();
}

// For changes of the whole buffer: before is the complete old image, and DataBuf must already hold
// the new one.
void frmMain::recordReplace(const std::vector<std::uint8_t>& before, const QString& label) {
    if (!m_editing) return;
    m_editing->history.recordImages(before, m_state.DataBuf, label.toStdString());
    syncModified();
    syncHistoryActions();
}

// The history is cleared first, as both sync calls read their state from it.
void frmMain::endHistory() {
    if (!m_editing) return;
    m_editing->history.clear();
    syncModified();
    syncHistoryActions();
}

// The unsaved mark is derived from the history's position, so undoing back to the clean step takes
// the mark off again.
void frmMain::syncModified() {
    if (m_editing) m_editing->unsaved.setModified(!m_editing->history.isClean());
}

void frmMain::syncHistoryActions() {
    // Edits can be recorded before the menu entries exist. The test of undo stands for redo as
    // well, so the two must be created together.
    if (!m_editing || !m_editing->undo) return;
    Editing& e = *m_editing;
    // The same conditions guard the two click handlers, so a step cannot change DataBuf during a
    // transfer or without a device.
    const bool idle = !m_busy && m_hasDevice;
    e.undo->setEnabled(idle && e.history.canUndo());
    e.redo->setEnabled(idle && e.history.canRedo());
    const QString undoLabel = QString::fromStdString(e.history.undoLabel());
    const QString redoLabel = QString::fromStdString(e.history.redoLabel());
    e.undo->setText(undoLabel.isEmpty() ? tr("元に戻す(&U)")
                                        : tr("元に戻す(&U): %1").arg(undoLabel));
    e.redo->setText(redoLabel.isEmpty() ? tr("やり直し(&R)")
                                        : tr("やり直し(&R): %1").arg(redoLabel));
}

// Returns false, with nothing changed, when bytes is empty or does not fit at the address. True
// means that the buffer now holds these bytes, even if it held them before.
bool frmMain::writeBytes(std::size_t address, std::span<const std::uint8_t> bytes,
                         const QString& label) {
    auto& buf = m_state.DataBuf;
    if (bytes.empty() || address > buf.size() || buf.size() - address < bytes.size()) return false;
    const std::vector<std::uint8_t> before(
        buf.begin() + static_cast<std::ptrdiff_t>(address),
        buf.begin() + static_cast<std::ptrdiff_t>(address + bytes.size()));
    // Equal content is a success but records no step, so undo never has a step from here that
    // changes nothing.
    if (std::equal(bytes.begin(), bytes.end(), before.begin())) return true;
    std::copy(bytes.begin(), bytes.end(), buf.begin() + static_cast<std::ptrdiff_t>(address));
    // Must follow the copy, because recordEdit takes the new bytes from DataBuf.
    recordEdit(address, before, label);
    bufferEdited();
    refreshBytes(address, address + bytes.size() - 1);
    return true;
}

// Both ends are included, and last is cut to the end of the buffer. A range starting past the end
// is ignored.
void frmMain::refreshBytes(std::size_t first, std::size_t last) {
    const auto& buf = m_state.DataBuf;
    if (buf.empty() || first >= buf.size()) return;
    last = std::min(last, buf.size() - 1);
    // Addresses 0 to 4095 are still done cell by cell; 0 to 4096 rebuilds the grid. GridFill also
    // makes the first cell current, so the caller's cell is lost on this path.
    if (last - first + 1 > kCellRefreshLimit) {
        GridFill();
    } else {
        for (std::size_t a = first; a <= last; ++a) {
            const GridCell cell = AddressCell(a);
            m_model->setCellText(cell.row, cell.col, HexGridModel::byteText(buf[a]));
        }
        // The rows' text cells by the rule of an edit in the data-modify panel.
        for (std::size_t row = first / kByteColumns; row <= last / kByteColumns; ++row) {
            // A row's text is made from all its bytes, even if just one changed, so this relies on
            // DataBuf holding whole rows.
            const std::span<const std::uint8_t> line(buf.data() + row * kByteColumns, kByteColumns);
            m_model->setCellText(static_cast<int>(row) + 1, kTextColumn,
                                 QString::fromStdString(rowText(CharRule::Edit, line)));
        }
    }
    showCheckSum();
    showCellInPanel();
}

void frmMain::selectAddresses(std::size_t first, std::size_t last) {
    const auto& buf = m_state.DataBuf;
    if (buf.empty() || first >= buf.size()) return;
    // A last below first is raised to first, which selects a single byte. The check above ensures
    // that first is not past the upper limit.
    last = std::clamp(last, first, buf.size() - 1);
    const GridCell at = AddressCell(first);
    // Setting the current cell replaces the selection, so it comes before the range is selected.
    setGridCell(at.row, at.col);
    QItemSelection range;
    for (std::size_t row = first / kByteColumns; row <= last / kByteColumns; ++row) {
        // Only the first and last rows can be partial. With rows of 16 bytes, addresses 5 to 34
        // give columns 5 to 15, then 0 to 15, then 0 to 2; the text column stays out.
        const int from = row == first / kByteColumns ? static_cast<int>(first % kByteColumns) : 0;
        const int to =
            row == last / kByteColumns ? static_cast<int>(last % kByteColumns) : kByteColumns - 1;
        range.select(m_model->index(static_cast<int>(row), from),
                     m_model->index(static_cast<int>(row), to));
    }
    // The view's single selection mode limits the user's input, not a call on the selection model,
    // so several cells can be selected here.
    m_grid->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    m_grid->scrollTo(m_model->index(at.row - 1, at.col - 1));
    showCellInPanel();
}

// Shared ending of undo and redo, called when DataBuf already holds the result. Without a span no
// cell is redrawn; only the mark and the menu entries are brought up to date.
void frmMain::historyApplied(std::optional<std::pair<std::size_t, std::size_t>> span,
                             const QString& done, const std::string& label) {
    if (!span) {
        syncModified();
        syncHistoryActions();
        return;
    }
    bufferChanged();
    refreshBytes(span->first, span->second);
    // The first byte the step changed becomes the current cell, so the change is in sight.
    const GridCell at = AddressCell(span->first);
    // Comes after refreshBytes, whose rebuild of a long range would move the current cell back to
    // the first one.
    setGridCell(at.row, at.col);
    m_grid->scrollTo(m_model->index(at.row - 1, at.col - 1));
    showCellInPanel();
    syncModified();
    syncHistoryActions();
    setPanel(1, done.arg(QString::fromStdString(label)).toStdString());
}

void frmMain::mnuEditUndo_Click() {
    if (m_busy || !m_hasDevice || !m_editing) return;
    // The label is read before the step is undone, since afterwards undoLabel would name the step
    // before it.
    const std::string label = m_editing->history.undoLabel();
    const auto span = m_editing->history.undo(m_state.DataBuf);
    historyApplied(span ? std::optional(std::pair(span->first, span->last)) : std::nullopt,
                   tr("元に戻しました: %1"), label);
}

void frmMain::mnuEditRedo_Click() {
    if (m_busy || !m_hasDevice || !m_editing) return;
    // Read before redo for the same reason: the call moves on to the next step.
    const std::string label = m_editing->history.redoLabel();
    const auto span = m_editing->history.redo(m_state.DataBuf);
    historyApplied(span ? std::optional(std::pair(span->first, span->last)) : std::nullopt,
                   tr("やり直しました: %1"), label);
}

}  // namespace zanto
