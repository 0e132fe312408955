#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSet>
#include <cstdint>
#include <vector>

#include "buffer/GridColumns.h"

namespace zanto {

// The cells of MSFGrid1. Like the grid it stands for, it keeps its own texts: a rebuild takes a
// copy of DataBuf, and single cells (a byte read, an edit in the data-modify panel) are changed
// one at a time, so a buffer filled behind the grid's back does not show until the next rebuild.
//
// Model rows are the grid's data rows (model row 0 = grid row 1); model columns 0..15 are the
// bytes, 16 the text column (grid columns 1..17). The grid's row 0 and column 0 are the two
// headers.
class HexGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kByteColumns = zanto::kByteColumns;
    static constexpr int kColumns = kTextColumn;

    explicit HexGridModel(QObject* parent = nullptr);

    // The header only: no data rows.
    void clear();
    // A full rebuild from `bytes` (a whole number of 16-byte rows; a tail is not shown).
    void rebuild(const std::vector<std::uint8_t>& bytes);
    // Replaces the text of one cell (grid numbering) until the next rebuild.
    void setCellText(int gridRow, int gridCol, const QString& text);
    QString cellText(int gridRow, int gridCol) const;

    // Byte cells drawn in the mismatch colour (the last verify's differences) until the next
    // call; a rebuild keeps them.
    void setMarkedAddresses(const std::vector<std::int32_t>& addresses);
    bool isMarked(int address) const { return m_marked.contains(address); }
    int markedCount() const { return static_cast<int>(m_marked.size()); }
    static QColor markColour() { return QColor(255, 200, 80); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString addressText(int address);
    static QString byteText(std::uint8_t b);

private:
    int key(int gridRow, int gridCol) const { return gridRow * (kColumns + 1) + gridCol; }

    std::vector<std::uint8_t> m_bytes;
    int m_rows = 0;
    QHash<int, QString> m_changed;
    QSet<int> m_marked;
};

}  // namespace zanto
