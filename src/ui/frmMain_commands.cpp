// The main window's chip commands, buffer clear and COM port window, and the set of objects
// they run on.
#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <string>

#include "AppInfo.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "frmMainCommands.h"
#include "i18n/Language.h"
#include "serial/ComPortPath.h"
#include "ui/frmCom.h"

namespace zanto {

namespace {

const char* const kBufferCleared = "ＰＣのバッファをクリアしました。";

}  // namespace

frmMain::Commands::Commands(frmMain& window, SettingsStore& settings, DeviceState& state,
                            SerialLine line)
    : clockOwner(std::move(line.clock)),
      portOwner(std::move(line.port)),
      clock(*clockOwner),
      port(*portOwner),
      link(port, clock, window),
      i2c(link, state, window, settings),
      microwire(link, state, window, settings),
      chip(link, state, window, &i2c, &microwire) {
    // The window speaks Japanese; the toolkit's own dialogs (file dialogs, message box
    // buttons) should as well, whatever the locale. Without the translation they stay English.
    // In English they stay English.
    if (i18n::Current() == i18n::Language::Japanese &&
        qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
}

void frmMain::CommandsDeleter::operator()(Commands* c) const {
    delete c;
}

void frmMain::createCommands(const SerialLineFactory& line) {
    m_commands.reset(new Commands(*this, m_settings, m_state, line(m_settings)));
    applyTransferSettings();
}

// --- Chip commands. The buttons are disabled while one runs; the checks below also keep a
// queued click or a menu shortcut from starting a second transfer inside the first.

void frmMain::Cmd_READ_all_Click() {
    if (m_busy || !m_hasDevice) return;
    if (!confirmDiscard(tr("読み出す前に、変更を保存しますか？"))) return;
    const std::vector<std::uint8_t> before = m_state.DataBuf;
    m_commands->chip.blockRead();
    recordReplace(before, tr("Block Read"));
    bufferChanged();
    // The buffer now holds the chip's contents.
    if (m_commands->link.ErrFlag == 0 && !m_commands->chip.cancelled()) setModified(false);
}

void frmMain::Cmd_READ_single_Click() {
    if (m_busy || !m_hasDevice) return;
    const int address = currentAddress();
    const std::uint8_t before[] = {address >= 0 ? m_state.DataBuf[static_cast<std::size_t>(address)]
                                                : std::uint8_t{0}};
    m_commands->chip.byteRead();
    if (m_commands->link.ErrFlag != 0) return;
    if (address >= 0) recordEdit(static_cast<std::size_t>(address), before, tr("Byte Read"));
    bufferChanged();
    // The byte read changed the buffer: its row's text and the sum follow, as after an edit.
    rebuildAsciiCell();
    m_lblCheckSum->setText(QString::fromStdString(m_state.CheckSumText()));
}

void frmMain::Cmd_WRITE_all_Click() {
    if (m_busy || !m_hasDevice) return;
    m_commands->chip.blockWrite();
    const bool verified = m_commands->chip.verifyAfterWrite();
    showVerifyResult(verified, verified);
    // Only a write of the whole buffer puts all of it on the chip.
    const bool whole = m_state.AccessSize >= m_state.MemSize;
    if (m_commands->link.ErrFlag == 0 && !m_commands->chip.cancelled() &&
        m_state.VerifyMismatches.empty() && whole) {
        setModified(false);
    }
}

void frmMain::Cmd_WRITE_single_Click() {
    if (m_busy || !m_hasDevice) return;
    m_commands->chip.byteWrite();
}

void frmMain::mnuBufferClear_Click() {
    // A transfer writes into the buffer while it runs; it must not be replaced under it.
    if (m_busy) return;
    if (!confirmDiscard(tr("バッファをクリアする前に、変更を保存しますか？"))) return;
    const std::vector<std::uint8_t> before = m_state.DataBuf;
    GridReset();
    // One step that undo takes back; blank, the buffer holds nothing to lose.
    recordReplace(before, tr("バッファのクリア"));
    setModified(false);
    setPanel(1, kBufferCleared);
}

// --- COM port window

void frmMain::Cmd_Port_Click() {
    mnuToolsOptions_Click();
}

void frmMain::mnuToolsOptions_Click() {
    if (m_busy) return;
    SettingsStore& settings = m_settings;
    frmCom com(m_commands->port, settings, AppInfo::title(), this,
               [&settings](int n) { return resolveComPort(n, settings); });
    com.Form_Load();
    com.exec();
}

std::string frmMain::portListText(int index) const {
    return index >= 0 && index < 20 ? std::to_string(index + 1) : std::string();
}

}  // namespace zanto
