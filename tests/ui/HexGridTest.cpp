// The hex grid: reset, rebuild texts, header and widths, the single-cell changes between
// rebuilds.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include "UiTestSupport.h"
#include "ui/HexGridModel.h"

namespace zanto::test {
namespace {

// Checks what the grid shows against the device buffer, from the whole-grid reset and rebuild down
// to single cells, fonts and colours. The buffer in the rig's state and the texts in the grid are
// separate: a change to the buffer appears only after GridFill, and GridReset sets both back to
// 0xFF. Most expected values follow from the buffer size at 16 bytes to a row. gridCellText counts
// the header row and the address column as 0, while the model counts its rows and columns from 0
// without them.
const QString kDots16 = QString::fromUtf8("････････････････");

TEST(HexGrid, ResetGivesErasedCellsAndAddressesForTheDevice) {
    MainWindowRig rig(testTable(), false);  // 24C01
    frmMain& w = *rig.window;
    // 128 bytes at 16 to a row give 8 rows. The 17 columns are the 16 bytes and the text; the
    // addresses are not a model column.
    ASSERT_EQ(w.gridModel()->rowCount(), 8);
    EXPECT_EQ(w.gridModel()->columnCount(), 17);
    for (int row = 1; row <= 8; ++row) {
        EXPECT_EQ(w.gridCellText(row, 0),
                  QStringLiteral("0x%1").arg((row - 1) * 16, 6, 16, QChar(u'0')));
        for (int col = 1; col <= 16; ++col)
            EXPECT_EQ(w.gridCellText(row, col), "0xFF");
        EXPECT_EQ(w.gridCellText(row, 17), kDots16);
    }
    EXPECT_EQ(w.gridCellText(8, 0), "0x000070");
    // The sum of the bytes in hex: 128 * 0xFF = 32640 = 0x7F80.
    EXPECT_EQ(w.LblCheckSUM()->text(), "CheckSum:7F80");
    EXPECT_EQ(w.gridRow(), 1);
    EXPECT_EQ(w.gridCol(), 1);
}

TEST(HexGrid, HeaderTexts) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    QStringList expected;
    // Upper-casing the digits also turns the prefix into "0X", so that is put back: 10 becomes
    // "0x0a", then "0X0A", then "0x0A".
    for (int i = 0; i < 16; ++i)
        expected << QStringLiteral("0x%1").arg(i, 2, 16, QChar(u'0')).toUpper().replace("0X", "0x");
    expected << "ASCII";
    for (int c = 0; c < 17; ++c) {
        EXPECT_EQ(w.gridModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                  expected[c]);
    }
    // The header row read through the grid, the address column's corner included.
    EXPECT_EQ(w.gridCellText(0, 0), "Adr.");
    for (int c = 1; c <= 17; ++c)
        EXPECT_EQ(w.gridCellText(0, c), expected[c - 1]) << c;
    EXPECT_EQ(w.gridModel()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignCenter));
    EXPECT_EQ(w.gridModel()->headerData(16, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignLeft | Qt::AlignVCenter));
}

TEST(HexGrid, ColumnWidthsFollowTheTwipsAndNeverCutTheText) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    QHeaderView* header = w.MSFGrid1()->horizontalHeader();
    const QFontMetrics metrics(w.MSFGrid1()->font());
    // Two lower bounds hold at once: the converted twips width, and the text's own width plus 6
    // pixels. Which one decides depends on the font and the screen, so exact widths are not
    // compared.
    for (int c = 0; c < 16; ++c) {
        EXPECT_GE(header->sectionSize(c), w.twipsToPixelsX(450));
        EXPECT_GE(header->sectionSize(c), metrics.horizontalAdvance("0xFF") + 6);
    }
    EXPECT_GE(header->sectionSize(16), w.twipsToPixelsX(2000));
    EXPECT_GE(w.MSFGrid1()->verticalHeader()->width(), metrics.horizontalAdvance("0x000000") + 6);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
}

