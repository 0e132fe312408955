// The main window's life: creation, window load and unload, position, caption, busy state and
// the event filter its areas share. The areas live in frmMain_<area>.cpp.
#include "frmMain.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "GridLook.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "frmAbout.h"
#include "frmMainShared.h"

namespace zanto {

using namespace mainwindow;

frmMain::frmMain(DeviceState& state, SettingsStore& settings, QWidget* parent)
    : frmMain(state, settings, {}, parent) {}

frmMain::frmMain(DeviceState& state, SettingsStore& settings, SerialLineFactory line,
                 QWidget* parent)
    : QMainWindow(parent), m_state(state), m_settings(settings) {
    setObjectName(QStringLiteral("frmMain"));
    buildWindow();
    buildMenus();
    createCommands(line ? line : SerialLineFactory(RealSerialLine));
    Form_Load();
    updateCommandEnabling();
}

frmMain::~frmMain() {
    // The grid goes before the style it is drawn with.
    delete takeCentralWidget();
}

namespace {

// A stored position can be any single-precision number; keep it inside what a pixel int holds.
int twipsAt(double twips, int dpi) {
    return qRound(std::clamp(twips * dpi / 1440.0, -1e7, 1e7));
}

}  // namespace

int frmMain::twipsToPixelsX(double twips) const {
    return twipsAt(twips, logicalDpiX());
}
int frmMain::twipsToPixelsY(double twips) const {
    return twipsAt(twips, logicalDpiY());
}

// ---------------------------------------------------------------------------------------------
// Window load and unload

void frmMain::Form_Load() {
    const Settings settings(m_settings);
    const QPoint wanted(twipsToPixelsX(settings.mainLeft()), twipsToPixelsY(settings.mainTop()));
    m_framePos = placeOnScreen(wanted, sizeHint());
    move(m_framePos);
    m_placeFrame = true;

    fillSizeList(kSizeListLast);
    // A saved line beyond the list selects the nearest line there is.
    selectSize(std::clamp(static_cast<int>(settings.accessSize()), 0, m_cmbSize->count() - 1));
    m_state.AccessSize = m_cmbSize->currentIndex() + 4;
}

QPoint frmMain::placeOnScreen(QPoint wanted, QSize size) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return wanted;
    // The window fits when the start of its title bar lies on a screen; a window dragged partly
    // past an edge keeps its place.
    const QRect grip(wanted, QSize(std::min(size.width(), 200), 30));
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().intersects(grip)) return wanted;
    }
    QPoint best = wanted;
    qint64 bestDistance = -1;
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        const int maxX = std::max(area.left(), area.right() + 1 - size.width());
        const int maxY = std::max(area.top(), area.bottom() + 1 - size.height());
        const QPoint p(std::clamp(wanted.x(), area.left(), maxX),
                       std::clamp(wanted.y(), area.top(), maxY));
        const qint64 dx = p.x() - wanted.x();
        const qint64 dy = p.y() - wanted.y();
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = p;
        }
    }
    return best;
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_placeFrame) return;
    m_placeFrame = false;
    QTimer::singleShot(0, this, [this] { placeFrame(100); });
}

void frmMain::placeFrame(int triesLeft) {
    // The position is saved as the frame's. Before the first show no frame is known, so a
    // decorating window manager puts its frame around the inside area placed there: each run
    // would start one title bar higher. Once the frame is known it goes where it was saved.
    if (!isVisible() || isMinimized()) return;
    if (frameGeometry().topLeft() == geometry().topLeft()) {
        if (triesLeft > 0) {
            QTimer::singleShot(10, this, [this, triesLeft] { placeFrame(triesLeft - 1); });
        }
        return;
    }
    if (pos() != m_framePos) move(m_framePos);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // During a transfer the user is asked first; the close comes once it has stopped.
    if (!closeDuringTransfer(true)) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

void frmMain::Form_Unload() {
    if (!isMinimized()) {
        const QPoint p = pos();
        const float left = static_cast<float>(p.x() * 1440.0 / logicalDpiX());
        const float top = static_cast<float>(p.y() * 1440.0 / logicalDpiY());
        Settings settings(m_settings);
        settings.setMainLeft(left);
        settings.setMainTop(top);
    }
    // Nothing else is saved. A running transfer has been stopped before (closeEvent), or is
    // given up after its grace time.
    emit unloaded();
    if (m_exitAction) m_exitAction();
}

void frmMain::mnuFileExit_Click() {
    close();
}

void frmMain::setCaption(const std::string& suffix) {
    setWindowTitle(qs(m_appTitle + suffix));
}

// ---------------------------------------------------------------------------------------------
// Busy state

void frmMain::setBusy(bool busy) {
    m_busy = busy;
    const bool idle = !busy;
    m_grid->setEnabled(idle);
    updateCommandEnabling();
    // While a transfer runs nothing may recreate the buffer or reopen the port under it.
    m_comboDevice->setEnabled(idle);
    m_cmdSaveAs->setEnabled(idle);
    m_cmdPort->setEnabled(idle);
    m_mnuFileSaveAs->setEnabled(idle);
    m_mnuToolsOptions->setEnabled(idle);
    transferBusy(busy);
    if (idle) m_textHex->setFocus();
}

void frmMain::updateCommandEnabling() {
    const bool ready = !m_busy && m_hasDevice;
    m_cmdReadAll->setEnabled(ready);
    m_cmdReadSingle->setEnabled(ready);
    m_cmdWriteAll->setEnabled(ready);
    m_cmdWriteSingle->setEnabled(ready);
    m_frame1->setEnabled(ready);
    m_cmbSize->setEnabled(ready);
    m_cmdOpen->setEnabled(ready);
    m_mnuFileOpen->setEnabled(ready);
    m_mnuBufferClear->setEnabled(ready);
    enableTransferCommands(ready);
}

void frmMain::processEvents() {
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------------------------
// Events of the child controls

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_textHex && event->type() == QEvent::KeyPress) {
        return Text_modify_hex_KeyPress(static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::Wheel && (watched == m_comboDevice || watched == m_cmbSize) &&
        !static_cast<QWidget*>(watched)->hasFocus()) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::Paint && qobject_cast<QAbstractButton*>(watched) &&
        watched->parent() == m_grid) {
        paintGridCorner(static_cast<QAbstractButton*>(watched));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace zanto
