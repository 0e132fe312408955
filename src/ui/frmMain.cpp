#include "frmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <span>

#include "ButtonIcons.h"
#include "GridLook.h"
#include "HexGridModel.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "buffer/CharRules.h"
#include "buffer/DeviceState.h"
#include "frmAbout.h"
#include "frmMain_editing.h"

namespace zanto {

namespace {

constexpr char kWaitText[] = "しばらくお待ちください。";
constexpr int kSizeListLast = 17;  // the size list of the window load: 2^4 .. 2^17

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString charQString(CharRule rule, std::uint8_t b) {
    const std::string_view text = charText(rule, b);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return 0;
}

QString hexByte(int b) {
    return QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper();
}

QLabel* panelLabel() {
    auto* label = new QLabel;
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(10);
    return label;
}

}  // namespace

frmMain::frmMain(DeviceState& state, SettingsStore& settings, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_settings(settings) {
    setObjectName(QStringLiteral("frmMain"));
    buildWindow();
    buildMenus();
    createCommands();
    createEditing();
    Form_Load();
    updateCommandEnabling();
}

frmMain::~frmMain() {
    // The grid goes before the style it is drawn with.
    delete takeCentralWidget();
}

namespace {

// A stored position can be any single-precision number; keep it inside what a pixel int holds.
int twipsAt(double twips, int dpi) {
    return qRound(std::clamp(twips * dpi / 1440.0, -1e7, 1e7));
}

}  // namespace

int frmMain::twipsToPixelsX(double twips) const {
    return twipsAt(twips, logicalDpiX());
}
int frmMain::twipsToPixelsY(double twips) const {
    return twipsAt(twips, logicalDpiY());
}

// ---------------------------------------------------------------------------------------------
// Layout

void frmMain::buildWindow() {
    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 4);
    outer->setSpacing(0);

    // Two-tone separator under the menu bar: gray with white a hair below it.
    m_line1 = new QFrame;
    m_line1->setObjectName(QStringLiteral("Line1"));
    m_line2 = new QFrame;
    m_line2->setObjectName(QStringLiteral("Line2"));
    for (QFrame* line : {m_line1, m_line2}) {
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
    }
    QPalette gray = m_line1->palette();
    gray.setColor(QPalette::Window, QColor(128, 128, 128));
    m_line1->setPalette(gray);
    QPalette white = m_line2->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_line2->setPalette(white);
    outer->addWidget(m_line1);
    outer->addSpacing(std::max(0, twipsToPixelsY(20) - 1));
    outer->addWidget(m_line2);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 6, 8, 0);
    body->setSpacing(6);
    outer->addLayout(body, 1);

    // Device list and its labels.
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

    const QSize iconSize(24, 24);
    auto makeButton = [&](const char* name, const QString& caption, ButtonPicture picture) {
        auto* button = new QPushButton(buttonIcon(picture), caption);
        button->setObjectName(QLatin1String(name));
        button->setIconSize(iconSize);
        button->setAutoDefault(false);
        return button;
    };
    m_cmdReadSingle =
        makeButton("Cmd_READ_single", QStringLiteral("Byte Read"), ButtonPicture::ByteRead);
    m_cmdWriteSingle =
        makeButton("Cmd_WRITE_single", QStringLiteral("Byte Write"), ButtonPicture::ByteWrite);
    m_cmdReadAll =
        makeButton("Cmd_READ_all", QStringLiteral("Block Read"), ButtonPicture::BlockRead);
    m_cmdWriteAll =
        makeButton("Cmd_WRITE_all", QStringLiteral("Block Write"), ButtonPicture::BlockWrite);
    m_cmdOpen = makeButton("Cmd_Open", QStringLiteral("開く"), ButtonPicture::Open);
    m_cmdSaveAs = makeButton("Cmd_SaveAs", QStringLiteral("保存"), ButtonPicture::Save);
    m_cmdPort = makeButton("Cmd_Port", QStringLiteral("通信ポート"), ButtonPicture::Port);

    m_frame3 = new QGroupBox(QStringLiteral("バイト アクセス"));
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    auto* byteBox = new QGridLayout(m_frame3);
    byteBox->addWidget(m_cmdReadSingle, 0, 0);
    byteBox->addWidget(m_cmdWriteSingle, 0, 1);
    auto* label4 = new QLabel(QStringLiteral("１Byteのリードとライト"));
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setAlignment(Qt::AlignCenter);
    byteBox->addWidget(label4, 1, 0, 1, 2);