TEST(HexGrid, RebuildTextRule) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    // Samples both sides of the rule's borders. Space, comma, double quote, 0x00, 0x80, 0x9F and
    // 0xE0 become dots, while 0x21 and 0x7E appear as they are and 0x7F becomes a box. 0xA1 to
    // 0xDF are half-width katakana codes, in which 0xA5 is itself the middle dot, so its dot is
    // the character and not a substitute.
    const std::uint8_t row[16] = {0x20, 0x2C, 0x22, 0x21, 0x7E, 0x7F, 0xB1, 0xA5,
                                  0x41, 0x00, 0x80, 0x9F, 0xE0, 0xDF, 0xA1, 0x30};
    std::copy(std::begin(row), std::end(row), rig.state.DataBuf.begin());
    w.GridFill();
    EXPECT_EQ(w.gridCellText(1, 17), QString::fromUtf8("･･･!~\u25A1ｱ･A････ﾟ｡0"));
    EXPECT_EQ(w.gridCellText(1, 1), "0x20");
    EXPECT_EQ(w.gridCellText(1, 10), "0x00");
    EXPECT_EQ(w.gridCellText(1, 13), "0xE0");
}

TEST(HexGrid, LargestDeviceHas8192Rows) {
    MainWindowRig rig(testTable(), false);
    rig.window->selectDevice(3);
    // 131072 / 16 = 8192 rows, the last one starting at 8191 * 16 = 0x1FFF0.
    EXPECT_EQ(rig.window->gridModel()->rowCount(), 8192);
    EXPECT_EQ(rig.window->gridCellText(8192, 0), "0x01FFF0");
    // The checksum text keeps only the low 16 bits: 131072 * 0xFF = 0x1FE0000, which leaves 0000.
    EXPECT_EQ(rig.window->LblCheckSUM()->text(), "CheckSum:0000");
}

TEST(HexGrid, RebuildKeepsPanelOneAndReturnsToAddressZero) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    rig.clickCell(4, 9);
    w.setPanel(1, "読み出し終了。 (3sec)");
    // Differs from the old first byte, so the Hex box can show "12" only if the rebuild also
    // refreshed the data-modify panel.
    rig.state.DataBuf[0] = 0x12;
    w.GridFill();
    EXPECT_EQ(w.panelText(1), "読み出し終了。 (3sec)");
    EXPECT_EQ(w.gridRow(), 1);
    EXPECT_EQ(w.gridCol(), 1);
    EXPECT_EQ(w.Text_modify_hex()->text(), "12");
    EXPECT_EQ(w.panelText(3), "アドレス:0");
    EXPECT_TRUE(w.MSFGrid1()->updatesEnabled());
}

