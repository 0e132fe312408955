// The main window's layout: the separator under the menu bar, the byte and block access boxes,
// the file buttons, and where each area goes.
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "ButtonIcons.h"
#include "frmMain.h"

namespace zanto {

namespace {

// Creates the main window's widgets and puts them into nested layouts. buildWindow drives the
// work: the build functions store their widgets in members, buildWindow places them, hands the
// finished tree to the window and connects the signals last. A build function must therefore run
// before the lines that add or connect its widgets.
QPushButton* commandButton(const char* name, const QString& caption, ButtonPicture picture) {
    auto* button = new QPushButton(buttonIcon(picture), caption);
    button->setObjectName(QLatin1String(name));
    button->setIconSize(QSize(24, 24));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

void frmMain::buildWindow() {
    // The widgets are created without parents. The layouts reparent them to central, and
    // setCentralWidget then gives the whole tree to the window, which deletes it.
    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 4);
    outer->setSpacing(0);
    buildSeparator(outer);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 6, 8, 0);
    body->setSpacing(6);
    // The stretch gives the body all the height that the separator leaves.
    outer->addLayout(body, 1);

    QGridLayout* deviceBox = buildDeviceArea();
    // These two calls set m_frame3 and m_frame2, which the top row adds below.
    buildByteAccessBox();
    buildBlockAccessBox();
    QVBoxLayout* fileButtons = buildFileButtons();

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addLayout(deviceBox, 1);
    top->addWidget(m_frame3, 0, Qt::AlignTop);
    top->addWidget(m_frame2, 0, Qt::AlignTop);
    top->addLayout(fileButtons);
    body->addLayout(top);
    body->addWidget(m_lblSpec);

    // Sets m_grid and m_lblCheckSum, both placed below. The change handlers of the modify panel
    // also ask the grid for its current cell.
    buildGrid();
    QWidget* sideWidget = buildModifyPanel();

    auto* middle = new QGridLayout;
    middle->setHorizontalSpacing(8);
    middle->setVerticalSpacing(2);
    middle->addWidget(m_grid, 0, 0);
    middle->addWidget(sideWidget, 0, 1);
    middle->addWidget(m_lblCheckSum, 1, 0);
    // Spare height goes to the grid's row and spare width to the panel's column. The grid itself
    // has a fixed width from buildGrid, so only the panel grows sideways.
    middle->setRowStretch(0, 1);
    middle->setColumnStretch(1, 1);
    body->addLayout(middle, 1);

