/*
 * Shows the bytes in which chip and buffer differ as a three-column table, and writes the same
 * list to a text file. setMismatches copies a list into the model and resets the summary, the save
 * message and the Save button with it. The table, cellText and saveText all read that one copy, so
 * a saved file holds what the table shows. Activating a row sends its address out as a signal.
 * Pressing Save runs from the file dialog through saveText to a message under the table.
 */
#include "VerifyListWindow.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>

#include "HexDialogs.h"
#include "transfer/TransferRules.h"

namespace zanto {

namespace {

// As the grid's row addresses and the status texts show it.
QString addressText(std::int32_t address) {
    return QString::fromStdString(HexAddressText(address));
}

// Pads to two digits, so 10 gives "0A" and the columns stay even.
QString byteText(std::uint8_t b) {
    return QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper();
}

}  // namespace

// A plain table over the mismatch list; a failed verify of a large chip can hold every address,
// so the view asks for the visible rows only.
class VerifyListModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void set(const std::vector<VerifyListEntry>& entries) {
        // The row count changes with the list, so the swap must lie between the begin and end
        // calls; without them the view would keep indexes into rows that are gone.
        beginResetModel();
        m_entries = entries;
        endResetModel();
    }
    const std::vector<VerifyListEntry>& entries() const { return m_entries; }

    QString text(int row, int column) const {
        // cellText passes its caller's row straight in, so a row outside the list gives an empty
        // string instead of an out-of-range read. An unknown column ends the same way in the
        // default case.
        if (row < 0 || row >= rowCount()) return {};
        const VerifyListEntry& e = m_entries[static_cast<std::size_t>(row)];
        switch (column) {
            case 0:
                return addressText(e.address);
            case 1:
                return byteText(e.buffer);
            case 2:
                return byteText(e.chip);
            default:
                return {};
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A valid parent is a cell, and cells of a flat table have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) return text(index.row(), index.column());
        if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        switch (section) {
            case 0:
                // The model has no Q_OBJECT, so its own tr() would search the base class's
                // context; the headings are looked up under the window's.
                return VerifyListWindow::tr("アドレス");
            case 1:
                return VerifyListWindow::tr("バッファ");
            case 2:
                return VerifyListWindow::tr("チップ");
            default:
                return {};
        }
    }

private:
    std::vector<VerifyListEntry> m_entries;
};

VerifyListWindow::VerifyListWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmVerifyList"));
    setWindowTitle(tr("ベリファイ結果"));

    // Widgets made without a parent here are given to the window when the layout takes them in.
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("LblVerifySummary"));
    m_summary->setTextFormat(Qt::PlainText);

    m_model = new VerifyListModel(this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("VerifyList"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Fixed sections: sizing to contents would measure every row of a long list.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The sample has six hex digits, one more than the shortest address in the saved text, and 24
    // pixels are left as margin.
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("0x000000")) + 24;
    for (int c = 0; c < 3; ++c)
        m_table->horizontalHeader()->resizeSection(c, width);
    m_table->setMinimumWidth(3 * width + m_table->verticalScrollBar()->sizeHint().width() + 4);

    m_saveResult = new QLabel;
    m_saveResult->setObjectName(QStringLiteral("LblVerifySaved"));
    // This label shows file paths, and plain text keeps a name with "<" or "&" from being read as
    // markup.
    m_saveResult->setTextFormat(Qt::PlainText);
    m_saveResult->setWordWrap(true);

    m_save = new QPushButton(tr("テキストで保存(&S)..."));
    m_save->setObjectName(QStringLiteral("CmdVerifySave"));
    m_close = new QPushButton(tr("閉じる"));
    m_close->setObjectName(QStringLiteral("CmdVerifyClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_saveResult);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &VerifyListWindow::saveClicked);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto activated = [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // No sorting or filtering proxy sits between view and model, so the view's row is directly
        // the index into the list.
        emit addressActivated(m_model->entries()[static_cast<std::size_t>(index.row())].address);
    };
    // A double click or Enter, as the style defines activation.
    connect(m_table, &QTableView::activated, this, activated);
    // Must come after the model, both labels and the Save button exist, since it writes to all of
    // them.
    clearResult();
}

VerifyListWindow::~VerifyListWindow() = default;

void VerifyListWindow::setMismatches(const std::vector<VerifyListEntry>& mismatches) {
    m_model->set(mismatches);
    // An earlier save message spoke of the list just replaced.
    m_saveResult->clear();
    m_save->setEnabled(!mismatches.empty());
    if (mismatches.empty()) {
        m_summary->setText(tr("一致しないバイトはありません。"));
    } else {
        m_summary->setText(
            tr("%n バイトが一致しません。", nullptr, static_cast<int>(mismatches.size())));
    }
}

void VerifyListWindow::clearResult() {
    // The order matters: setMismatches with an empty list writes the summary of a verify without
    // differences, which the next line replaces. Swapped, the window would report a match although
    // there is no result.
    setMismatches({});
    m_summary->setText(tr("ベリファイの結果はありません。"));
}

const std::vector<VerifyListEntry>& VerifyListWindow::mismatches() const {
    return m_model->entries();
}

QString VerifyListWindow::cellText(int row, int column) const {
    return m_model->text(row, column);
}

QByteArray VerifyListWindow::text(const std::vector<VerifyListEntry>& mismatches) {
    QByteArray out;
    // A line takes 14 bytes: "0x" and five digits, a space, two digits, a space, two digits and
    // the newline. An address above 0xFFFFF takes more digits, and the array then grows by itself.
    out.reserve(static_cast<qsizetype>(mismatches.size()) * 14);
    // Even an eight-digit address needs only 17 characters and the terminating zero.
    char line[32];
    for (const VerifyListEntry& e : mismatches) {
        const int n = std::snprintf(line, sizeof line, "0x%05X %02X %02X\n",
                                    static_cast<unsigned>(e.address), e.buffer, e.chip);
        out.append(line, n);
    }
    return out;
}

bool VerifyListWindow::saveText(const QString& path, QString& error) const {
    QSaveFile file(path);
    // Opened without the Text flag, so lines end in a bare "\n" on every platform.
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = text(mismatches());
    // commit() runs only after a complete write; it is what puts the new file in place of the old
    // one. After a short write the file at the path stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

void VerifyListWindow::saveClicked() {
    QFileDialog dialog(this);
    dialog.setObjectName(QLatin1String(kSaveDialogName));
    dialog.setWindowTitle(tr("ベリファイ結果の保存"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({tr("テキスト ファイル (*.txt)"), tr("すべてのファイル (*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Its own last folder, else where the HEX files are saved, else (none, or the program's
    // folder of an installed tree) the home folder.
    const QString folder = !m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir()
                               ? m_lastFolder
                               : (m_saveFolder ? m_saveFolder() : QString());
    // The folder is empty here when the last one is unset or gone and no m_saveFolder callback was
    // given.
    StartDialogIn(dialog, folder);
    dialog.selectFile(QStringLiteral("verify.txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    // Remembered before the save is tried, so the next dialog opens here even after a failure.
    // Cancelling changes neither this folder nor the message shown.
    m_lastFolder = QFileInfo(path).absolutePath();
    QString error;
    if (saveText(path, error)) {
        m_saveResult->setText(tr("%1 に保存しました。").arg(QDir::toNativeSeparators(path)));
    } else {
        // Both values go into one arg() call: with chained calls, a "%2" inside the path would be
        // taken for the second placeholder.
        m_saveResult->setText(
            tr("%1 に保存できません (%2)。").arg(QDir::toNativeSeparators(path), error));
    }
}

}  // namespace zanto
