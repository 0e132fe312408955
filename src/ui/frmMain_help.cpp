// The main window's help menu: the manual's contents and the version window.
#include <QMessageBox>

#include "WindowPlacement.h"
#include "app/Files.h"
#include "frmAbout.h"
#include "frmMainCommands.h"

namespace zanto {

namespace {

const char* const kNoHelp = QT_TRANSLATE_NOOP(
    "zanto::frmMain",
    "ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。");

}  // namespace

void frmMain::mnuHelpContents_Click() {
    const QString path = HelpFilePath(m_settings, QString::fromStdString(m_appPath));
    if (path.isEmpty()) {
        QMessageBox::information(this, windowTitle(), tr(kNoHelp));
        return;
    }
    const bool first = !m_commands->help;
    if (first) m_commands->help = new HelpWindow(this);
    QString error;
    if (!m_commands->help->showContents(path, error)) {
        QMessageBox box(QMessageBox::NoIcon, QString(), error, QMessageBox::Ok, this);
        box.exec();
        return;
    }
    if (first) {
        // Over the main window, wholly on its screen (smaller where the screen is small).
        HelpWindow* help = m_commands->help;
        const QRect area = AvailableArea(this);
        const QSize frame = frameGeometry().size() - geometry().size();
        QRect wanted(QPoint(), help->size() + frame);
        wanted.moveCenter(frameGeometry().center());
        const QRect placed = FitInside(wanted, area);
        help->resize(placed.size() - frame);
        help->move(placed.topLeft());
    }
    m_commands->help->show();
    // A window manager may frame and place it otherwise than asked.
    if (first) KeepOnScreen(m_commands->help);
    m_commands->help->raise();
    m_commands->help->activateWindow();
}

void frmMain::mnuHelpAbout_Click() {
    if (!m_about) return;
    // Over the main window, which it was not created as a child of.
    m_about->adjustSize();
    m_about->move(frameGeometry().center() - m_about->rect().center());
    m_about->exec();
}

}  // namespace zanto