    m_frame2 = new QGroupBox(QStringLiteral("ブロック アクセス"));
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    auto* blockBox = new QGridLayout(m_frame2);
    blockBox->addWidget(m_cmdReadAll, 0, 0);
    blockBox->addWidget(m_cmdWriteAll, 0, 1);
    auto* label3 = new QLabel(QStringLiteral("サイズ(Byte)"));
    label3->setObjectName(QStringLiteral("Label3"));
    m_cmbSize = new QComboBox;
    m_cmbSize->setObjectName(QStringLiteral("CmbSize"));
    m_cmbSize->setEditable(false);
    m_cmbSize->setMaxVisibleItems(14);
    label3->setBuddy(m_cmbSize);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(label3);
    sizeRow->addWidget(m_cmbSize, 1);
    blockBox->addLayout(sizeRow, 1, 0, 1, 2);

    auto* fileButtons = new QVBoxLayout;
    fileButtons->setSpacing(4);
    fileButtons->addWidget(m_cmdOpen);
    fileButtons->addWidget(m_cmdSaveAs);
    fileButtons->addWidget(m_cmdPort);
    fileButtons->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addLayout(deviceBox, 1);
    top->addWidget(m_frame3, 0, Qt::AlignTop);
    top->addWidget(m_frame2, 0, Qt::AlignTop);
    top->addLayout(fileButtons);
    body->addLayout(top);
    body->addWidget(m_lblSpec);

