// The main window's chip commands, buffer clear and COM port window, and the set of objects
// they run on.
#include <QCoreApplication>
#include <QLabel>
#include <memory>
#include <string>
#include <vector>

#include "AppInfo.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "frmMainCommands.h"
#include "i18n/Language.h"
#include "serial/ComPortPath.h"
#include "transfer/TransferRules.h"
#include "ui/frmCom.h"

namespace zanto {

namespace {

const char* const kBufferCleared = "ＰＣのバッファをクリアしました。";

// A machine without USB buses to look at.
class NoUsb final : public UsbBus {
public:
    std::vector<UsbDeviceId> devices() override { return {}; }
    std::unique_ptr<UsbDevice> open(const UsbDeviceId&, int, UsbResult& result,
                                    std::string& text) override {
        result = UsbResult::NotFound;
        text.clear();
        return nullptr;
    }
};

}  // namespace

void frmMain::Commands::chooseProgrammer(SettingsStore& settings) {
    const std::string name = settings.read(ch341a::kSettingsSection, ch341a::kPortKey, "");
    if (!name.empty() && IsCh341aPort(name)) {
        adapter.setPortName(name);
        chip.setAccess(&adapterI2c, &adapterMicrowire);
        probe = &adapterProbe;
    } else {
        chip.setAccess(&i2c, &microwire);
        probe = &boardProbe;
    }
}

frmMain::Commands::Commands(frmMain& window, SettingsStore& settings, DeviceState& state,
                            SerialLine line)
    : clockOwner(std::move(line.clock)),
      portOwner(std::move(line.port)),
      clock(*clockOwner),
      port(*portOwner),
      link(port, clock, window),
      i2c(link, state, window, settings),
      microwire(link, state, window, settings),
      usbOwner(line.usb ? std::move(line.usb) : std::make_unique<NoUsb>()),
      adapter(*usbOwner, link),
      adapterI2c(adapter, state, window, settings),
      adapterMicrowire(adapter, state, window, settings),
      chip(link, state, window, &i2c, &microwire),
      boardProbe(link, window, settings),
      adapterProbe(adapter, settings) {
    chooseProgrammer(settings);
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
    showSizeNote();
    recordReplace(before, tr("Block Read"));
    bufferChanged();
    // The buffer now holds the chip's contents.
    if (m_commands->link.ErrFlag == 0 && !m_commands->chip.cancelled()) setModified(false);
}

void frmMain::Cmd_READ_single_Click() {
    if (m_busy || !m_hasDevice) return;
    // The byte the read stores to: the text column stands for the row's last byte.
    const int address =
        CellAddress(gridRow(), gridCol(), m_state.DataBuf.size()).value_or(std::int32_t{-1});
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
    showVerifyResult(m_commands->chip.verifyAfterWrite());
    showWriteProtected();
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
    com.setAdapters(FindCh341aPorts(*m_commands->usbOwner));
    const int before = Settings(settings).comNo();
    com.Form_Load();
    com.exec();
    m_commands->chooseProgrammer(settings);
    // What panel 2 said belonged to the port before; the new one has not been checked yet.
    const int after = Settings(settings).comNo();
    if (after != before) setPanel(2, "COM" + std::to_string(after + 1));
}

std::string frmMain::portListText(int index) const {
    return index >= 0 && index < 20 ? std::to_string(index + 1) : std::string();
}

}  // namespace zanto