TEST(HexGrid, RebuildShowsTheWaitTextAndBusyPointerWhileItRuns) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    w.setPanel(1, "before");
    std::string seenText;
    bool seenBusyPointer = false;
    // Runs at the rebuild's one event pass.
    QTimer::singleShot(0, [&] {
        seenText = w.panelText(1);
        // overrideCursor() returns null when no override is set, so it is tested before its shape
        // is read.
        seenBusyPointer = QGuiApplication::overrideCursor() &&
                          QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    w.GridFill();
    EXPECT_EQ(seenText, "しばらくお待ちください。");
    EXPECT_TRUE(seenBusyPointer);
    EXPECT_EQ(w.panelText(1), "before");
    // The override cursors form a stack; null here shows that the rebuild took back what it had
    // set.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(HexGrid, GridKeepsItsTextsUntilTheNextRebuild) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    rig.state.DataBuf[0] = 0x00;  // changed behind the grid's back
    EXPECT_EQ(w.gridCellText(1, 1), "0xFF");
    w.setGridCell(2, 3);
    w.setCurrentCellText("0x5A");  // a single-byte read puts its result into one cell
    EXPECT_EQ(w.gridCellText(2, 3), "0x5A");
    EXPECT_EQ(w.gridCellText(2, 4), "0xFF");
    // Only the one cell's text changes; the row's text column does not follow.
    EXPECT_EQ(w.gridCellText(2, 17), kDots16);
    w.GridFill();
    EXPECT_EQ(w.gridCellText(1, 1), "0x00");
    // The 0x5A never reached the buffer, so the rebuild brings back the buffer's 0xFF.
    EXPECT_EQ(w.gridCellText(2, 3), "0xFF");
}

TEST(HexGrid, ResetDiscardsEditsAndShowsEmptyBuffer) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    rig.state.DataBuf.assign(rig.state.DataBuf.size(), 0);
    // Puts the zeros into the cells first; without it they would still show 0xFF, and the cell
    // check below would pass even if the reset left the grid alone.
    w.GridFill();
    w.GridReset();
    EXPECT_EQ(rig.state.DataBuf, std::vector<std::uint8_t>(128, 0xFF));
    EXPECT_EQ(w.gridCellText(3, 7), "0xFF");
    EXPECT_EQ(w.LblCheckSUM()->text(), "CheckSum:7F80");
}

// Under a dark colour scheme the cells take the scheme's base colour, and so does the empty
// area under the address column and under the rows.
TEST(HexGrid, CellsAndTheEmptyAreasUseThePalettesBaseColour) {
    MainWindowRig rig;  // 24C01: 8 rows, fewer than the grid shows
    frmMain& w = *rig.window;
    const QColor base(30, 32, 40);
    QPalette dark = w.palette();
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::Text, Qt::white);
    // Window and Button differ from Base, so an area painted with either of them is told apart
    // from one that uses the base colour.
    dark.setColor(QPalette::Window, QColor(50, 50, 50));
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::ButtonText, Qt::white);
    w.setPalette(dark);
    w.setGridCell(1, 1);  // the current cell is drawn selected, away from the one looked at
    QTableView* grid = w.MSFGrid1();
    // Lets the pending palette and repaint events run before the picture is taken.
    QApplication::processEvents();
    const QImage shot = grid->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    auto colourAt = [&](QWidget* child, QPoint p) {
        // The picture is in device pixels while widget positions are logical, so the mapped point
        // is scaled: at a ratio of 2, (10, 5) is read at (20, 10).
        const QPoint at = child->mapTo(grid, p) * ratio;
        return QColor(shot.pixel(at));
    };
    const QRect cell = grid->visualRect(w.gridModel()->index(3, 5));
    // One pixel in from the corner, to keep clear of the digits in the cell.
    EXPECT_EQ(colourAt(grid->viewport(), cell.topLeft() + QPoint(1, 1)), base) << "a cell";
    QHeaderView* rows = grid->verticalHeader();
    // The samples below lie 6 pixels under the last row, so the header must reach further down
    // than the rows do; otherwise they would hit a row or fall outside the widget.
    ASSERT_LT(rows->length() + 10, rows->height()) << "no empty area under the rows";
    EXPECT_EQ(colourAt(rows, QPoint(rows->width() / 2, rows->length() + 6)), base)
        << "under the address column";
    EXPECT_EQ(colourAt(grid->viewport(), QPoint(cell.left() + 1, rows->length() + 6)), base)
        << "under the rows";
}

TEST(HexGrid, ModelTextsForAddressesAndBytes) {
    EXPECT_EQ(HexGridModel::addressText(0), "0x000000");
    // Addresses are padded to six digits, so a five-digit one gets a leading zero.
    EXPECT_EQ(HexGridModel::addressText(0x1FFF0), "0x01FFF0");
    EXPECT_EQ(HexGridModel::byteText(0x0A), "0x0A");
    EXPECT_EQ(HexGridModel::byteText(0xFF), "0xFF");
}

}  // namespace
}  // namespace zanto::test