    // The grid.
    m_model = new HexGridModel(this);
    QFont gridFont;
    gridFont.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                          QStringLiteral("MotoyaLCedar")});
    gridFont.setStyleHint(QFont::TypeWriter);
    gridFont.setFixedPitch(true);
    gridFont.setPointSize(9);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("MSFGrid1"));
    m_grid->setFont(gridFont);
    m_grid->setModel(m_model);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->setWordWrap(false);
    m_grid->setCornerButtonEnabled(false);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_gridStyle = std::make_unique<GridStyle>();
    m_grid->setStyle(m_gridStyle.get());
    m_grid->horizontalHeader()->setStyle(m_gridStyle.get());
    m_grid->verticalHeader()->setStyle(m_gridStyle.get());
    m_grid->setItemDelegate(new GridDelegate(m_grid));
    const int rowHeight = std::max(twipsToPixelsY(240), QFontMetrics(gridFont).height() + 2);
    for (QHeaderView* header : {m_grid->horizontalHeader(), m_grid->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setMinimumSectionSize(1);
    }
    m_grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_grid->verticalHeader()->setFixedWidth(twipsToPixelsX(700));
    m_grid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setFixedHeight(rowHeight);
    m_grid->setTextElideMode(Qt::ElideNone);
    m_grid->setMinimumHeight(rowHeight * 21 + 2 * m_grid->frameWidth());
    if (auto* corner = m_grid->findChild<QAbstractButton*>()) corner->installEventFilter(this);
    GridLayout();
    // As wide as its columns: the window's spare width goes to the panel beside it.
    int gridWidth = m_grid->verticalHeader()->width() + m_grid->horizontalHeader()->length();
    gridWidth += m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth();
    m_grid->setFixedWidth(gridWidth);

    m_lblCheckSum = new QLabel;
    m_lblCheckSum->setObjectName(QStringLiteral("LblCheckSUM"));
    m_lblCheckSum->setFont(gridFont);

    // The data-modify panel: Hex, Dec, Ascii, Bin from top to bottom.
    m_frame1 = new QGroupBox(QStringLiteral("データ変更"));
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    auto* panel = new QGridLayout(m_frame1);
    panel->setHorizontalSpacing(8);
    const char* captions[4] = {"Hex", "Dec", "Bin", "Ascii"};
    QLabel* label2[4];
    for (int i = 0; i < 4; ++i) {
        label2[i] = new QLabel(QLatin1String(captions[i]));
        label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
    }
    auto makeBox = [&](const char* name, int maxLength) {
        auto* box = new QLineEdit;
        box->setObjectName(QLatin1String(name));
        box->setMaxLength(maxLength);
        box->setFont(gridFont);
        box->setFixedWidth(QFontMetrics(gridFont).horizontalAdvance(QStringLiteral("0000")) + 14);
        return box;
    };
    m_textHex = makeBox("Text_modify_hex", 2);
    m_textDec = makeBox("Text_modify_dec", 3);
    m_textAsc = makeBox("Text_modify_asc", 1);
    // Every character typed into the hex box goes through its key filter; an input method
    // would hand over text past it.
    m_textHex->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_textHex->installEventFilter(this);
    panel->addWidget(label2[0], 0, 0);
    panel->addWidget(m_textHex, 0, 1, Qt::AlignLeft);
    panel->addWidget(label2[1], 1, 0);
    panel->addWidget(m_textDec, 1, 1, Qt::AlignLeft);
    panel->addWidget(label2[3], 2, 0);
    panel->addWidget(m_textAsc, 2, 1, Qt::AlignLeft);
    panel->addWidget(label2[2], 3, 0);
    auto* bits = new QHBoxLayout;
    bits->setSpacing(1);
    for (int i = 7; i >= 0; --i) {
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("ChkBin_%1").arg(i));
        box->setToolTip(QStringLiteral("bit %1").arg(i));
        m_chkBin[static_cast<std::size_t>(i)] = box;
        bits->addWidget(box);
    }
    panel->addLayout(bits, 3, 1);
    panel->setColumnStretch(1, 1);

    m_lblMemo = new QLabel;
    m_lblMemo->setObjectName(QStringLiteral("Lbl_memo"));
    m_lblMemo->setWordWrap(true);
    m_lblMemo->setTextFormat(Qt::PlainText);
    m_lblMemo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* side = new QVBoxLayout;
    side->addWidget(m_frame1);
    side->addWidget(m_lblMemo, 1);
    auto* sideWidget = new QWidget;
    sideWidget->setLayout(side);
    side->setContentsMargins(0, 0, 0, 0);
    sideWidget->setMinimumWidth(std::max(m_frame1->sizeHint().width(), twipsToPixelsX(3000)));

    auto* middle = new QGridLayout;
    middle->setHorizontalSpacing(8);
    middle->setVerticalSpacing(2);
    middle->addWidget(m_grid, 0, 0);
    middle->addWidget(sideWidget, 0, 1);
    middle->addWidget(m_lblCheckSum, 1, 0);
    middle->setRowStretch(0, 1);
    middle->setColumnStretch(1, 1);
    body->addLayout(middle, 1);

    setCentralWidget(central);

    // Status bar: 1 messages, 2 port, 3 percent / address, 4 device note.
    auto* bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);
    const int stretch[4] = {5, 4, 2, 3};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = panelLabel();
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        bar->addWidget(m_panels[i], stretch[i]);
    }
    setStatusBar(bar);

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
    connect(m_grid, &QTableView::clicked, this, [this] { MSFGrid1_Click(); });
    connect(m_textHex, &QLineEdit::textChanged, this, [this] { Text_modify_hex_Change(); });
    connect(m_textDec, &QLineEdit::textChanged, this, [this] { Text_modify_dec_Change(); });
    connect(m_textAsc, &QLineEdit::textChanged, this, [this] { Text_modify_asc_Change(); });
    for (int i = 0; i < 8; ++i) {
        connect(ChkBin(i), &QCheckBox::toggled, this, [this, i] { ChkBin_Click(i); });
    }
    connect(m_cmdReadAll, &QPushButton::clicked, this, &frmMain::Cmd_READ_all_Click);
    connect(m_cmdReadSingle, &QPushButton::clicked, this, &frmMain::Cmd_READ_single_Click);
    connect(m_cmdWriteAll, &QPushButton::clicked, this, &frmMain::Cmd_WRITE_all_Click);
    connect(m_cmdWriteSingle, &QPushButton::clicked, this, &frmMain::Cmd_WRITE_single_Click);
    connect(m_cmdOpen, &QPushButton::clicked, this, &frmMain::Cmd_Open_Click);
    connect(m_cmdSaveAs, &QPushButton::clicked, this, &frmMain::Cmd_SaveAs_Click);
    connect(m_cmdPort, &QPushButton::clicked, this, &frmMain::Cmd_Port_Click);
}

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    auto addEntry = [this](QMenu* menu, const char* name, const QString& caption, auto slot) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    m_mnuFileOpen = addEntry(file, "mnuFileOpen", QStringLiteral("ファイルをロード(&O)..."),
                             &frmMain::mnuFileOpen_Click);
    m_mnuFileSaveAs = addEntry(file, "mnuFileSaveAs", QStringLiteral("名前を付けて保存(&A)..."),
                               &frmMain::mnuFileSaveAs_Click);
    file->addSeparator();
    m_mnuFileExit =
        addEntry(file, "mnuFileExit", QStringLiteral("終了(&X)"), &frmMain::mnuFileExit_Click);

    QMenu* tools = bar->addMenu(QStringLiteral("オプション(&T)"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    m_mnuBufferClear = addEntry(tools, "mnuBufferClear", QStringLiteral("バッファをクリア(&B)"),
                                &frmMain::mnuBufferClear_Click);
    tools->addSeparator();
    m_mnuToolsOptions = addEntry(tools, "mnuToolsOptions", QStringLiteral("COMポート設定(&O)..."),
                                 &frmMain::mnuToolsOptions_Click);

    // The half-width sound mark after ヘルプ is part of the caption.
    QMenu* help = bar->addMenu(QStringLiteral("ヘルプﾟ(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    m_mnuHelpContents = addEntry(help, "mnuHelpContents", QStringLiteral("目次(&C)"),
                                 &frmMain::mnuHelpContents_Click);
    help->addSeparator();
    m_mnuHelpAbout = addEntry(help, "mnuHelpAbout", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"),
                              &frmMain::mnuHelpAbout_Click);
}

// ---------------------------------------------------------------------------------------------
// Window load and unload

void frmMain::Form_Load() {
    const Settings settings(m_settings);
    const QPoint wanted(twipsToPixelsX(settings.mainLeft()), twipsToPixelsY(settings.mainTop()));
    move(placeOnScreen(wanted, sizeHint()));

    fillSizeList(kSizeListLast);
    // A saved line beyond the list selects the nearest line there is.
    selectSize(std::clamp(static_cast<int>(settings.accessSize()), 0, m_cmbSize->count() - 1));
    m_state.AccessSize = m_cmbSize->currentIndex() + 4;
}

QPoint frmMain::placeOnScreen(QPoint wanted, QSize size) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return wanted;
    // The window fits when the start of its title bar lies on a screen; a window dragged partly
    // past an edge keeps its place.
    const QRect grip(wanted, QSize(std::min(size.width(), 200), 30));
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().intersects(grip)) return wanted;
    }
    QPoint best = wanted;
    qint64 bestDistance = -1;
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        const int maxX = std::max(area.left(), area.right() + 1 - size.width());
        const int maxY = std::max(area.top(), area.bottom() + 1 - size.height());
        const QPoint p(std::clamp(wanted.x(), area.left(), maxX),
                       std::clamp(wanted.y(), area.top(), maxY));
        const qint64 dx = p.x() - wanted.x();
        const qint64 dy = p.y() - wanted.y();
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = p;
        }
    }
    return best;
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (!confirmDiscard(tr("終了する前に、変更を保存しますか？"))) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

