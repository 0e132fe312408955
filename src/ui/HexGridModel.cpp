/*
 * Serves the bytes of a buffer to a Qt table view as rows of hex cells with a text column. Callers
 * use grid coordinates, where row 0 and column 0 are the headers, while Qt uses indexes from 0
 * without them; the two differ by one in each direction. cellText is the common source of text: it
 * prefers a text set for a single cell and otherwise formats the model's own copy of the bytes.
 * Marked addresses are kept apart and only affect the background.
 */
#include "HexGridModel.h"

#include <span>
#include <utility>

#include "buffer/CharRules.h"
#include "transfer/TransferRules.h"

namespace zanto {

HexGridModel::HexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The marks survive both this and rebuild; only the bytes and the single cell texts go.
void HexGridModel::clear() {
    beginResetModel();
    m_bytes.clear();
    m_rows = 0;
    m_changed.clear();
    endResetModel();
}

void HexGridModel::rebuild(const std::vector<std::uint8_t>& bytes) {
    beginResetModel();
    m_bytes = bytes;
    // Whole rows only: 40 bytes give 2 rows and the last 8 are not shown. cellText relies on this
    // when it reads a full row without checking the size.
    m_rows = static_cast<int>(bytes.size() / kByteColumns);
    m_changed.clear();
    endResetModel();
}

// Replaces only what the cell shows; m_bytes stays as it was, so the row's text column does not
// follow unless it is set too.
void HexGridModel::setCellText(int gridRow, int gridCol, const QString& text) {
    if (gridRow < 1 || gridRow > m_rows || gridCol < 0 || gridCol > kColumns) return;
    m_changed.insert(key(gridRow, gridCol), text);
    if (gridCol == 0) {
        emit headerDataChanged(Qt::Vertical, gridRow - 1, gridRow - 1);
    } else {
        const QModelIndex at = index(gridRow - 1, gridCol - 1);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }
}

QString HexGridModel::cellText(int gridRow, int gridCol) const {
    if (gridRow == 0) {
        // The fixed corner above the addresses names the address column.
        if (gridCol == 0) return QStringLiteral("Adr.");
        return headerData(gridCol - 1, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    if (gridRow < 1 || gridRow > m_rows || gridCol < 0 || gridCol > kColumns) return {};
    auto changed = m_changed.constFind(key(gridRow, gridCol));
    if (changed != m_changed.constEnd()) return *changed;
    // Grid row 3, column 5 gives 32 + 4, the byte at address 36.
    const std::size_t first = static_cast<std::size_t>(gridRow - 1) * kByteColumns;
    if (gridCol == 0) return addressText(static_cast<int>(first));
    if (gridCol <= kByteColumns)
        return byteText(m_bytes[first + static_cast<std::size_t>(gridCol - 1)]);
    return QString::fromStdString(
        rowText(CharRule::GridRebuild,
                std::span<const std::uint8_t>(m_bytes.data() + first, kByteColumns)));
}

void HexGridModel::setMarkedAddresses(const std::vector<std::int32_t>& addresses) {
    QSet<int> next;
    next.reserve(static_cast<qsizetype>(addresses.size()));
    for (std::int32_t a : addresses)
        next.insert(a);
    if (next == m_marked) return;
    // Only the rows whose marks come or go are repainted.
    QSet<int> rows;
    // Rows of the old set are needed to erase marks and rows of the new one to draw them; address
    // 37 is in model row 2.
    for (int a : std::as_const(m_marked))
        rows.insert(a / kByteColumns);
    for (int a : std::as_const(next))
        rows.insert(a / kByteColumns);
    // Replaced before the signals, since a view may ask for the data while handling them.
    m_marked = std::move(next);
    // Past 64 rows, one signal over all byte cells replaces a long series of single ones.
    if (rows.size() > 64) {
        if (m_rows > 0) emit dataChanged(index(0, 0), index(m_rows - 1, kByteColumns - 1));
        return;
    }
    for (int r : std::as_const(rows)) {
        // A mark past the last row stays in the set but has no index to report.
        if (r < m_rows) emit dataChanged(index(r, 0), index(r, kByteColumns - 1));
    }
}

QString HexGridModel::addressText(int address) {
    return QString::fromStdString(HexAddressText(address));
}

QString HexGridModel::byteText(std::uint8_t b) {
    return QString::fromStdString(HexByteText(b));
}

int HexGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int HexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant HexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return cellText(index.row() + 1, index.column() + 1);
        case Qt::TextAlignmentRole:
            return index.column() < kByteColumns ? QVariant(Qt::AlignCenter)
                                                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            if (index.column() < kByteColumns &&
                m_marked.contains(index.row() * kByteColumns + index.column())) {
                return markColour();
            }
            return {};
        default:
            return {};
    }
}

QVariant HexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= kColumns) return {};
        switch (role) {
            case Qt::DisplayRole:
                return section < kByteColumns
                           ? QString(byteText(static_cast<std::uint8_t>(section)))
                           : QStringLiteral("ASCII");
            case Qt::TextAlignmentRole:
                return section < kByteColumns ? QVariant(Qt::AlignCenter)
                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
            default:
                return {};
        }
    }
    if (section < 0 || section >= m_rows) return {};
    switch (role) {
        case Qt::DisplayRole:
            // Going through cellText lets an address text set with setCellText show up here.
            return cellText(section + 1, 0);
        case Qt::TextAlignmentRole:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

Qt::ItemFlags HexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace zanto
