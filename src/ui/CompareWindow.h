#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "buffer/ImageDiff.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace zanto {

class frmMain;

// File > Compare: the buffer against another image (a file, or the chip as a verify reads it).
// Lists the ranges where they differ, marks the differing cells in the grid as a verify does,
// goes to a range on a double-click or with F8 / Shift+F8, and copies the selected ranges of the
// other image into the buffer as one undoable step. The list follows every change of the
// buffer while the window is open.
class CompareWindow final : public QWidget {
    Q_OBJECT

public:
    explicit CompareWindow(frmMain& window);

    // The other image and what it is ("a.hex", "チップ ..."); the buffer is compared at once.
    void setOther(std::vector<std::uint8_t> image, const QString& what);
    // The buffer changed: the ranges and the marks again.
    void bufferChanged();
    // The next or previous range from the current cell; false when there is none.
    bool goToDifference(bool forward);
    // Copies the ranges selected in the list (all when none is) from the other image.
    bool copySelected();

    const std::vector<DiffRange>& ranges() const { return m_ranges; }
    bool hasOther() const { return m_hasOther; }
    QTreeWidget* CompareList() const { return m_list; }
    QLabel* LblCompareSummary() const { return m_summary; }
    QPushButton* CmdCompareFile() const { return m_file; }
    QPushButton* CmdCompareChip() const { return m_chip; }
    QPushButton* CmdCompareCopy() const { return m_copy; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void chooseFile();
    void readChip();
    // The ranges of the buffer against the other image, listed and marked.
    void compare();
    // compare() when the buffer changed while the window was closed.
    void compareIfStale();
    void showRanges();
    void goToRange(int index);

    frmMain& m_window;
    std::vector<std::uint8_t> m_other;
    bool m_hasOther = false;
    bool m_stale = false;  // the buffer changed while closed: the ranges are not yet its own
    QString m_what;
    std::vector<DiffRange> m_ranges;
    QLabel* m_source = nullptr;
    QLabel* m_summary = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_file = nullptr;
    QPushButton* m_chip = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_copy = nullptr;
};

}  // namespace zanto
