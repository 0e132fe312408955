// The main window's device area and size list: the device list with its labels, loading the
// device table, choosing a device, and the block size list.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceGeometry.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "frmMainShared.h"
#include "i18n/Language.h"

namespace zanto {

using namespace mainwindow;

QGridLayout* frmMain::buildDeviceArea() {
    m_comboDevice = new QComboBox;
    m_comboDevice->setObjectName(QStringLiteral("Combo_device"));
    m_comboDevice->setEditable(false);
    m_comboDevice->setMinimumWidth(twipsToPixelsX(3600));
    m_comboDevice->setMaxVisibleItems(20);
    m_labelEepini = new QLabel(QStringLiteral("ZANTO.INI  "));
    m_labelEepini->setObjectName(QStringLiteral("Label_eepini"));
    m_lblPageSize = new QLabel;
    m_lblPageSize->setObjectName(QStringLiteral("Lbl_PageSize"));
    m_lblPageSize->setTextFormat(Qt::PlainText);
    m_lblPageSize->setMinimumWidth(twipsToPixelsX(2300));
    m_lblPageSize->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblSpec = new QLabel;
    m_lblSpec->setObjectName(QStringLiteral("Lbl_Spec"));
    m_lblSpec->setTextFormat(Qt::PlainText);

    auto* deviceBox = new QGridLayout;
    deviceBox->setHorizontalSpacing(10);
    deviceBox->setVerticalSpacing(4);
    deviceBox->addWidget(m_comboDevice, 0, 0);
    deviceBox->addWidget(m_labelEepini, 1, 0);
    deviceBox->addWidget(m_lblPageSize, 0, 1, 2, 1);
    deviceBox->setRowStretch(2, 1);
    return deviceBox;
}

void frmMain::connectDeviceArea() {
    // A wheel notch over a list that was not chosen would select a line (and a device line
    // discards the buffer): the lists take the wheel only while they have the focus.
    for (QComboBox* list : {m_comboDevice, m_cmbSize}) {
        list->setFocusPolicy(Qt::StrongFocus);
        list->installEventFilter(this);
    }
    connect(m_comboDevice, &QComboBox::activated, this, [this] {
        if (!confirmDiscard(tr("デバイスを変更する前に、変更を保存しますか？"))) {
            const QSignalBlocker block(m_comboDevice);
            m_comboDevice->setCurrentIndex(m_deviceIndex);
            return;
        }
        Combo_device_Click();
    });
    connect(m_cmbSize, &QComboBox::activated, this, [this] { CmbSize_Click(); });
}

void frmMain::LoadDeviceTable(const DeviceTable& table, frmAbout* about) {
    if (about) m_about = about;
    m_table = table;
    const QString version = QStringLiteral("ZANTO.INI  ") + qs(m_table.IniVersion);
    m_labelEepini->setText(version);
    if (m_about) m_about->Label_zanto_rev()->setText(version);

    m_state.Updating = true;
    {
        const QSignalBlocker block(m_comboDevice);
        m_comboDevice->clear();
        for (const std::string& line : m_table.listLines())
            m_comboDevice->addItem(qs(line));
        m_comboDevice->setCurrentIndex(-1);
    }
    const int count = m_comboDevice->count();
    if (count > 0) {
        const int saved = std::clamp(static_cast<int>(Settings(m_settings).dut()), 0, count - 1);
        selectDevice(saved);
        // A saved entry that cannot be used gives way to the nearest one that can; why it was
        // refused stays in panel 1, so the user learns why the device changed.
        const std::string refused = m_hasDevice ? std::string() : panelText(1);
        for (int d = 1; !m_hasDevice && d < count; ++d) {
            if (saved - d >= 0) selectDevice(saved - d);
            if (!m_hasDevice && saved + d < count) selectDevice(saved + d);
        }
        if (!refused.empty()) setPanel(1, refused);
    }
    m_state.Updating = false;
    updateCommandEnabling();
    // Rows or bytes of the file that were not read are said once, after any device note.
    if (const std::string note = m_table.ignoredNote(); !note.empty()) {
        const std::string before = panelText(1);
        setPanel(1, before.empty() ? note : before + " " + note);
    }
}

void frmMain::selectDevice(int index) {
    if (index < 0 || index >= m_comboDevice->count()) return;
    {
        const QSignalBlocker block(m_comboDevice);
        m_comboDevice->setCurrentIndex(index);
    }
    Combo_device_Click();
}

void frmMain::Combo_device_Click() {
    const int i = m_comboDevice->currentIndex();
    if (i < 0) return;
    std::string why;
    if (!ApplyDeviceRow(m_table, i, m_state, why)) {
        // The geometry still describes the previous device, so the list goes back to it.
        setPanel(1, why);
        const QSignalBlocker block(m_comboDevice);
        m_comboDevice->setCurrentIndex(m_deviceIndex);
        return;
    }
    m_deviceIndex = i;
    m_hasDevice = true;
    const DeviceEntry& entry = m_table.DevTable[static_cast<std::size_t>(i)];

    setPanel(4, m_state.DevNote);

    // The window's own texts in Japanese; English counts its bytes ("1 byte", "8192 bytes").
    const QString memSize = tr("Mem. Size: %n byte", nullptr, 1 << m_state.MemSize);
    QString pageText;
    if (m_state.DevFamily == kFamily24Cxx) {
        pageText = memSize + QStringLiteral("\n") +
                   tr("Page Size: %n byte", nullptr, static_cast<int>(m_state.PageSize));
    } else if (m_state.DevFamily == kFamily93Cxx) {
        pageText = memSize;
    }
    m_lblPageSize->setText(pageText);

    QString specLine;
    if (m_state.DevFamily == kFamily24Cxx || m_state.DevFamily == kFamily93Cxx) {
        // The shipped devices' values read in the window's language.
        specLine = QStringLiteral("VDD:") + i18n::CoreText(qs(entry.Vdd)) +
                   QStringLiteral(" Endurance:") + i18n::CoreText(qs(entry.Endurance)) +
                   QStringLiteral(" Density:") + qs(entry.Density) +
                   QStringLiteral(" WriteSpeed:") + qs(entry.WriteSpeed) +
                   QStringLiteral(" ClockSpeed:") + qs(entry.ClockSpeed) + QStringLiteral(" ");
    }
    m_lblSpec->setText(specLine);

    setPanel(1, kWaitText);
    GridReset();
    // Another device's buffer: the steps of the last one do not apply to it.
    endHistory();
    Settings(m_settings).setDut(i);
    setPanel(1, "");

    const int old = m_cmbSize->currentIndex();
    fillSizeList(m_state.MemSize);
    if (old >= 0 && m_cmbSize->count() > 0) selectSize(std::min(old, m_cmbSize->count() - 1));
    updateCommandEnabling();
}

// ---------------------------------------------------------------------------------------------
// Size list

void frmMain::fillSizeList(int lastExponent) {
    const QSignalBlocker block(m_cmbSize);
    m_cmbSize->clear();
    for (int k = 4; k <= lastExponent; ++k)
        m_cmbSize->addItem(QString::number(qint64{1} << k));
    m_cmbSize->setCurrentIndex(-1);
}

void frmMain::selectSize(int index) {
    if (index < 0 || index >= m_cmbSize->count()) return;
    {
        const QSignalBlocker block(m_cmbSize);
        m_cmbSize->setCurrentIndex(index);
    }
    CmbSize_Click();
}

void frmMain::selectSizeIndex(int index) {
    selectSize(index);
}

void frmMain::CmbSize_Click() {
    const int i = m_cmbSize->currentIndex();
    if (i < 0) return;
    Settings(m_settings).setAccessSize(i);
    m_state.AccessSize = i + 4;
}

}  // namespace zanto
