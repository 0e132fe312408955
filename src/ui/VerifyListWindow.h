#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "buffer/DeviceState.h"

class QLabel;
class QPushButton;
class QTableView;

namespace zanto {

class VerifyListModel;

// One address where the chip did not hold what the buffer does.
using VerifyListEntry = DeviceState::VerifyMismatch;

// The list of the last verify's mismatches (address, buffer byte, chip byte), which can be saved
// as a text file. A window of its own beside the main window, not a dialog: it stays open while
// the user works in the grid.
class VerifyListWindow final : public QWidget {
    Q_OBJECT

public:
    explicit VerifyListWindow(QWidget* parent = nullptr);
    ~VerifyListWindow() override;

    void setMismatches(const std::vector<VerifyListEntry>& mismatches);
    // No verify result (the buffer changed since): an empty list that says so.
    void clearResult();
    const std::vector<VerifyListEntry>& mismatches() const;

    // One line per mismatch, "0x00012 5A FF" (address, buffer, chip in hex), in list order.
    static QByteArray text(const std::vector<VerifyListEntry>& mismatches);
    // Writes text() to `path` (replacing it whole or not at all); false with the reason.
    bool saveText(const QString& path, QString& error) const;

    QTableView* table() const { return m_table; }
    QLabel* summary() const { return m_summary; }
    QPushButton* saveButton() const { return m_save; }
    // The text of a list cell (column 0 address, 1 buffer, 2 chip).
    QString cellText(int row, int column) const;

    // Where the save dialog starts when this window has saved nothing yet (the main window's
    // SAVE_DIR, asked at each save).
    void setSaveFolder(std::function<QString()> folder) { m_saveFolder = std::move(folder); }

    // The file dialog of the save button, found by tests under this name.
    static constexpr const char* kSaveDialogName = "VerifyListSaveDialog";

signals:
    // A line was double-clicked or entered: the grid shows that address.
    void addressActivated(int address);

private slots:
    void saveClicked();

private:
    VerifyListModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_saveResult = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QString m_lastFolder;
    std::function<QString()> m_saveFolder;
};

}  // namespace zanto
