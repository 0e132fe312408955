// The main window's Intel HEX file commands: load into DataBuf and save it.
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <string>

#include "AppInfo.h"
#include "app/Files.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "frmMainCommands.h"
#include "hexfile/IntelHex.h"
#include "i18n/Language.h"
#include "ui/HexDialogs.h"

namespace zanto {

namespace {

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
        // A pipe or a device is named as such; a missing file keeps the plain text.
        setPanel(1, OpenRefusedText(path.toStdString()));
        return;
    }
    settings.setOpenDir0(FolderOf(path).toStdString());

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
    // The caption names the file the buffer holds, so only once it does.
    setCaption(path.toStdString());
    m_commands->lastFile = path;
    bufferChanged();
    GridFill();
    LblCheckSUM()->setText(QString::fromStdString(m_state.CheckSumText()));
    setPanel(1, result.message);
    if (result.bytesBeyond > 0 || result.badLines > 0) {
        // Data was left out or read from broken lines: that must not pass unseen in the panel.
        pointer.restore();
        QMessageBox box(QMessageBox::Warning, AppInfo::title(),
                        i18n::CoreText(QString::fromStdString(result.message)), QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("HexLoadWarning"));
        box.exec();
    }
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
        QMessageBox ask(QMessageBox::Question,
                        i18n::CoreText(QString::fromUtf8(kHexOverwriteTitle)),
                        i18n::CoreText(QString::fromUtf8(kHexOverwriteText)),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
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

}  // namespace zanto