void frmMain::Form_Unload() {
    if (!isMinimized()) {
        const QPoint p = pos();
        const float left = static_cast<float>(p.x() * 1440.0 / logicalDpiX());
        const float top = static_cast<float>(p.y() * 1440.0 / logicalDpiY());
        Settings settings(m_settings);
        settings.setMainLeft(left);
        settings.setMainTop(top);
    }
    // Nothing else is saved or asked. The end is immediate even inside a running chip
    // operation, whose loop would otherwise carry on in a hidden window.
    emit unloaded();
    if (m_exitAction) m_exitAction();
}

void frmMain::mnuFileExit_Click() {
    close();
}

void frmMain::mnuHelpAbout_Click() {
    if (!m_about) return;
    // Over the main window, which it was not created as a child of.
    m_about->adjustSize();
    m_about->move(frameGeometry().center() - m_about->rect().center());
    m_about->exec();
}

void frmMain::setCaption(const std::string& suffix) {
    m_editing->captionSuffix = suffix;
    updateCaption();
}

// ---------------------------------------------------------------------------------------------
// Device list and size list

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
        // A saved entry that cannot be used gives way to the nearest one that can.
        for (int d = 1; !m_hasDevice && d < count; ++d) {
            if (saved - d >= 0) selectDevice(saved - d);
            if (!m_hasDevice && saved + d < count) selectDevice(saved + d);
        }
    }
    m_state.Updating = false;
    updateCommandEnabling();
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
    const DevRow& row = m_table.DevTable[static_cast<std::size_t>(i)];

    setPanel(4, m_state.DevNote);

    const QString memSize = QString::number(qint64{1} << m_state.MemSize);
    QString pageText;
    if (m_state.DevFamily == 2) {
        pageText = QStringLiteral("Mem. Size: ") + memSize + QStringLiteral(" byte\nPage Size: ") +
                   QString::number(m_state.PageSize) + QStringLiteral(" byte");
    } else if (m_state.DevFamily == 3) {
        pageText = QStringLiteral("Mem. Size: ") + memSize + QStringLiteral(" byte");
    }
    m_lblPageSize->setText(pageText);

    QString specLine;
    if (m_state.DevFamily == 2 || m_state.DevFamily == 3) {
        specLine = QStringLiteral("VDD:") + qs(row[8]) + QStringLiteral(" Endurance:") +
                   qs(row[9]) + QStringLiteral(" Density:") + qs(row[10]) +
                   QStringLiteral(" WriteSpeed:") + qs(row[11]) + QStringLiteral(" ClockSpeed:") +
                   qs(row[12]) + QStringLiteral(" ");
    }
    m_lblSpec->setText(specLine);

    setPanel(1, kWaitText);
    GridReset();
    Settings(m_settings).setDut(i);
    setPanel(1, "");

    const int old = m_cmbSize->currentIndex();
    fillSizeList(m_state.MemSize);
    if (old >= 0 && m_cmbSize->count() > 0) selectSize(std::min(old, m_cmbSize->count() - 1));
    updateCommandEnabling();
}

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

