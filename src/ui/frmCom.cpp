#include "ui/frmCom.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "ch341a/Ch341a.h"
#include "i18n/Language.h"
#include "link/SerialPort.h"

namespace zanto {

namespace {

constexpr int kPortCount = 20;
constexpr const char* kPortUnusable =
    QT_TRANSLATE_NOOP("CoreText", "指定した通信ポートは使用できませんでした。");

}  // namespace

frmCom::frmCom(SerialPort& port, SettingsStore& settings, QString appTitle, QWidget* parent,
               std::function<std::string(int)> resolvePath)
    : QDialog(parent),
      m_port(port),
      m_settings(settings),
      m_appTitle(std::move(appTitle)),
      m_resolvePath(std::move(resolvePath)) {
    setObjectName("frmCom");
    setWindowTitle(tr("通信設定"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(tr("通信ポート番号"), this);
    Label1->setObjectName("Label1");

    Cmb_com = new QComboBox(this);
    Cmb_com->setObjectName("Cmb_com");
    Cmb_com->setEditable(false);
    Cmb_com->setMaxVisibleItems(kPortCount);

    // Which device the chosen number stands for on this machine (COM n is a Windows name).
    LabelPath = new QLabel(this);
    LabelPath->setObjectName("LabelPath");
    LabelPath->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Cmd_Close = new QPushButton(tr("閉じる"), this);
    Cmd_Close->setObjectName("Cmd_Close");
    Cmd_Close->setDefault(true);

    Frame1 = new QGroupBox(tr("通信ができないとき変更してみてください。"), this);
    Frame1->setObjectName("Frame1");

    CheckRTS = new QCheckBox(tr("RTS (通常チェック有り)"), Frame1);
    CheckRTS->setObjectName("CheckRTS");
    CheckDTR = new QCheckBox(tr("DTR (通常チェック無し)"), Frame1);
    CheckDTR->setObjectName("CheckDTR");
    LabelCTS = new QLabel(QStringLiteral("CTS"), Frame1);
    LabelCTS->setObjectName("LabelCTS");
    LabelDSR = new QLabel(QStringLiteral("DSR"), Frame1);
    LabelDSR->setObjectName("LabelDSR");

    fitToTexts();
    auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(twips(left), twips(top), twips(width), twips(height));
    };
    place(Label1, 180, 225, 1455, 240);
    place(Cmb_com, 450, 585, 1500, 300);
    place(LabelPath, 180, 960, 3435, 300);
    place(Cmd_Close, 2430, 495, 1185, 420);
    place(Frame1, 180, 1350, 3435, 1185);
    place(CheckRTS, 360, 360, 2220, 285);
    place(CheckDTR, 360, 630, 2220, 330);
    place(LabelCTS, 2610, 405, 600, 195);
    place(LabelDSR, 2610, 675, 600, 195);
    setFixedSize(twips(3810), twips(2700));

    // activated: a user's pick, also of the entry already shown; the load calls the handler itself.
    connect(Cmb_com, &QComboBox::activated, this, &frmCom::Cmb_com_Click);
    connect(CheckRTS, &QCheckBox::clicked, this, &frmCom::CheckRTS_Click);
    connect(CheckDTR, &QCheckBox::clicked, this, &frmCom::CheckDTR_Click);
    connect(Cmd_Close, &QPushButton::clicked, this, &frmCom::Cmd_Close_Click);
}

frmCom::~frmCom() {
    // Destroyed without being closed (its owner went first): the port must not stay open.
    if (!m_unloaded) Form_Unload();
}

int frmCom::twips(int t) const {
    return static_cast<int>(std::lround(t * logicalDpiX() / 1440.0 * m_scale));
}

void frmCom::fitToTexts() {
    // The layout was drawn for a narrower font; when a caption would be cut, the whole window
    // grows by the same factor so that the arrangement stays as drawn.
    auto need = [this](int widthPx, int twipWidth) {
        const double given = twipWidth * logicalDpiX() / 1440.0;
        m_scale = std::max(m_scale, widthPx / given);
    };
    const QFontMetrics fm(Frame1->font());
    need(fm.horizontalAdvance(Frame1->title()) + fm.averageCharWidth() * 2, 3435);
    need(Label1->sizeHint().width(), 1455);
    need(Cmd_Close->sizeHint().width(), 1185);
    need(CheckRTS->sizeHint().width(), 2220);
    need(CheckDTR->sizeHint().width(), 2220);
    need(LabelCTS->sizeHint().width(), 600);
    m_scale = std::min(m_scale, 2.0);
}

void frmCom::Form_Load() {
    if (m_port.isOpen()) m_port.close();
    Cmb_com->clear();
    for (int n = 1; n <= kPortCount; ++n)
        Cmb_com->addItem(QString::number(n));
    // The adapter chosen before stays in the list while it is unplugged, so the choice shows.
    const std::string adapter = m_settings.read(ch341a::kSettingsSection, ch341a::kPortKey, "");
    std::vector<std::string> adapters = m_adapters;
    if (!adapter.empty() && std::find(adapters.begin(), adapters.end(), adapter) == adapters.end())
        adapters.push_back(adapter);
    for (const std::string& name : adapters)
        Cmb_com->addItem(QString::fromStdString(name));

    Settings settings(m_settings);
    int comNo = settings.comNo();
    // A hand-edited index outside the list selects its first line, as the connection check does.
    if (comNo < 0 || comNo >= kPortCount) comNo = 0;
    const int adapterIndex =
        adapter.empty() ? -1 : Cmb_com->findText(QString::fromStdString(adapter));
    Cmb_com->setCurrentIndex(adapterIndex >= 0 ? adapterIndex : comNo);
    Cmb_com_Click();

    CheckRTS->setChecked(settings.rts());
    CheckDTR->setChecked(settings.dtr());
}

void frmCom::Cmb_com_Click() {
    if (m_port.isOpen()) m_port.close();
    const int index = Cmb_com->currentIndex();
    if (index < 0) return;
    if (index >= kPortCount) {
        // A USB adapter: opened by each transfer's own connection check.
        const std::string name = Cmb_com->currentText().toStdString();
        m_settings.save(ch341a::kSettingsSection, ch341a::kPortKey, name);
        LabelPath->setToolTip(QString());
        LabelPath->setText(QStringLiteral("→ USB CH341A (1a86:5512)"));
        return;
    }
    m_settings.save(ch341a::kSettingsSection, ch341a::kPortKey, "");
    Settings(m_settings).setComNo(index);
    const int number = Cmb_com->currentText().toInt();
    m_port.setPortNumber(number);
    const bool opened = m_port.open();
    showPath(number);
    if (opened) return;
    // The load runs before the window is shown: the box waits for the window, so that it opens
    // over it rather than alone in a corner of the screen.
    if (isVisible()) {
        reportUnusable();
    } else {
        m_reportWhenShown = true;
    }
}

void frmCom::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_reportWhenShown) return;
    m_reportWhenShown = false;
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !m_port.isOpen()) reportUnusable();
    });
}

