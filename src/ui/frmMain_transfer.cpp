// The main window's transfer controls: Verify, erase and blank check, write-then-verify, the
// transfer's bar with its times, Cancel, and a close or SIGTERM while a transfer runs.
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "ButtonIcons.h"
#include "HexGridModel.h"
#include "TransferEstimate.h"
#include "VerifyListWindow.h"
#include "WindowPlacement.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "commands/ChipProbe.h"
#include "frmMainCommands.h"
#include "frmMainShared.h"
#include "i18n/Language.h"
#include "transfer/TransferRules.h"

namespace zanto {

using mainwindow::qs;

namespace {

constexpr const char* kVerifyAfterWriteKey = "VerifyAfterWrite";
constexpr const char* kFastLinkKey = "FastLink";
// The chip checks before writes (a presence look, the first unit read back).
constexpr const char* kCheckChipKey = "CheckChip";
// Bytes the fast link may have on the way to the board before it waits for replies; well
// below the board's receive buffer.
constexpr const char* kFastLinkWindowKey = "FastLinkWindow";
constexpr int kFastLinkWindowDefault = 32;
constexpr int kFastLinkWindowMin = 4;  // the longest command
constexpr int kFastLinkWindowMax = 1024;
// How long a transfer told to stop for the end of the program may take before the program ends
// anyway. A stop is due within a page; the link's reply time-outs end a silent board sooner.
constexpr int kExitGraceDefaultMs = 10000;
// The bar's times go on while a page is in its write cycle.
constexpr int kTickMs = 250;
// The bar and its times change at most this often (seconds of the link's clock): a byte's
// report comes every few milliseconds, and each change costs a repaint.
constexpr double kBarUpdateSeconds = 0.05;
// Panel 1 from the stop request to the transfer's own closing text.
constexpr const char* kStopping = "中止中.....";
constexpr int kBarSteps = 10000;

bool settingOn(const SettingsStore& store, const char* key, bool def) {
    const std::string text = store.read(Settings::kSection, key, def ? "1" : "0");
    const std::optional<std::int16_t> value = Settings::toInt16(text);
    if (!value) return def;
    return *value != 0;
}

}  // namespace

struct frmMain::Transfer {
    QPushButton* cmdVerify = nullptr;
    QPushButton* cmdCancel = nullptr;
    QCheckBox* chkVerifyAfterWrite = nullptr;
    QProgressBar* bar = nullptr;
    QAction* actVerify = nullptr;
    QAction* actCancel = nullptr;
    QAction* mnuErase = nullptr;
    QAction* mnuBlankCheck = nullptr;
    QAction* mnuProbe = nullptr;
    QAction* mnuVerifyList = nullptr;
    QAction* mnuFastLink = nullptr;
    VerifyListWindow* list = nullptr;