void frmMain::CmbSize_Click() {
    const int i = m_cmbSize->currentIndex();
    if (i < 0) return;
    Settings(m_settings).setAccessSize(i);
    m_state.AccessSize = i + 4;
}

// ---------------------------------------------------------------------------------------------
// Busy state

void frmMain::setBusy(bool busy) {
    m_busy = busy;
    const bool idle = !busy;
    m_grid->setEnabled(idle);
    updateCommandEnabling();
    // While a transfer runs nothing may recreate the buffer or reopen the port under it.
    m_comboDevice->setEnabled(idle);
    m_cmdSaveAs->setEnabled(idle);
    m_cmdPort->setEnabled(idle);
    m_mnuFileSaveAs->setEnabled(idle);
    m_mnuToolsOptions->setEnabled(idle);
    if (idle) m_textHex->setFocus();
}

void frmMain::updateCommandEnabling() {
    const bool ready = !m_busy && m_hasDevice;
    m_cmdReadAll->setEnabled(ready);
    m_cmdReadSingle->setEnabled(ready);
    m_cmdWriteAll->setEnabled(ready);
    m_cmdWriteSingle->setEnabled(ready);
    m_frame1->setEnabled(ready);
    m_cmbSize->setEnabled(ready);
    m_cmdOpen->setEnabled(ready);
    m_mnuFileOpen->setEnabled(ready);
    m_mnuBufferClear->setEnabled(ready);
    syncEditingActions();
}

// ---------------------------------------------------------------------------------------------
// Host

void frmMain::setPanel(int panel, const std::string& text) {
    if (panel < 1 || panel > 4) return;
    QLabel* label = m_panels[static_cast<std::size_t>(panel - 1)];
    label->setText(qs(text));
    label->setToolTip(label->text());  // a long note may not fit the panel
}

std::string frmMain::panelText(int panel) const {
    if (panel < 1 || panel > 4) return {};
    return m_panels[static_cast<std::size_t>(panel - 1)]->text().toStdString();
}

void frmMain::setMemo(const std::string& text) {
    m_lblMemo->setText(qs(text));
}

std::string frmMain::memoText() const {
    return m_lblMemo->text().toStdString();
}

void frmMain::processEvents() {
    QCoreApplication::processEvents();
}

void frmMain::selectSizeIndex(int index) {
    selectSize(index);
}

int frmMain::gridRow() const {
    const QModelIndex at = m_grid->currentIndex();
    return at.isValid() ? at.row() + 1 : 0;
}

int frmMain::gridCol() const {
    const QModelIndex at = m_grid->currentIndex();
    return at.isValid() ? at.column() + 1 : 0;
}

void frmMain::setCurrentCellText(const std::string& text) {
    m_model->setCellText(gridRow(), gridCol(), qs(text));
}

void frmMain::setGridCell(int row, int col) {
    if (row < 1 || col < 1 || row > m_model->rowCount() || col > HexGridModel::kColumns) {
        m_grid->setCurrentIndex(QModelIndex());
        return;
    }
    m_grid->setCurrentIndex(m_model->index(row - 1, col - 1));
}