void frmCom::CheckRTS_Click() {
    QApplication::processEvents();
    Settings(m_settings).setRts(CheckRTS->isChecked());
}

void frmCom::CheckDTR_Click() {
    QApplication::processEvents();
    Settings(m_settings).setDtr(CheckDTR->isChecked());
}

void frmCom::Cmd_Close_Click() {
    if (m_port.isOpen()) m_port.close();
    accept();
}

void frmCom::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

void frmCom::Form_Unload() {
    m_unloaded = true;
    if (m_port.isOpen()) m_port.close();
    Settings settings(m_settings);
    settings.setRts(CheckRTS->isChecked());
    settings.setDtr(CheckDTR->isChecked());
}

void frmCom::showPath(int number) {
    std::string path = m_resolvePath ? m_resolvePath(number) : m_port.deviceName();
    const QString text = QString::fromStdString(path);
    LabelPath->setToolTip(text);
    LabelPath->setText(LabelPath->fontMetrics().elidedText(QStringLiteral("→ ") + text,
                                                           Qt::ElideMiddle, LabelPath->width()));
}

void frmCom::reportUnusable() {
    QMessageBox box(QMessageBox::Critical, m_appTitle,
                    i18n::CoreText(QString::fromUtf8(kPortUnusable)), QMessageBox::Ok, this);
    box.setObjectName("frmComPortUnusable");
    // The fixed sentence says that it failed; the details say which device and why.
    const QString device = QString::fromStdString(m_port.deviceName());
    const QString why = QString::fromStdString(m_port.errorText());
    // A port's error text may name its device already.
    QString detail = device;
    if (!device.isEmpty() && why.startsWith(device + QStringLiteral(":"))) {
        detail = why;
    } else if (!why.isEmpty()) {
        detail += QStringLiteral(": ") + why;
    }
    if (m_port.lastError() == PortError::Permission) {
        std::string group = m_port.accessGroup();
        if (group.empty()) group = "dialout";
        detail += u'\n' + tr("このデバイスを開く権限がないか、他のプログラムが使用中です。"
                             "Linux では通常 %1 グループへの所属が必要です。")
                              .arg(QString::fromStdString(group));
    }
    if (!detail.isEmpty()) box.setInformativeText(detail);
    box.exec();
}

}  // namespace zanto
