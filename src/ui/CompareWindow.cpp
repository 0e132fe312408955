#include "ui/CompareWindow.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "app/Settings.h"
#include "buffer/DeviceState.h"
#include "hexfile/BinImage.h"
#include "i18n/Language.h"
#include "transfer/TransferRules.h"
#include "ui/HexDialogs.h"
#include "ui/HexGridModel.h"
#include "ui/frmMain.h"

namespace zanto {

namespace {

// Past this many ranges the list shows the first ones only; the marks and F8 cover all.
constexpr std::size_t kListedRanges = 10000;

QString rangeAddress(std::size_t a) {
    return QString::fromStdString(AddressText(a));
}

}  // namespace

CompareWindow::CompareWindow(frmMain& window) : QWidget(&window, Qt::Window), m_window(window) {
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(tr("比較"));

    m_source = new QLabel(tr("比較する相手を選んでください。"));
    m_source->setObjectName(QStringLiteral("LblCompareSource"));
    m_source->setTextFormat(Qt::PlainText);
    m_source->setWordWrap(true);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("LblCompareSummary"));
    m_summary->setTextFormat(Qt::PlainText);

    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("CompareList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({tr("先頭"), tr("末尾"), tr("バイト数")});
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("0x000000")) + 24;
    for (int c = 0; c < 3; ++c)
        m_list->header()->resizeSection(c, width);
    m_list->setMinimumWidth(3 * width + 24);

    m_file = new QPushButton(tr("ファイル(&F)..."));
    m_file->setObjectName(QStringLiteral("CmdCompareFile"));
    m_chip = new QPushButton(tr("チップ(&C)"));
    m_chip->setObjectName(QStringLiteral("CmdCompareChip"));
    m_chip->setToolTip(tr("チップを読み出して比較します (ベリファイと同じアクセス範囲)"));
    m_previous = new QPushButton(tr("前の相違(&P)"));
    m_previous->setObjectName(QStringLiteral("CmdComparePrevious"));
    m_previous->setToolTip(QStringLiteral("Shift+F8"));
    m_next = new QPushButton(tr("次の相違(&N)"));
    m_next->setObjectName(QStringLiteral("CmdCompareNext"));
    m_next->setToolTip(QStringLiteral("F8"));
    m_copy = new QPushButton(tr("相手の値を取り込む(&T)"));
    m_copy->setObjectName(QStringLiteral("CmdCompareCopy"));
    m_copy->setToolTip(tr("選んだ範囲 (選んでいなければ全部) を相手の値にします。元に戻せます。"));
    auto* close = new QPushButton(tr("閉じる"));
    close->setObjectName(QStringLiteral("CmdCompareClose"));

    auto* sources = new QHBoxLayout;
    sources->addWidget(m_file);
    sources->addWidget(m_chip);
    sources->addStretch(1);
    auto* moves = new QHBoxLayout;
    moves->addWidget(m_previous);
    moves->addWidget(m_next);
    moves->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_copy);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sources);
    layout->addWidget(m_source);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addLayout(moves);
    layout->addLayout(bottom);

    connect(m_file, &QPushButton::clicked, this, &CompareWindow::chooseFile);
    connect(m_chip, &QPushButton::clicked, this, &CompareWindow::readChip);
    connect(m_previous, &QPushButton::clicked, this, [this] { goToDifference(false); });
    connect(m_next, &QPushButton::clicked, this, [this] { goToDifference(true); });
    connect(m_copy, &QPushButton::clicked, this, &CompareWindow::copySelected);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { goToRange(m_list->indexOfTopLevelItem(item)); });
    showRanges();
}

void CompareWindow::setOther(std::vector<std::uint8_t> image, const QString& what) {
    m_other = std::move(image);
    m_hasOther = true;
    m_what = what;
    m_source->setText(tr("バッファと %1 を比較しています。").arg(what));
    bufferChanged();
}

void CompareWindow::bufferChanged() {
    if (!m_hasOther) return;
    // Every edit of the buffer comes here: closed, the window compares again only when shown
    // or asked for a difference.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    compare();
}

void CompareWindow::compareIfStale() {
    if (m_stale) compare();
}

void CompareWindow::compare() {
    m_stale = false;
    const auto& buf = m_window.state().DataBuf;
    // Another device's buffer: the other image no longer lines up with it.
    if (m_other.size() != buf.size()) {
        m_hasOther = false;
        m_other.clear();
        m_ranges.clear();
        m_source->setText(tr("バッファの大きさが変わりました。比較する相手を選び直してください。"));
        showRanges();
        return;
    }
    m_ranges = DiffRanges(buf, m_other);
    showRanges();
}

void CompareWindow::showRanges() {
    m_list->clear();
    std::size_t bytes = 0;
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < m_ranges.size(); ++i) {
        const DiffRange& r = m_ranges[i];
        bytes += r.count();
        if (i >= kListedRanges) continue;
        items << new QTreeWidgetItem(
            {rangeAddress(r.first), rangeAddress(r.last), QString::number(r.count())});
    }
    m_list->addTopLevelItems(items);
    if (!m_hasOther)
        m_summary->clear();
    else if (m_ranges.empty())
        m_summary->setText(tr("一致しました。"));
    else
        m_summary->setText(tr("相違 %1 か所、%2 バイト").arg(m_ranges.size()).arg(bytes));
    m_copy->setEnabled(!m_ranges.empty());
    m_previous->setEnabled(!m_ranges.empty());
    m_next->setEnabled(!m_ranges.empty());
    // The differing cells in the mismatch colour, as after a verify.
    if (isVisible()) {
        std::vector<std::int32_t> marked;
        marked.reserve(bytes);
        for (const DiffRange& r : m_ranges)
            for (std::size_t a = r.first; a <= r.last; ++a)
                marked.push_back(static_cast<std::int32_t>(a));
        m_window.gridModel()->setMarkedAddresses(marked);
    }
}

void CompareWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    compareIfStale();
}

void CompareWindow::hideEvent(QHideEvent* event) {
    // Closed, the marks of the comparison go with it.
    if (m_hasOther) m_window.gridModel()->setMarkedAddresses({});
    QWidget::hideEvent(event);
}

void CompareWindow::goToRange(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_ranges.size()) return;
    const DiffRange& r = m_ranges[static_cast<std::size_t>(index)];
    m_window.selectAddresses(r.first, r.last);
    if (index < m_list->topLevelItemCount()) m_list->setCurrentItem(m_list->topLevelItem(index));
    m_window.setPanel(1, tr("相違 %1 / %2: %3")
                             .arg(index + 1)
                             .arg(m_ranges.size())
                             .arg(QString::fromStdString(DiffRangeText(r)))
                             .toStdString());
}

bool CompareWindow::goToDifference(bool forward) {
    compareIfStale();
    if (m_ranges.empty()) {
        m_window.setPanel(
            1, (m_hasOther ? tr("相違はありません。") : tr("比較していません。")).toStdString());
        return false;
    }
    const std::int64_t here =
        CellAddress(m_window.gridRow(), m_window.gridCol(), m_window.state().DataBuf.size())
            .value_or(-1);
    // Forward the first range that starts after the current cell, backward the last that starts
    // before it; round the end when there is none.
    const auto startsAt = [](const DiffRange& r) { return static_cast<std::int64_t>(r.first); };
    std::size_t index;
    if (forward) {
        const auto it =
            std::upper_bound(m_ranges.begin(), m_ranges.end(), here,
                             [&](std::int64_t a, const DiffRange& r) { return a < startsAt(r); });
        index = it == m_ranges.end() ? 0 : static_cast<std::size_t>(it - m_ranges.begin());
    } else {
        const auto it =
            std::lower_bound(m_ranges.begin(), m_ranges.end(), here,
                             [&](const DiffRange& r, std::int64_t a) { return startsAt(r) < a; });
        index = it == m_ranges.begin() ? m_ranges.size() - 1
                                       : static_cast<std::size_t>(it - m_ranges.begin()) - 1;
    }
    goToRange(static_cast<int>(index));
    return true;
}

bool CompareWindow::copySelected() {
    compareIfStale();
    if (!m_hasOther || m_ranges.empty() || m_window.isBusy()) return false;
    std::vector<DiffRange> chosen;
    for (QTreeWidgetItem* item : m_list->selectedItems()) {
        const int i = m_list->indexOfTopLevelItem(item);
        if (i >= 0 && static_cast<std::size_t>(i) < m_ranges.size())
            chosen.push_back(m_ranges[static_cast<std::size_t>(i)]);
    }
    if (chosen.empty()) chosen = m_ranges;
    std::sort(chosen.begin(), chosen.end(),
              [](const DiffRange& a, const DiffRange& b) { return a.first < b.first; });
    // One step from the first range to the last, only the chosen ranges taking the other's bytes.
    const auto& buf = m_window.state().DataBuf;
    const std::size_t first = chosen.front().first, last = chosen.back().last;
    std::vector<std::uint8_t> bytes(buf.begin() + static_cast<std::ptrdiff_t>(first),
                                    buf.begin() + static_cast<std::ptrdiff_t>(last + 1));
    std::size_t count = 0;
    for (const DiffRange& r : chosen) {
        std::copy(m_other.begin() + static_cast<std::ptrdiff_t>(r.first),
                  m_other.begin() + static_cast<std::ptrdiff_t>(r.last + 1),
                  bytes.begin() + static_cast<std::ptrdiff_t>(r.first - first));
        count += r.count();
    }
    if (!m_window.writeBytes(first, bytes, tr("相手の値の取り込み"))) return false;
    m_window.setPanel(
        1, tr("%1 の %2 バイトをバッファに取り込みました。").arg(m_what).arg(count).toStdString());
    return true;
}

void CompareWindow::chooseFile() {
    if (m_window.isBusy() || !m_window.hasDevice()) return;
    Settings settings(m_window.settings());
    ImageFormat format = ImageFormat::Hex;
    const QString path =
        RunHexOpenDialog(this, QString::fromStdString(settings.openDir0()), &format);
    if (path.isEmpty()) return;
    // The file in a buffer of the device's size, as Open would load it.
    DeviceState other;
    other.MemSize = m_window.state().MemSize;
    const ImageLoadResult r = LoadImageFile(path.toStdString(), other, format);
    if (!r.loaded) {
        std::string text = r.message;
        if (text == kHexOpenFailed && !r.osError.empty()) text += " (" + r.osError + ")";
        m_window.setPanel(1, text);
        m_source->setText(i18n::CoreText(QString::fromStdString(text)));
        return;
    }
    if (r.bytesBeyond > 0 || r.badLines > 0) {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        i18n::CoreText(QString::fromStdString(r.message)), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("CompareLoadWarning"));
        box.exec();
    }
    setOther(std::move(other.DataBuf), path);
}

void CompareWindow::readChip() {
    std::vector<std::uint8_t> image;
    std::size_t compared = 0;
    if (!m_window.readChipImage(image, compared)) return;
    setOther(std::move(image),
             tr("チップ (%1 〜 %2)")
                 .arg(rangeAddress(0), rangeAddress(compared > 0 ? compared - 1 : 0)));
}

}  // namespace zanto