QString frmMain::gridCellText(int row, int col) const {
    return m_model->cellText(row, col);
}

// ---------------------------------------------------------------------------------------------
// Grid

void frmMain::GridReset() {
    m_state.resetBuffer();
    // A blank buffer holds nothing to lose.
    setModified(false);
    m_model->clear();
    setGridCell(0, 0);
    GridFill();
}

void frmMain::GridFill() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string remembered = panelText(1);
    setPanel(1, kWaitText);
    QCoreApplication::processEvents();

    // Painting stays off while the rows change; the busy pointer and the wait text cover it.
    m_grid->setUpdatesEnabled(false);
    m_model->rebuild(m_state.DataBuf);
    setGridCell(1, 1);
    GridLayout();
    m_lblCheckSum->setText(qs(m_state.CheckSumText()));
    MSFGrid1_Click();
    setPanel(1, remembered);
    m_grid->setUpdatesEnabled(true);
    QGuiApplication::restoreOverrideCursor();
}

void frmMain::GridLayout() {
    QHeaderView* header = m_grid->horizontalHeader();
    const int byteWidth = gridColumnWidth(450, QStringLiteral("0xFF"));
    for (int c = 0; c < HexGridModel::kByteColumns; ++c)
        header->resizeSection(c, byteWidth);
    header->resizeSection(HexGridModel::kByteColumns,
                          gridColumnWidth(2000, QString(16, QChar(0xFF76))));
    m_grid->verticalHeader()->setFixedWidth(gridColumnWidth(700, QStringLiteral("0x000000")));
}

int frmMain::gridColumnWidth(int twips, const QString& widest) const {
    // The designed width, widened where this screen's font would cut the widest text short.
    const int textWidth = QFontMetrics(m_grid->font()).horizontalAdvance(widest) + 8;
    return std::max(twipsToPixelsX(twips), textWidth);
}

// ---------------------------------------------------------------------------------------------
// Data-modify panel

int frmMain::currentAddress() const {
    const int row = gridRow();
    const int col = gridCol();
    if (row < 1 || col < 1 || col > 16) return -1;
    const long long address = (row - 1) * 16LL + (col - 1);
    if (address >= static_cast<long long>(m_state.DataBuf.size())) return -1;
    return static_cast<int>(address);
}

void frmMain::MSFGrid1_Click() {
    if (gridCol() == 17) setGridCell(gridRow(), 16);
    if (m_state.Updating) return;
    showCellInPanel();
    // The next digits typed replace the value.
    m_textDec->setFocus();
    m_textHex->setFocus();
    m_textHex->selectAll();
}

void frmMain::showByteInPanel(int b, bool hex, bool dec, bool asc, bool bits) {
    m_model->setCellText(gridRow(), gridCol(),
                         HexGridModel::byteText(static_cast<std::uint8_t>(b)));
    if (dec) m_textDec->setText(QString::number(b));
    if (hex) m_textHex->setText(hexByte(b));
    if (asc) m_textAsc->setText(charQString(CharRule::Edit, static_cast<std::uint8_t>(b)));
    if (bits) {
        for (int i = 0; i < 8; ++i)
            ChkBin(i)->setChecked((b >> i) & 1);
    }
}

void frmMain::rebuildAsciiCell() {
    const int row = gridRow();
    const std::size_t first = static_cast<std::size_t>(row - 1) * 16;
    if (row < 1 || first + 16 > m_state.DataBuf.size()) return;
    const std::span<const std::uint8_t> bytes(m_state.DataBuf.data() + first, 16);
    m_model->setCellText(row, 17, qs(rowText(CharRule::Edit, bytes)));
}

void frmMain::Text_modify_hex_Change() {
    if (gridCol() == 17 || m_state.Updating) return;
    m_state.Updating = true;
    const int address = currentAddress();
    if (address >= 0) {
        // The last four characters, left-padded with zeros; anything but 0-9 and A-F counts 0.
        QString text = m_textHex->text().right(4).rightJustified(4, u'0').toUpper();
        int value = 0;
        for (QChar c : text)
            value = value * 16 + hexDigitValue(c);
        std::uint8_t& b = m_state.DataBuf[static_cast<std::size_t>(address)];
        const std::uint8_t old = b;
        if (value <= 255) b = static_cast<std::uint8_t>(value);
        if (b != old) bufferEdited();
        showByteInPanel(b, false, true, true, true);
        rebuildAsciiCell();
        m_lblCheckSum->setText(qs(m_state.CheckSumText()));
    }
    m_state.Updating = false;
}

