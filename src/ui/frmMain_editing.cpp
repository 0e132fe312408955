// The main window's keyboard editing, Edit and Device menus, shortcuts, recent files, file drops
// and the question before a modified buffer is thrown away.
#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include "buffer/DeviceState.h"
#include "frmMain.h"
#include "frmMain_editing.h"
#include "ui/GridEditor.h"
#include "ui/RecentFiles.h"

namespace zanto {

namespace {

// The one local image file (.hex, .bin or an S-record name) a drag carries, else empty.
QString droppedImage(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
    const QString path = urls.first().toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("hex") || suffix == QLatin1String("bin") ||
        FormatForPath(path.toStdString()) == ImageFormat::Srec)
        return path;
    return {};
}

}  // namespace

void frmMain::EditingDeleter::operator()(Editing* e) const {
    delete e;
}

void frmMain::createEditing() {
    m_editing.reset(new Editing(m_settings));
    Editing& e = *m_editing;
    e.unsaved.setOnChange([this] { updateCaption(); });

    // A range of cells can be selected for copying; the current cell stays the edited one.
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    e.grid = new GridEditor(*this);

    m_mnuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_mnuFileSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    // File: the recent files between the save entry and Exit.
    QMenu* file = menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
    e.recentMenu = new QMenu(tr("最近使ったファイル(&R)"), this);
    e.recentMenu->setObjectName(QStringLiteral("mnuRecentFiles"));
    if (file) {
        file->insertMenu(m_mnuFileExit, e.recentMenu);
        file->insertSeparator(m_mnuFileExit);
    }
    connect(e.recentMenu, &QMenu::aboutToShow, this, [this] { refreshRecentMenu(); });
    refreshRecentMenu();

    QMenu* tools = menuBar()->findChild<QMenu*>(QStringLiteral("mnuTools"));
    QAction* before = tools ? tools->menuAction() : nullptr;
    auto addEntry = [this](QMenu* menu, const char* name, const QString& caption,
                           const QKeySequence& keys, auto slot) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    // Edit: the clipboard keys belong to the grid, so that the boxes of the data-modify panel
    // keep their own.
    QMenu* edit = new QMenu(tr("編集(&E)"), this);
    edit->setObjectName(QStringLiteral("mnuEdit"));
    menuBar()->insertMenu(before, edit);
    e.copy = addEntry(edit, "mnuEditCopy", tr("コピー(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C),
                      [this] { m_editing->grid->copy(); });
    e.paste = addEntry(edit, "mnuEditPaste", tr("貼り付け(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V),
                       [this] { m_editing->grid->pasteClipboard(); });
    for (QAction* a : {e.copy, e.paste}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        m_grid->addAction(a);
    }
    edit->addSeparator();
    e.goTo =
        addEntry(edit, "mnuEditGoTo", tr("アドレスへ移動(&G)..."),
                 QKeySequence(Qt::CTRL | Qt::Key_G), [this] { m_editing->grid->goToAddress(); });
    createFindAndCompare(edit);
    connect(edit, &QMenu::aboutToShow, this, [this] { syncEditingActions(); });

    // Chip: the block commands with their keys at the top, run as their buttons are, then the
    // chip menu's own commands with F7 on Verify.
    QMenu* chip = menuBar()->findChild<QMenu*>(QStringLiteral("mnuChip"));
    if (!chip) {
        chip = new QMenu(tr("チップ(&C)"), this);
        chip->setObjectName(QStringLiteral("mnuChip"));
        menuBar()->insertMenu(before, chip);
    }
    QAction* first = chip->actions().value(0);
    auto insertEntry = [&](const char* name, const QString& caption, const QKeySequence& keys,
                           auto slot) {
        auto* action = new QAction(caption, chip);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        chip->insertAction(first, action);
        return action;
    };
    e.blockRead =
        insertEntry("mnuBlockRead", tr("Block Read(&R)"), QKeySequence(Qt::Key_F5), [this] {
            if (m_cmdReadAll->isEnabled()) Cmd_READ_all_Click();
        });
    e.blockWrite =
        insertEntry("mnuBlockWrite", tr("Block Write(&W)"), QKeySequence(Qt::Key_F6), [this] {
            if (m_cmdWriteAll->isEnabled()) Cmd_WRITE_all_Click();
        });
    if (first) chip->insertSeparator(first);
    if (auto* verify = chip->findChild<QAction*>(QStringLiteral("actVerify"))) {
        verify->setShortcut(QKeySequence(Qt::Key_F7));
    }
    connect(chip, &QMenu::aboutToShow, this, [this] { syncEditingActions(); });
    m_cmdReadAll->setToolTip(tr("Block Read (F5)"));
    m_cmdWriteAll->setToolTip(tr("Block Write (F6)"));

    // A file dropped on the window opens as Open does; the panel's boxes take no drops, so the
    // file's name never lands in one of them.
    setAcceptDrops(true);
    for (QLineEdit* box : {m_textHex, m_textDec, m_textAsc})
        box->setAcceptDrops(false);
}

void frmMain::syncEditingActions() {
    if (!m_editing) return;
    Editing& e = *m_editing;
    e.blockRead->setEnabled(m_cmdReadAll->isEnabled());
    e.blockWrite->setEnabled(m_cmdWriteAll->isEnabled());
    const bool idle = !m_busy && m_hasDevice;
    e.goTo->setEnabled(idle);
    e.paste->setEnabled(idle);
    for (QAction* a : {e.find, e.findNext, e.findPrevious, e.fill, e.compare})
        a->setEnabled(idle);
    syncHistoryActions();
    // Like Open: a load must not replace the buffer under a running transfer.
    e.recentMenu->setEnabled(idle);
}

GridEditor* frmMain::gridEditor() const {
    return m_editing->grid;
}

RecentFiles& frmMain::recentFiles() {
    return m_editing->recent;
}

QMenu* frmMain::recentFilesMenu() const {
    return m_editing->recentMenu;
}

void frmMain::refreshRecentMenu() {
    FillRecentFilesMenu(m_editing->recentMenu, m_editing->recent.files(),
                        [this](const QString& path) { openRecentFile(path); });
}

void frmMain::rememberRecentFile(const QString& path) {
    m_editing->recent.add(path);
    refreshRecentMenu();
}

void frmMain::openRecentFile(const QString& path) {
    if (m_busy || !m_hasDevice) return;
    if (!QFileInfo(path).isFile()) {
        m_editing->recent.remove(path);
        refreshRecentMenu();
        setPanel(1,
                 tr("ファイルが見つからないため、履歴から外しました: %1").arg(path).toStdString());
        return;
    }
    openImageFile(path);
}

void frmMain::showCheckSum() {
    m_lblCheckSum->setText(QString::fromStdString(m_state.CheckSumText()));
}

// --- Unsaved changes

void frmMain::bufferEdited() {
    setModified(true);
    bufferChanged();
}

bool frmMain::isModified() const {
    return m_editing && m_editing->unsaved.modified();
}

void frmMain::setModified(bool modified) {
    if (!m_editing) return;
    // Saved, written or read: undo and redo find this state clean again.
    if (!modified) m_editing->history.markClean();
    m_editing->unsaved.setModified(modified);
}

bool frmMain::confirmDiscard(const QString& question) {
    if (!isModified()) return true;
    return m_editing->unsaved.confirm(this, windowTitle(), question,
                                      [this] { return saveBufferAs(); });
}

bool frmMain::confirmDiscardOnClose() {
    if (m_editing && !m_editing->askOnClose) return true;
    return confirmDiscard(tr("終了する前に、変更を保存しますか？"));
}

void frmMain::closeWithoutUnsavedQuestion() {
    if (m_editing) m_editing->askOnClose = false;
}

void frmMain::updateCaption() {
    const std::string suffix = m_editing ? m_editing->captionSuffix : std::string();
    setWindowTitle(QString::fromStdString(m_appTitle + suffix) +
                   (isModified() ? QStringLiteral("*") : QString()));
}

// --- Drops

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_busy && m_hasDevice && !droppedImage(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void frmMain::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_busy && m_hasDevice && !droppedImage(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void frmMain::dropEvent(QDropEvent* event) {
    const QString path = droppedImage(event->mimeData());
    if (path.isEmpty() || m_busy || !m_hasDevice) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drag source waits until the drop returns; the load and its questions come after.
    QTimer::singleShot(0, this, [this, path] {
        if (m_busy || !m_hasDevice) return;
        openImageFile(path);
    });
}

}  // namespace zanto
