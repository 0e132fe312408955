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

// The busy pointer for the length of a file command, restored on every way out.
class BusyPointer {
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { restore(); }
    void restore() {
        if (m_on) QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    bool m_on = true;
};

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
    // What the file dialogs offer next: the file of the last load or save.
    QString lastFile;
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
    m_commands->chip.blockRead();
}

void frmMain::Cmd_READ_single_Click() {
    if (m_busy || !m_hasDevice) return;
    m_commands->chip.byteRead();
}

void frmMain::Cmd_WRITE_all_Click() {
    if (m_busy || !m_hasDevice) return;
    m_commands->chip.blockWrite();
}

void frmMain::Cmd_WRITE_single_Click() {
    if (m_busy || !m_hasDevice) return;
    m_commands->chip.byteWrite();
}

void frmMain::mnuBufferClear_Click() {
    // A transfer writes into the buffer while it runs; it must not be replaced under it.
    if (m_busy) return;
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

// --- Intel HEX files

void frmMain::Cmd_Open_Click() {
    mnuFileOpen_Click();
}

void frmMain::Cmd_SaveAs_Click() {
    mnuFileSaveAs_Click();
}

void frmMain::mnuFileOpen_Click() {
    // The new buffer would replace the one a running transfer writes into.
    if (m_busy || !m_hasDevice) return;
    Settings settings(m_settings);
    setPanel(1, kHexPleaseWait);
    const QString path = RunHexOpenDialog(this, QString::fromStdString(settings.openDir0()));
    if (path.isEmpty() || !FileExists(path.toStdString())) {
        setPanel(1, kHexOpenFailed);
        return;
    }
    settings.setOpenDir0(FolderOf(path).toStdString());
    setCaption(path.toStdString());
    m_commands->lastFile = path;

    BusyPointer pointer;
    setPanel(1, kHexLoading);
    const HexLoadResult result = LoadHexFile(path.toStdString(), m_state);
    if (!result.loaded) {
        // Unreadable after all (it went between the check and the read): the buffer is as it was.
        // A read that failed after the open already names its reason in the message.
        std::string text = result.message;
        if (text == kHexOpenFailed && !result.osError.empty()) text += " (" + result.osError + ")";
        setPanel(1, text);
        return;
    }
    GridFill();
    LblCheckSUM()->setText(QString::fromStdString(m_state.CheckSumText()));
    setPanel(1, result.message);
}

void frmMain::mnuFileSaveAs_Click() {
    Settings settings(m_settings);
    const QString path =
        RunHexSaveDialog(this, QString::fromStdString(settings.saveDir()), m_commands->lastFile);
    if (path.isEmpty()) {
        setPanel(1, kHexSaveCancelled);
        return;
    }
    if (QFileInfo::exists(path)) {
        QMessageBox ask(QMessageBox::Question, QString::fromUtf8(kHexOverwriteTitle),
                        QString::fromUtf8(kHexOverwriteText), QMessageBox::Ok | QMessageBox::Cancel,
                        this);
        ask.setDefaultButton(QMessageBox::Ok);
        if (ask.exec() != QMessageBox::Ok) {
            setPanel(1, kHexSaveCancelled);
            return;
        }
    }
    settings.setSaveDir(FolderOf(path).toStdString());
    m_commands->lastFile = path;

    setPanel(1, kHexSaving);
    BusyPointer pointer;
    const HexSaveResult result = SaveHexFile(path.toStdString(), m_state);
    // The caption names the file the buffer is in, so only once it really is.
    if (result.saved) setCaption(path.toStdString());
    setPanel(1, result.message);
}

std::string frmMain::portListText(int index) const {
    return index >= 0 && index < 20 ? std::to_string(index + 1) : std::string();
}

}  // namespace zanto