    TransferEstimate estimate;
    double barShownAt = -1;  // when the bar last changed, by the link's clock
    QTimer tick;
    QTimer exitGrace;
    bool cancel = false;
    bool exitPending = false;
    int exitGraceMs = kExitGraceDefaultMs;
    QPointer<QMessageBox> closeQuestion;
};

void frmMain::setExitGraceMs(int ms) {
    m_transfer->exitGraceMs = ms;
}

void frmMain::TransferDeleter::operator()(Transfer* t) const {
    delete t;
}

// --- Building

void frmMain::buildTransferControls(QGridLayout* blockBox) {
    if (!m_transfer) m_transfer.reset(new Transfer);
    Transfer& t = *m_transfer;
    t.cmdVerify = new QPushButton(buttonIcon(ButtonPicture::Verify), tr("ベリファイ"));
    t.cmdVerify->setObjectName(QStringLiteral("Cmd_Verify"));
    t.cmdCancel = new QPushButton(buttonIcon(ButtonPicture::Stop), tr("中止"));
    t.cmdCancel->setObjectName(QStringLiteral("Cmd_Cancel"));
    for (QPushButton* b : {t.cmdVerify, t.cmdCancel}) {
        b->setIconSize(QSize(24, 24));
        b->setAutoDefault(false);
    }
    t.cmdCancel->setToolTip(tr("実行中の転送を中止します (Esc)"));
    t.cmdCancel->setEnabled(false);
    t.chkVerifyAfterWrite = new QCheckBox(tr("書き込み後にベリファイ"));
    t.chkVerifyAfterWrite->setObjectName(QStringLiteral("ChkVerifyAfterWrite"));
    t.chkVerifyAfterWrite->setChecked(settingOn(m_settings, kVerifyAfterWriteKey, true));

    // Under Block Read and Block Write; the size list follows, then the check box.
    blockBox->addWidget(t.cmdVerify, 1, 0);
    blockBox->addWidget(t.cmdCancel, 1, 1);
    blockBox->addWidget(t.chkVerifyAfterWrite, 3, 0, 1, 2);

    connect(t.cmdVerify, &QPushButton::clicked, this, &frmMain::Cmd_Verify_Click);
    connect(t.cmdCancel, &QPushButton::clicked, this, &frmMain::Cmd_Cancel_Click);
    connect(t.chkVerifyAfterWrite, &QCheckBox::toggled, this, &frmMain::ChkVerifyAfterWrite_Click);

    t.list = new VerifyListWindow(this);
    t.list->hide();
    t.list->setSaveFolder(
        [this] { return QString::fromStdString(Settings(m_settings).saveDir()); });
    connect(t.list, &VerifyListWindow::addressActivated, this, [this](int address) {
        if (m_busy || address < 0 || static_cast<std::size_t>(address) >= m_state.DataBuf.size())
            return;
        const GridCell cell = AddressCell(address);
        setGridCell(cell.row, cell.col);
        m_grid->scrollTo(m_grid->currentIndex());
        MSFGrid1_Click();
    });

    t.tick.setInterval(kTickMs);
    connect(&t.tick, &QTimer::timeout, this, [this] { progress(-1, -1); });
    t.exitGrace.setSingleShot(true);
    connect(&t.exitGrace, &QTimer::timeout, this, [this] {
        // The transfer did not come to its stop: the program ends now all the same.
        if (m_busy) Form_Unload();
    });
}

void frmMain::buildTransferStatus() {
    Transfer& t = *m_transfer;
    t.bar = new QProgressBar;
    t.bar->setObjectName(QStringLiteral("TransferBar"));
    t.bar->setRange(0, kBarSteps);
    t.bar->setTextVisible(true);
    // Room for the widest times it shows (minutes and seconds, or hours and minutes), in the
    // language of this run, and the frame and margins the style draws around the text.
    int widest = 0;
    for (double seconds : {3599.0, 35999.0, 359999.0})
        widest =
            std::max(widest, t.bar->fontMetrics().horizontalAdvance(barText(seconds, seconds)));
    t.bar->setMinimumWidth(widest + 24);
    t.bar->hide();
    // Beside panel 3, the percentage the core keeps writing.
    insertStatusWidget(3, t.bar);
}

void frmMain::buildTransferMenu() {
    Transfer& t = *m_transfer;
    QMenu* chip = menuBar()->addMenu(tr("チップ(&C)"));
    chip->setObjectName(QStringLiteral("mnuChip"));
    auto add = [&](const char* name, const QString& caption, auto slot) {
        QAction* action = chip->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The byte commands as their buttons run them, for the keyboard.
    auto addByte = [&](const char* name, const QString& caption, Qt::Key key, QPushButton* button,
                       void (frmMain::*slot)()) {
        QAction* action = chip->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(QKeySequence(Qt::SHIFT | key));
        connect(action, &QAction::triggered, this, [this, button, slot] {
            if (button->isEnabled()) (this->*slot)();
        });
        button->setToolTip(QStringLiteral("%1 (%2)").arg(
            button->text(), action->shortcut().toString(QKeySequence::NativeText)));
    };
    addByte("mnuByteRead", tr("Byte Read(&Y)"), Qt::Key_F5, m_cmdReadSingle,
            &frmMain::Cmd_READ_single_Click);
    addByte("mnuByteWrite", tr("Byte Write(&T)"), Qt::Key_F6, m_cmdWriteSingle,
            &frmMain::Cmd_WRITE_single_Click);
    chip->addSeparator();
    t.actVerify = add("actVerify", tr("ベリファイ(&V)"), &frmMain::Cmd_Verify_Click);
    t.mnuErase = add("mnuChipErase", tr("消去(&E)"), &frmMain::mnuChipErase_Click);
    t.mnuBlankCheck =
        add("mnuChipBlankCheck", tr("ブランクチェック(&K)"), &frmMain::mnuChipBlankCheck_Click);
    t.mnuProbe = add("mnuChipProbe", tr("チップを調べる(&P)"), &frmMain::mnuChipProbe_Click);
    chip->addSeparator();
    t.mnuVerifyList =
        add("mnuVerifyList", tr("ベリファイ結果(&L)..."), &frmMain::mnuVerifyList_Click);
    chip->addSeparator();
    t.actCancel = add("actCancel", tr("中止(&S)"), &frmMain::Cmd_Cancel_Click);
    t.actCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    t.actCancel->setShortcutContext(Qt::WindowShortcut);
    t.actCancel->setEnabled(false);
}

void frmMain::buildFastLinkEntry(QMenu* menu) {
    Transfer& t = *m_transfer;
    t.mnuFastLink = menu->addAction(tr("高速通信(&F)"));
    t.mnuFastLink->setObjectName(QStringLiteral("mnuFastLink"));
    t.mnuFastLink->setCheckable(true);
    t.mnuFastLink->setChecked(settingOn(m_settings, kFastLinkKey, false));
    connect(t.mnuFastLink, &QAction::triggered, this, &frmMain::mnuFastLink_Click);
}

// --- Accessors

QPushButton* frmMain::Cmd_Verify() const {
    return m_transfer->cmdVerify;
}
QPushButton* frmMain::Cmd_Cancel() const {
    return m_transfer->cmdCancel;
}
QCheckBox* frmMain::ChkVerifyAfterWrite() const {
    return m_transfer->chkVerifyAfterWrite;
}
QProgressBar* frmMain::TransferBar() const {
    return m_transfer->bar;
}
VerifyListWindow* frmMain::verifyList() const {
    return m_transfer->list;
}

bool frmMain::fastLink() const {
    return m_commands->link.fastMode();
}
int frmMain::fastLinkWindow() const {
    return m_commands->link.windowBytes();
}
QAction* frmMain::mnuFastLink() const {
    return m_transfer->mnuFastLink;
}

// --- Enabling

void frmMain::enableTransferCommands(bool ready) {
    Transfer& t = *m_transfer;
    for (QWidget* w : std::initializer_list<QWidget*>{t.cmdVerify})
        w->setEnabled(ready);
    for (QAction* a : {t.actVerify, t.mnuErase, t.mnuBlankCheck})
        if (a) a->setEnabled(ready);
    // The probe needs no device, only a free board.
    if (t.mnuProbe) t.mnuProbe->setEnabled(!m_busy);
    // The setting is read when Block Write starts; it stays as it was during a transfer.
    t.chkVerifyAfterWrite->setEnabled(!m_busy);
    // The link's mode must not change under a transfer.
    if (t.mnuFastLink) t.mnuFastLink->setEnabled(!m_busy);
}

void frmMain::transferBusy(bool busy) {
    Transfer& t = *m_transfer;
    t.cmdCancel->setEnabled(busy);
    t.actCancel->setEnabled(busy);
    if (busy) {
        t.cancel = false;
        t.barShownAt = -1;
        t.estimate.start(m_commands->clock.now());
        t.tick.start();
        return;
    }
    t.tick.stop();
    t.bar->hide();
    t.bar->reset();
    t.estimate = TransferEstimate();
    // A transfer that ended early (stopped, failed, a verify) left its percentage in panel 3;
    // the panel goes back to the selected cell's address.
    const std::string shown = panelText(3);
    const int address = currentAddress();
    if (!shown.empty() && shown.back() == '%' && address >= 0)
        setPanel(3, "アドレス:" + std::to_string(address));
    if (t.exitPending) {
        // The transfer has come to its stop; the close goes ahead once its command has returned.
        // Should it be refused after all (a question answered Cancel), the next transfer ends
        // as any other.
        t.exitPending = false;
        t.exitGrace.stop();
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// --- Host

void frmMain::progress(std::int64_t done, std::int64_t total) {
    Transfer& t = *m_transfer;
    if (!m_busy || !t.estimate.running()) return;
    const double now = m_commands->clock.now();
    if (total > 0) {
        // done < 0 comes from the window's own tick: only the times move on.
        t.estimate.update(now, std::clamp<std::int64_t>(done, 0, total), total,
                          static_cast<std::int64_t>(m_commands->link.lineBytes()));
        // The first report and the end of each transfer always show.
        const bool due =
            t.barShownAt < 0 || done >= total || now - t.barShownAt >= kBarUpdateSeconds;
        if (!due) return;
        t.barShownAt = now;
        t.bar->setValue(static_cast<int>(t.estimate.fraction() * kBarSteps));
        if (!t.bar->isVisible()) t.bar->show();
    }
    if (!t.bar->isVisible()) return;
    const QString text = barText(t.estimate.elapsed(now), t.estimate.remaining(now));
    if (t.bar->format() != text) t.bar->setFormat(text);
}

void frmMain::transferPlan(std::int64_t writeBytes, std::int64_t readBytes,
                           double readLineBytesPerByte) {
    if (m_transfer) m_transfer->estimate.plan(writeBytes, readBytes, readLineBytesPerByte);
}

bool frmMain::cancelRequested() {
    return m_transfer && m_transfer->cancel;
}

// --- Commands

void frmMain::Cmd_Verify_Click() {
    if (m_busy || !m_hasDevice) return;
    m_commands->chip.verify();
    showVerifyResult(true);
}

void frmMain::mnuChipErase_Click() {
    if (m_busy || !m_hasDevice) return;
    if (!confirmErase()) return;
    m_commands->chip.erase();
    showVerifyResult(true);
    showWriteProtected();
}

bool frmMain::confirmErase() {
    const BlockRange range = ChooseBlockRange(m_state.MemSize, m_state.AccessSize);
    const int row = m_comboDevice->currentIndex();
    const QString device = row >= 0 && row < m_table.entryCount()
                               ? qs(m_table.DevTable[static_cast<std::size_t>(row)].Name)
                               : QString();
    QString text = tr("デバイス: %1").arg(device) + QLatin1Char('\n');
    if (range.valid)
        text += tr("範囲: %1 - %2 (%3 バイト)")
                    .arg(qs(HexAddressText(0, 4)), qs(HexAddressText(range.last, 4)))
                    .arg(std::int64_t{range.last} + 1) +
                QLatin1Char('\n');
    text += QLatin1Char('\n') + tr("チップの内容を消去します。よろしいですか？");
    QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setObjectName(QStringLiteral("EraseQuestion"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void frmMain::showWriteProtected() {
    if (!m_commands->chip.writeProtected()) return;
    QMessageBox box(QMessageBox::Warning, windowTitle(), qs(panelText(1)), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("WriteProtected"));
    box.exec();
}

void frmMain::mnuChipProbe_Click() {
    if (m_busy) return;
    ChipCommands& chip = m_commands->chip;
    chip.BusyBegin();
    const ProbeResult result =
        ProbeChip(*m_commands->probe, m_commands->link, *this, ProbeParts(m_table));
    chip.BusyEnd();
    // A failed connection check has said why in panel 1.
    if (result.outcome == ProbeResult::Outcome::Failed) return;
    QMessageBox box(QMessageBox::Information, windowTitle(), i18n::CoreText(qs(ProbeText(result))),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ProbeResult"));
    box.exec();
}

void frmMain::mnuChipBlankCheck_Click() {
    if (m_busy || !m_hasDevice) return;
    m_commands->chip.blankCheck();
    showVerifyResult(false);
}

void frmMain::mnuVerifyList_Click() {
    VerifyListWindow* list = m_transfer->list;
    if (!list->isVisible()) {
        // Beside the window, never over its buttons; the list's frame is taken to be as wide
        // as the window's own until it has one.
        list->adjustSize();
        const QMargins frame(geometry().left() - frameGeometry().left(),
                             geometry().top() - frameGeometry().top(),
                             frameGeometry().right() - geometry().right(),
                             frameGeometry().bottom() - geometry().bottom());
        const QSize size = list->size().grownBy(frame);
        list->move(PlaceBeside(frameGeometry(), size, AvailableArea(this)));
    }
    list->show();
    list->raise();
    list->activateWindow();
}

void frmMain::Cmd_Cancel_Click() {
    if (!m_busy) return;
    m_transfer->cancel = true;
    // Taken: the transfer stops at its next safe point.
    m_transfer->cmdCancel->setEnabled(false);
    m_transfer->actCancel->setEnabled(false);
    // A page once started is finished on the bus; until the stop, the panel says it is coming.
    setPanel(1, kStopping);
}

void frmMain::applyTransferSettings() {
    m_commands->chip.setVerifyAfterWrite(m_transfer->chkVerifyAfterWrite->isChecked());
    const std::string window = m_settings.read(Settings::kSection, kFastLinkWindowKey,
                                               std::to_string(kFastLinkWindowDefault));
    const std::optional<std::int16_t> bytes = Settings::toInt16(window);
    const int windowBytes = std::clamp(bytes ? int{*bytes} : kFastLinkWindowDefault,
                                       kFastLinkWindowMin, kFastLinkWindowMax);
    m_commands->link.setFastMode(settingOn(m_settings, kFastLinkKey, false), windowBytes);
    m_commands->chip.setCheckChip(settingOn(m_settings, kCheckChipKey, true));
}

void frmMain::ChkVerifyAfterWrite_Click() {
    const bool on = m_transfer->chkVerifyAfterWrite->isChecked();
    m_settings.save(Settings::kSection, kVerifyAfterWriteKey, on ? "1" : "0");
    if (m_commands) m_commands->chip.setVerifyAfterWrite(on);
}

void frmMain::mnuFastLink_Click() {
    QAction* action = m_transfer->mnuFastLink;
    if (m_busy) {
        action->setChecked(m_commands && m_commands->link.fastMode());
        return;
    }
    const bool on = action->isChecked();
    m_settings.save(Settings::kSection, kFastLinkKey, on ? "1" : "0");
    if (m_commands) m_commands->link.setFastMode(on, m_commands->link.windowBytes());
}

void frmMain::bufferChanged() {
    m_state.clearVerify();
    if (!m_transfer) return;
    m_model->setMarkedAddresses({});
    m_transfer->list->clearResult();
    editingBufferChanged();
}

void frmMain::showVerifyResult(bool verified) {
    Transfer& t = *m_transfer;
    const auto& found = m_state.VerifyMismatches;
    std::vector<std::int32_t> addresses;
    addresses.reserve(found.size());
    for (const auto& m : found)
        addresses.push_back(m.address);
    m_model->setMarkedAddresses(addresses);
    if (!verified) return;
    // A verify that could not read the chip has no result to show, only its panel text.
    if (found.empty() && (m_commands->link.ErrFlag != 0 || m_commands->chip.cancelled())) {
        t.list->clearResult();
        return;
    }
    t.list->setMismatches(found);
    if (!found.empty()) mnuVerifyList_Click();
}

// --- The end of the program during a transfer

bool frmMain::closeDuringTransfer(bool ask) {
    if (!m_busy || !m_transfer) return true;
    Transfer& t = *m_transfer;
    auto stopThenExit = [this] {
        Transfer& x = *m_transfer;
        if (x.closeQuestion) x.closeQuestion->close();
        if (!m_busy) {
            QTimer::singleShot(0, this, [this] { close(); });
            return;
        }
        x.cancel = true;
        setPanel(1, kStopping);
        x.exitPending = true;
        x.cmdCancel->setEnabled(false);
        x.actCancel->setEnabled(false);
        x.exitGrace.start(x.exitGraceMs);
    };
    if (t.exitPending) return false;
    if (!ask) {
        stopThenExit();
        return false;
    }
    if (t.closeQuestion) {
        t.closeQuestion->raise();
        return false;
    }
    // Not a modal loop of its own: the transfer goes on under the question, and its reply
    // waits keep their time.
    auto* box = new QMessageBox(QMessageBox::Question, windowTitle(),
                                tr("転送中です。中止して終了しますか？"),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("CloseDuringTransfer"));
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    t.closeQuestion = box;
    connect(box, &QMessageBox::finished, this, [this, box, stopThenExit](int) {
        if (box->clickedButton() == box->button(QMessageBox::Yes)) stopThenExit();
    });
    box->open();
    return false;
}

void frmMain::endProgram() {
    closeWithoutUnsavedQuestion();
    if (closeDuringTransfer(false)) close();
}

}  // namespace zanto