    setCentralWidget(central);
    buildStatusBar();
    buildTransferStatus();
    connectDeviceArea();
    // Last, because connect needs buttons that already exist.
    connectCommandButtons();
}

void frmMain::buildSeparator(QVBoxLayout* outer) {
    // Two-tone separator under the menu bar: gray with white a hair below it.
    m_line1 = new QFrame;
    m_line1->setObjectName(QStringLiteral("Line1"));
    m_line2 = new QFrame;
    m_line2->setObjectName(QStringLiteral("Line2"));
    for (QFrame* line : {m_line1, m_line2}) {
        line->setFixedHeight(1);
        // A plain frame paints no background of its own; with this it fills itself with the
        // palette's Window colour set below.
        line->setAutoFillBackground(true);
    }
    QPalette gray = m_line1->palette();
    gray.setColor(QPalette::Window, QColor(128, 128, 128));
    m_line1->setPalette(gray);
    QPalette white = m_line2->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_line2->setPalette(white);
    outer->addWidget(m_line1);
    // The 20 twips run from the top of one line to the top of the next, so the first line's own
    // pixel is taken off. If they come to 2 pixels, a gap of 1 is left; the max keeps the gap from
    // going negative if they come to 0.
    outer->addSpacing(std::max(0, twipsToPixelsY(20) - 1));
    outer->addWidget(m_line2);
}

void frmMain::buildByteAccessBox() {
    m_cmdReadSingle =
        commandButton("Cmd_READ_single", QStringLiteral("Byte Read"), ButtonPicture::ByteRead);
    m_cmdWriteSingle =
        commandButton("Cmd_WRITE_single", QStringLiteral("Byte Write"), ButtonPicture::ByteWrite);

    m_frame3 = new QGroupBox(tr("バイト アクセス"));
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    auto* byteBox = new QGridLayout(m_frame3);
    byteBox->addWidget(m_cmdReadSingle, 0, 0);
    byteBox->addWidget(m_cmdWriteSingle, 0, 1);
    auto* label4 = new QLabel(tr("１Byteのリードとライト"));
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setAlignment(Qt::AlignCenter);
    // Row 1, spanning both button columns.
    byteBox->addWidget(label4, 1, 0, 1, 2);
}

void frmMain::buildBlockAccessBox() {
    m_cmdReadAll =
        commandButton("Cmd_READ_all", QStringLiteral("Block Read"), ButtonPicture::BlockRead);
    m_cmdWriteAll =
        commandButton("Cmd_WRITE_all", QStringLiteral("Block Write"), ButtonPicture::BlockWrite);

    m_frame2 = new QGroupBox(tr("ブロック アクセス"));
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    auto* blockBox = new QGridLayout(m_frame2);
    blockBox->addWidget(m_cmdReadAll, 0, 0);
    blockBox->addWidget(m_cmdWriteAll, 0, 1);
    auto* label3 = new QLabel(tr("サイズ(Byte)"));
    label3->setObjectName(QStringLiteral("Label3"));
    m_cmbSize = new QComboBox;
    m_cmbSize->setObjectName(QStringLiteral("CmbSize"));
    // A size can only be picked from the list, so no free text needs checking.
    m_cmbSize->setEditable(false);
    m_cmbSize->setMaxVisibleItems(14);
    label3->setBuddy(m_cmbSize);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(label3);
    sizeRow->addWidget(m_cmbSize, 1);
    // The size goes into row 2. Nothing in this function fills row 1, and buildTransferControls is
    // given the same grid.
    blockBox->addLayout(sizeRow, 2, 0, 1, 2);
    buildTransferControls(blockBox);
}

QVBoxLayout* frmMain::buildFileButtons() {
    m_cmdOpen = commandButton("Cmd_Open", tr("開く"), ButtonPicture::Open);
    m_cmdSaveAs = commandButton("Cmd_SaveAs", tr("保存"), ButtonPicture::Save);
    m_cmdPort = commandButton("Cmd_Port", tr("通信ポート"), ButtonPicture::Port);

    auto* fileButtons = new QVBoxLayout;
    fileButtons->setSpacing(4);
    fileButtons->addWidget(m_cmdOpen);
    fileButtons->addWidget(m_cmdSaveAs);
    fileButtons->addWidget(m_cmdPort);
    // Takes up the spare height so that the buttons stay together at the top.
    fileButtons->addStretch(1);
    return fileButtons;
}

void frmMain::connectCommandButtons() {
    // The F5 and F6 menu entries call the two block slots directly. A disabled button emits no
    // clicked signal, but a direct call passes that by, so those entries test isEnabled
    // themselves.
    connect(m_cmdReadAll, &QPushButton::clicked, this, &frmMain::Cmd_READ_all_Click);
    connect(m_cmdReadSingle, &QPushButton::clicked, this, &frmMain::Cmd_READ_single_Click);
    connect(m_cmdWriteAll, &QPushButton::clicked, this, &frmMain::Cmd_WRITE_all_Click);
    connect(m_cmdWriteSingle, &QPushButton::clicked, this, &frmMain::Cmd_WRITE_single_Click);
    // This slot and the next only forward to the File menu's slots, so button and menu run the
    // same code.
    connect(m_cmdOpen, &QPushButton::clicked, this, &frmMain::Cmd_Open_Click);
    connect(m_cmdSaveAs, &QPushButton::clicked, this, &frmMain::Cmd_SaveAs_Click);
    connect(m_cmdPort, &QPushButton::clicked, this, &frmMain::Cmd_Port_Click);
}

}  // namespace zanto
