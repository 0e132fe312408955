// The main window's command handlers: chip commands, buffer clear, COM port window, help, files.
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>
#include <QTranslator>
#include <string>

#include "app/Files.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "commands/ChipCommands.h"
#include "frmMain.h"
#include "hexfile/IntelHex.h"
#include "i2c/Access24.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "microwire/Access93.h"
#include "serial/ComPortPath.h"
#include "serial/RealSerialPort.h"
#include "ui/HelpWindow.h"
#include "ui/HexDialogs.h"
#include "ui/frmCom.h"

namespace zanto {

namespace {

const char* const kBufferCleared = "ＰＣのバッファをクリアしました。";
const char* const kNoHelp =
    "ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。";

}  // namespace

// The serial line, the link over it, both chip families and the commands that dispatch to them;
// one set for the life of the window.
struct frmMain::Commands {
    Commands(frmMain& window, SettingsStore& settings, DeviceState& state)
        : port(settings),
          link(port, clock, window),
          i2c(link, state, window, settings),
          microwire(link, state, window, settings),
          chip(link, state, window, &i2c, &microwire) {
        // The window speaks Japanese; the toolkit's own dialogs (file dialogs, message box
        // buttons) should as well, whatever the locale. Without the translation they stay English.
        if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(&qtTexts);
        }
    }

    QTranslator qtTexts;  // removed from the application again when destroyed
    SteadyClock clock;
    RealSerialPort port;
    Link link;
    Access24 i2c;
    Access93 microwire;
    ChipCommands chip;
    QPointer<HelpWindow> help;
};

void frmMain::CommandsDeleter::operator()(Commands* c) const {
    delete c;
}

void frmMain::createCommands() {
    m_commands.reset(new Commands(*this, m_settings, m_state));
}

// --- Chip commands. The buttons are disabled while one runs; the checks below also keep a
// queued click or a menu shortcut from starting a second transfer inside the first.

void frmMain::Cmd_READ_all_Click() {
    if (m_busy || !m_hasDevice) return;
    if (!confirmDiscard(tr("読み出す前に、変更を保存しますか？"))) return;
    m_commands->chip.blockRead();
    // The buffer now holds the chip's contents.
    if (m_commands->link.ErrFlag == 0) setModified(false);
}

void frmMain::Cmd_READ_single_Click() {
    if (m_busy || !m_hasDevice) return;
    m_commands->chip.byteRead();
}

void frmMain::Cmd_WRITE_all_Click() {
    if (m_busy || !m_hasDevice) return;
    m_commands->chip.blockWrite();
    // Only a write of the whole buffer puts all of it on the chip.
    if (m_commands->link.ErrFlag == 0 && m_state.AccessSize >= m_state.MemSize) setModified(false);
}

void frmMain::Cmd_WRITE_single_Click() {
    if (m_busy || !m_hasDevice) return;
    m_commands->chip.byteWrite();
}

void frmMain::mnuBufferClear_Click() {
    // A transfer writes into the buffer while it runs; it must not be replaced under it.
    if (m_busy) return;
    if (!confirmDiscard(tr("バッファをクリアする前に、変更を保存しますか？"))) return;
    GridReset();
    setPanel(1, kBufferCleared);
}

// --- COM port window

void frmMain::Cmd_Port_Click() {
    mnuToolsOptions_Click();
}

void frmMain::mnuToolsOptions_Click() {
    if (m_busy) return;
    SettingsStore& settings = m_settings;
    frmCom com(m_commands->port, settings, QString::fromStdString(m_appTitle), this,
               [&settings](int n) { return resolveComPort(n, settings); });
    com.Form_Load();
    com.exec();
}

// --- Help

void frmMain::mnuHelpContents_Click() {
    const QString path = HelpFilePath(m_settings, QString::fromStdString(m_appPath));
    if (path.isEmpty()) {
        QMessageBox::information(this, windowTitle(), QString::fromUtf8(kNoHelp));
        return;
    }
    if (!m_commands->help) m_commands->help = new HelpWindow(this);
    QString error;
    if (!m_commands->help->showContents(path, error)) {
        QMessageBox box(QMessageBox::NoIcon, QString(), error, QMessageBox::Ok, this);
        box.exec();
        return;
    }
    m_commands->help->show();
    m_commands->help->raise();
    m_commands->help->activateWindow();
}

std::string frmMain::portListText(int index) const {
    return index >= 0 && index < 20 ? std::to_string(index + 1) : std::string();
}

}  // namespace zanto
