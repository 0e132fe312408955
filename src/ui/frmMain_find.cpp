// The Edit menu's find and fill and the File menu's compare: the window's side of FindWindow,
// FillDialog and CompareWindow.
#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <algorithm>

#include "buffer/ByteSearch.h"
#include "buffer/DeviceState.h"
#include "buffer/ImageDiff.h"
#include "frmMain.h"
#include "frmMainCommands.h"
#include "frmMain_editing.h"
#include "transfer/TransferRules.h"
#include "ui/CompareWindow.h"
#include "ui/FindWindow.h"
#include "ui/HexGridModel.h"

namespace zanto {

void frmMain::createFindAndCompare(QMenu* edit) {
    Editing& e = *m_editing;
    auto add = [this](QMenu* menu, QAction* before, const char* name, const QString& caption,
                      const QList<QKeySequence>& keys, auto slot) {
        auto* action = new QAction(caption, menu);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, slot);
        menu->insertAction(before, action);
        return action;
    };
    // Undo and redo at the top of Edit, then the clipboard, then find and fill.
    QAction* top = edit->actions().value(0);
    e.undo = add(edit, top, "mnuEditUndo", tr("元に戻す(&U)"), {QKeySequence(Qt::CTRL | Qt::Key_Z)},
                 [this] { mnuEditUndo_Click(); });
    e.redo =
        add(edit, top, "mnuEditRedo", tr("やり直し(&R)"),
            {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
            [this] { mnuEditRedo_Click(); });
    edit->insertSeparator(top);
    edit->addSeparator();
    e.find = add(edit, nullptr, "mnuEditFind", tr("検索(&F)..."),
                 {QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { mnuEditFind_Click(); });
    e.findNext = add(edit, nullptr, "mnuEditFindNext", tr("次を検索(&N)"),
                     {QKeySequence(Qt::Key_F3)}, [this] { mnuEditFindNext_Click(); });
    e.findPrevious =
        add(edit, nullptr, "mnuEditFindPrevious", tr("前を検索(&V)"),
            {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, [this] { mnuEditFindPrevious_Click(); });
    e.fill = add(edit, nullptr, "mnuEditFill", tr("範囲を埋める(&L)..."),
                 {QKeySequence(Qt::CTRL | Qt::Key_L)}, [this] { mnuEditFill_Click(); });

    // File: Compare after the save entry.
    QMenu* file = menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
    if (!file) return;
    QAction* after = m_mnuFileSaveAs;
    const auto actions = file->actions();
    const auto at = std::find(actions.begin(), actions.end(), after);
    QAction* before = at != actions.end() && at + 1 != actions.end() ? *(at + 1) : nullptr;
    e.compare = add(file, before, "mnuFileCompare", tr("比較(&M)..."), {},
                    [this] { mnuFileCompare_Click(); });
    // F8 works wherever the window has the focus, the compare window's own buttons included.
    e.nextDifference = add(file, before, "mnuCompareNext", tr("次の相違(&D)"),
                           {QKeySequence(Qt::Key_F8)}, [this] { mnuCompareNext_Click(); });
    e.previousDifference =
        add(file, before, "mnuComparePrevious", tr("前の相違(&I)"),
            {QKeySequence(Qt::SHIFT | Qt::Key_F8)}, [this] { mnuComparePrevious_Click(); });
}

FindWindow* frmMain::findWindow() {
    Editing& e = *m_editing;
    if (!e.findWindow) {
        e.findWindow = new FindWindow(this);
        connect(
            e.findWindow, &FindWindow::findRequested, this,
            [this](const SearchPattern& p, bool forward) {
                m_editing->lastSearch = p;
                findPattern(p, forward, true);
                // The result where the user looks, too: found where, gone round, or none.
                m_editing->findWindow->LblFindNote()->setText(QString::fromStdString(panelText(1)));
            });
        // The window's keys work from the find window too.
        for (QAction* a : {e.findNext, e.findPrevious, e.undo, e.redo})
            e.findWindow->addAction(a);
    }
    return e.findWindow;
}

CompareWindow* frmMain::compareWindow() {
    Editing& e = *m_editing;
    if (!e.compareWindow) {
        e.compareWindow = new CompareWindow(*this);
        for (QAction* a : {e.nextDifference, e.previousDifference, e.undo, e.redo})
            e.compareWindow->addAction(a);
    }
    return e.compareWindow;
}

bool frmMain::findPattern(const SearchPattern& pattern, bool forward, bool fromNext) {
    if (m_busy || !m_hasDevice) return false;
    const auto& buf = m_state.DataBuf;
    if (buf.empty()) return false;
    const int here = std::max(0, currentAddress());
    const auto n = static_cast<std::int64_t>(buf.size());
    // On a match already (the last one found), the search goes past it.
    const bool onMatch = fromNext && MatchesAt(buf, static_cast<std::size_t>(here), pattern);
    std::int64_t from = here + (onMatch ? (forward ? 1 : -1) : 0);
    bool wrapped = false;
    if (from >= n || from < 0) {
        from = from < 0 ? n - 1 : 0;
        wrapped = true;
    }
    const auto hit = FindPattern(buf, pattern, static_cast<std::size_t>(from), forward);
    if (!hit) {
        setPanel(1, tr("見つかりませんでした。").toStdString());
        return false;
    }
    wrapped = wrapped || hit->wrapped;
    selectAddresses(hit->address, hit->address + pattern.elements.size() - 1);
    QString text = tr("%1 に見つかりました (%2 バイト)。")
                       .arg(QString::fromStdString(AddressText(hit->address)))
                       .arg(pattern.elements.size());
    if (wrapped)
        text += forward ? tr("末尾まで検索したので、先頭から続けました。")
                        : tr("先頭まで検索したので、末尾から続けました。");
    setPanel(1, text.toStdString());
    return true;
}

void frmMain::mnuEditFind_Click() {
    if (m_busy || !m_hasDevice) return;
    FindWindow* w = findWindow();
    w->show();
    w->raise();
    w->activateWindow();
    w->FindText()->setFocus();
    w->FindText()->selectAll();
}

void frmMain::mnuEditFindNext_Click() {
    if (!m_editing->lastSearch) {
        mnuEditFind_Click();
        return;
    }
    findPattern(*m_editing->lastSearch, true, true);
}

void frmMain::mnuEditFindPrevious_Click() {
    if (!m_editing->lastSearch) {
        mnuEditFind_Click();
        return;
    }
    findPattern(*m_editing->lastSearch, false, true);
}

bool frmMain::fillRange(std::size_t first, std::size_t last,
                        std::span<const std::uint8_t> pattern) {
    if (m_busy || !m_hasDevice || pattern.empty() || first > last || last >= m_state.DataBuf.size())
        return false;
    std::vector<std::uint8_t> bytes(last - first + 1);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = pattern[i % pattern.size()];
    if (!writeBytes(first, bytes, tr("範囲を埋める"))) return false;
    selectAddresses(first, last);
    setPanel(1, tr("%1 〜 %2 の %3 バイトを埋めました。")
                    .arg(QString::fromStdString(AddressText(first)),
                         QString::fromStdString(AddressText(last)))
                    .arg(bytes.size())
                    .toStdString());
    return true;
}

void frmMain::mnuEditFill_Click() {
    if (m_busy || !m_hasDevice || m_state.DataBuf.empty()) return;
    // The selection's byte cells, else the current cell.
    std::size_t first = m_state.DataBuf.size(), last = 0;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedIndexes()) {
        if (i.column() >= HexGridModel::kByteColumns) continue;
        const auto a = static_cast<std::size_t>(i.row()) * HexGridModel::kByteColumns +
                       static_cast<std::size_t>(i.column());
        first = std::min(first, a);
        last = std::max(last, a);
    }
    if (first > last) first = last = static_cast<std::size_t>(std::max(0, currentAddress()));
    FillDialog dialog(this, first, last, m_state.DataBuf.size());
    if (dialog.exec() != QDialog::Accepted) return;
    fillRange(dialog.first(), dialog.last(), dialog.bytes());
}

void frmMain::mnuFileCompare_Click() {
    if (!m_hasDevice) return;
    CompareWindow* w = compareWindow();
    if (!w->isVisible()) {
        w->adjustSize();
        w->move(frameGeometry().topRight() + QPoint(8, 0));
    }
    w->show();
    w->raise();
    w->activateWindow();
    w->bufferChanged();
}

void frmMain::mnuCompareNext_Click() {
    if (m_editing->compareWindow) m_editing->compareWindow->goToDifference(true);
}

void frmMain::mnuComparePrevious_Click() {
    if (m_editing->compareWindow) m_editing->compareWindow->goToDifference(false);
}

bool frmMain::readChipImage(std::vector<std::uint8_t>& image, std::size_t& compared) {
    if (m_busy || !m_hasDevice) return false;
    m_commands->chip.verify();
    // Differences end a verify with ErrFlag set too; a failed read leaves no list.
    const bool read = m_commands->link.ErrFlag == 0 || !m_state.VerifyMismatches.empty();
    if (!read || m_commands->chip.cancelled()) return false;
    // The chip's bytes over the verified range: the buffer's, where the verify found them equal.
    image = m_state.DataBuf;
    for (const auto& m : m_state.VerifyMismatches)
        image[static_cast<std::size_t>(m.address)] = m.chip;
    compared =
        static_cast<std::size_t>(ChooseBlockRange(m_state.MemSize, m_state.AccessSize).last + 1);
    // The compare window lists them; the verify's own result is not wanted twice.
    m_state.clearVerify();
    return true;
}

void frmMain::editingBufferChanged() {
    if (m_editing && m_editing->compareWindow) m_editing->compareWindow->bufferChanged();
}

}  // namespace zanto