void frmMain::Text_modify_dec_Change() {
    if (gridCol() == 17 || m_state.Updating) return;
    m_state.Updating = true;
    const int address = currentAddress();
    if (address >= 0) {
        bool ok = false;
        double value = m_textDec->text().trimmed().toDouble(&ok);
        ok = ok && std::isfinite(value);
        if (ok && value > 255) {
            m_textDec->setText(QStringLiteral("255"));
            value = 255;
        }
        std::uint8_t& b = m_state.DataBuf[static_cast<std::size_t>(address)];
        const std::uint8_t old = b;
        if (ok) {
            const double rounded = std::nearbyint(value);  // halves to the even neighbour
            if (rounded >= 0 && rounded <= 255) b = static_cast<std::uint8_t>(rounded);
        }
        if (b != old) bufferEdited();
        showByteInPanel(b, true, false, true, true);
        rebuildAsciiCell();
        m_lblCheckSum->setText(qs(m_state.CheckSumText()));
    }
    m_state.Updating = false;
}

void frmMain::Text_modify_asc_Change() {
    if (gridCol() == 17 || m_state.Updating) return;
    m_state.Updating = true;
    const int address = currentAddress();
    if (address >= 0) {
        std::uint8_t& b = m_state.DataBuf[static_cast<std::size_t>(address)];
        const std::uint8_t old = b;
        if (auto code = singleByteCode(m_textAsc->text().toStdString())) b = *code;
        if (b != old) bufferEdited();
        showByteInPanel(b, true, true, false, true);
        rebuildAsciiCell();
        m_lblCheckSum->setText(qs(m_state.CheckSumText()));
    }
    m_state.Updating = false;
}

void frmMain::ChkBin_Click(int) {
    if (gridCol() == 17 || m_state.Updating) return;
    m_state.Updating = true;
    const int address = currentAddress();
    if (address >= 0) {
        int value = 0;
        for (int i = 0; i < 8; ++i) {
            if (ChkBin(i)->isChecked()) value |= 1 << i;
        }
        std::uint8_t& b = m_state.DataBuf[static_cast<std::size_t>(address)];
        if (b != value) bufferEdited();
        b = static_cast<std::uint8_t>(value);
        showByteInPanel(b, true, true, true, false);
        rebuildAsciiCell();
        m_lblCheckSum->setText(qs(m_state.CheckSumText()));
    }
    m_state.Updating = false;
}

bool frmMain::Text_modify_hex_KeyPress(QKeyEvent* event) {
    const int key = event->key();
    const QString text = event->text();
    if (key == Qt::Key_Backspace) return false;
    // X11 gives Delete (also the keypad's) the text DEL; it still makes no character here.
    if (key == Qt::Key_Delete || text == QStringLiteral("\x7F")) return false;
    // Focus moves are not typing.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
        !(event->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    // Keys that make no character (arrows, Home, End, also with Ctrl) are not filtered.
    if (text.isEmpty()) return false;
    const bool chord = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (chord || text.size() != 1) return true;  // clipboard shortcuts and the like
    const QChar upper = text[0].toUpper();
    const bool hex = (upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'F');
    if (!hex) return true;
    if (upper == text[0]) return false;
    m_textHex->insert(QString(upper));
    return true;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_textHex && event->type() == QEvent::KeyPress) {
        return Text_modify_hex_KeyPress(static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::Wheel && (watched == m_comboDevice || watched == m_cmbSize) &&
        !static_cast<QWidget*>(watched)->hasFocus()) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::Paint && qobject_cast<QAbstractButton*>(watched) &&
        watched->parent() == m_grid) {
        // The top-left fixed cell carries the address column's caption.
        auto* corner = static_cast<QAbstractButton*>(watched);
        QPainter painter(corner);
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.palette.setCurrentColorGroup(m_grid->isEnabled() ? QPalette::Active
                                                                : QPalette::Disabled);
        option.rect = corner->rect();
        option.text = m_model->cellText(0, 0);
        option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.state |= QStyle::State_Raised | QStyle::State_Horizontal | QStyle::State_Enabled;
        painter.setFont(m_grid->font());
        m_grid->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace zanto
