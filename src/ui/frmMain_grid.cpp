// The main window's hex grid of DataBuf and the checksum label under it.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>

#include "GridLook.h"
#include "HexGridModel.h"
#include "buffer/DeviceState.h"
#include "buffer/GridColumns.h"
#include "frmMain.h"
#include "frmMainShared.h"

namespace zanto {

using namespace mainwindow;

// Builds the view in dependent steps: GridLayout measures with the grid's font and sizes the
// header sections, so it runs after the font, model and headers are set, and the fixed width is
// summed only after it.
void frmMain::buildGrid() {
    m_model = new HexGridModel(this);
    const QFont font = gridFont();
    m_grid = new QTableView;
    m_grid->setAccessibleName(tr("バッファのデータ"));
    m_grid->setObjectName(QStringLiteral("MSFGrid1"));
    m_grid->setFont(font);
    m_grid->setModel(m_model);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->setWordWrap(false);
    m_grid->setCornerButtonEnabled(false);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // QWidget::setStyle takes no ownership and does not reach child widgets. The window therefore
    // keeps the style in m_gridStyle, which must outlive the view, and each header is given it
    // separately.
    m_gridStyle = std::make_unique<GridStyle>();
    m_grid->setStyle(m_gridStyle.get());
    m_grid->horizontalHeader()->setStyle(m_gridStyle.get());
    m_grid->verticalHeader()->setStyle(m_gridStyle.get());
    m_grid->setItemDelegate(new GridDelegate(m_grid));
    const int rowHeight = std::max(twipsToPixelsY(240), QFontMetrics(font).height() + 2);
    for (QHeaderView* header : {m_grid->horizontalHeader(), m_grid->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        // resizeSection raises a width to this minimum, so with the style's own minimum a narrow
        // byte column could come out wider than GridLayout asked.
        header->setMinimumSectionSize(1);
    }
    m_grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_grid->verticalHeader()->setFixedWidth(twipsToPixelsX(700));
    m_grid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setFixedHeight(rowHeight);
    m_grid->setTextElideMode(Qt::ElideNone);
    // Room for the header and 20 data rows, as both have the height rowHeight, plus the frame at
    // top and bottom.
    m_grid->setMinimumHeight(rowHeight * 21 + 2 * m_grid->frameWidth());
    // QTableView offers no accessor for its corner button, so it is looked up by type. Without a
    // match no filter is installed.
    if (auto* corner = m_grid->findChild<QAbstractButton*>()) corner->installEventFilter(this);
    GridLayout();
    // As wide as its columns: the window's spare width goes to the panel beside it.
    int gridWidth = m_grid->verticalHeader()->width() + m_grid->horizontalHeader()->length();
    // The scroll bar's width is counted even while it is hidden, so the last column is not covered
    // when it appears.
    gridWidth += m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth();
    m_grid->setFixedWidth(gridWidth);

    m_lblCheckSum = new QLabel;
    m_lblCheckSum->setObjectName(QStringLiteral("LblCheckSUM"));
    m_lblCheckSum->setFont(font);

    // The signal comes from mouse clicks only. A cell made current by setGridCell does not pass
    // here, so GridFill calls MSFGrid1_Click itself.
    connect(m_grid, &QTableView::clicked, this, [this] { MSFGrid1_Click(); });
}

// Draws the corner as a single header section through the grid's own style, so that it matches the
// headers next to it.
void frmMain::paintGridCorner(QAbstractButton* corner) {
    // The top-left fixed cell carries the address column's caption.
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    // Replaces the colour group taken from the button, which would be Inactive while another
    // window has the focus. Only the grid's enabled state counts here.
    option.palette.setCurrentColorGroup(m_grid->isEnabled() ? QPalette::Active
                                                            : QPalette::Disabled);
    option.rect = corner->rect();
    option.text = m_model->cellText(0, 0);
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.state |= QStyle::State_Raised | QStyle::State_Horizontal | QStyle::State_Enabled;
    painter.setFont(m_grid->font());
    m_grid->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
}

// ---------------------------------------------------------------------------------------------
// Current cell

int frmMain::gridRow() const {
    // Cells are numbered from 1, because row 0 and column 0 are the fixed captions, while model
    // indexes start at 0. Index row 0 gives 1, and 0 means that there is no current cell.
    const QModelIndex at = m_grid->currentIndex();
    return at.isValid() ? at.row() + 1 : 0;
}

int frmMain::gridCol() const {
    const QModelIndex at = m_grid->currentIndex();
    return at.isValid() ? at.column() + 1 : 0;
}

// Changes only the text shown in the grid; DataBuf is left as it is.
void frmMain::setCurrentCellText(const std::string& text) {
    // The text column stands for the row's last byte (the chip commands take that address), so
    // a byte's text goes into that byte's cell.
    const int col = gridCol() == kTextColumn ? kByteColumns : gridCol();
    m_model->setCellText(gridRow(), col, qs(text));
}

// Takes numbers from 1, so (3, 5) becomes model index (2, 4). Anything outside the grid, such as
// (0, 0) or any cell while there are no rows, leaves no current cell.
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
// Rebuilds

void frmMain::GridReset() {
    m_state.resetBuffer();
    // Drops the verify result, the marked cells and the result list, which all refer to the bytes
    // just replaced.
    bufferChanged();
    // A blank buffer holds nothing to lose.
    setModified(false);
    // GridFill lets events run before it rebuilds, so the old rows and the current cell have to be
    // gone by then.
    m_model->clear();
    setGridCell(0, 0);
    GridFill();
}

// Redraws everything from DataBuf and makes the first cell current. A caller that wants another
// cell must set it afterwards.
void frmMain::GridFill() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string remembered = panelText(1);
    setPanel(1, kWaitText);
    // Lets the wait text appear before the rebuild holds up the event loop. Other waiting events
    // run here too, so DataBuf must already be in its final state.
    QCoreApplication::processEvents();

    // Painting stays off while the rows change; the busy pointer and the wait text cover it.
    m_grid->setUpdatesEnabled(false);
    m_model->rebuild(m_state.DataBuf);
    // Has to follow the rebuild, since setGridCell checks against the model's row count.
    setGridCell(1, 1);
    GridLayout();
    m_lblCheckSum->setText(qs(m_state.CheckSumText()));
    // Loads the first byte into the panel and, unless Updating is set, also moves the keyboard
    // focus to the hex box.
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
    // The text column comes right after the byte columns, so its index from 0 equals their number.
    header->resizeSection(HexGridModel::kByteColumns,
                          gridColumnWidth(2000, QString(16, QChar(0xFF76))));
    m_grid->verticalHeader()->setFixedWidth(gridColumnWidth(700, QStringLiteral("0x000000")));
}

// Returns the larger of the two widths in pixels. If the design gives 30 and the text measures 28,
// the 8 spare pixels make it 36, and 36 is used.
int frmMain::gridColumnWidth(int twips, const QString& widest) const {
    // The designed width, widened where this screen's font would cut the widest text short.
    const int textWidth = QFontMetrics(m_grid->font()).horizontalAdvance(widest) + 8;
    return std::max(twipsToPixelsX(twips), textWidth);
}

}  // namespace zanto
