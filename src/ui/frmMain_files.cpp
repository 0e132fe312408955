// The main window's file commands: Open and Save with their dialogs, and the load that Open,
// the recent files and a dropped file share.
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <string>

#include "AppInfo.h"
#include "app/Files.h"
#include "app/Settings.h"
#include "buffer/DeviceState.h"
#include "frmMain.h"
#include "frmMain_editing.h"
#include "hexfile/BinImage.h"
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

// False, with the reason in panel 1, when `path` is no regular file that can be read: a pipe or
// a device is named as such; a missing file keeps the plain text.
bool readableImage(frmMain& window, const QString& path) {
    if (FileExists(path.toStdString())) return true;
    window.setPanel(1, OpenRefusedText(path.toStdString()));
    return false;
}

// The question before Open replaces a modified buffer; false when the user kept it.
bool mayOpen(frmMain& window) {
    if (window.confirmDiscard(frmMain::tr("ファイルを開く前に、変更を保存しますか？"))) return true;
    window.setPanel(1, frmMain::tr("ファイルのロードを中止しました。").toStdString());
    return false;
}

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
    // Asked before the dialog, so that the answer does not come after the file was chosen.
    if (!mayOpen(*this)) return;
    Settings settings(m_settings);
    setPanel(1, kHexPleaseWait);
    ImageFormat format = ImageFormat::Hex;
    const QString path =
        RunHexOpenDialog(this, QString::fromStdString(settings.openDir0()), &format);
    if (path.isEmpty()) {
        setPanel(1, kHexOpenFailed);
        return;
    }
    loadImageFile(path, format);
}

bool frmMain::openImageFile(const QString& path) {
    return openImageFile(path, FormatForPath(path.toStdString()));
}

bool frmMain::openImageFile(const QString& path, ImageFormat format) {
    if (m_busy || !m_hasDevice || !readableImage(*this, path) || !mayOpen(*this)) return false;
    return loadImageFile(path, format);
}

bool frmMain::loadImageFile(const QString& path, ImageFormat format) {
    // The dialog let events run: a transfer may have started meanwhile.
    if (m_busy || !m_hasDevice || !readableImage(*this, path)) return false;
    Settings settings(m_settings);
    settings.setOpenDir0(FolderOf(path).toStdString());

    BusyPointer pointer;
    setPanel(1, kHexLoading);
    const std::vector<std::uint8_t> before = m_state.DataBuf;
    const ImageLoadResult result = LoadImageFile(path.toStdString(), m_state, format);
    if (!result.loaded) {
        // Unreadable after all (it went between the check and the read): the buffer is as it was.
        // A read that failed after the open already names its reason in the message.
        std::string text = result.message;
        if (text == kHexOpenFailed && !result.osError.empty()) text += " (" + result.osError + ")";
        setPanel(1, text);
        return false;
    }
    // The caption names the file the buffer holds, so only once it does.
    setCaption(path.toStdString());
    m_editing->lastFile = path;
    bufferChanged();
    GridFill();
    showCheckSum();
    setPanel(1, result.message);
    // One step that undo takes back. The buffer is what the file holds, so nothing is unsaved
    // (the caption names the file).
    recordReplace(before, tr("ファイルを開く"));
    setModified(false);
    rememberRecentFile(path);
    if (result.bytesBeyond > 0 || result.badLines > 0) {
        // Data was left out or read from broken lines: that must not pass unseen in the panel.
        pointer.restore();
        QMessageBox box(QMessageBox::Warning, AppInfo::title(),
                        i18n::CoreText(QString::fromStdString(result.message)), QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("HexLoadWarning"));
        box.exec();
    }
    return true;
}

void frmMain::mnuFileSaveAs_Click() {
    saveBufferAs();
}

bool frmMain::saveBufferAs() {
    Settings settings(m_settings);
    ImageFormat format = ImageFormat::Hex;
    const QString path = RunHexSaveDialog(this, QString::fromStdString(settings.saveDir()),
                                          m_editing->lastFile, &format);
    if (path.isEmpty()) {
        setPanel(1, kHexSaveCancelled);
        return false;
    }
    if (QFileInfo::exists(path)) {
        QMessageBox ask(QMessageBox::Question,
                        i18n::CoreText(QString::fromUtf8(kHexOverwriteTitle)),
                        i18n::CoreText(QString::fromUtf8(kHexOverwriteText)),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        ask.setDefaultButton(QMessageBox::Ok);
        if (ask.exec() != QMessageBox::Ok) {
            setPanel(1, kHexSaveCancelled);
            return false;
        }
    }
    settings.setSaveDir(FolderOf(path).toStdString());
    m_editing->lastFile = path;

    setPanel(1, kHexSaving);
    BusyPointer pointer;
    const ImageSaveResult result = SaveImageFile(path.toStdString(), m_state, format);
    setPanel(1, result.message);
    if (!result.saved) return false;
    // The caption names the file the buffer is in, so only once it really is.
    setModified(false);
    setCaption(path.toStdString());
    rememberRecentFile(path);
    return true;
}

}  // namespace zanto
