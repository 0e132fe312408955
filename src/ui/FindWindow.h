#pragma once

#include <QDialog>
#include <optional>

#include "buffer/ByteSearch.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zanto {

// Ctrl+F: the search text (hex bytes with ?? for any byte, or CP932 text as the grid's text
// column shows it) and the buttons to find the next or the previous match. Modeless: the grid
// stays usable while it is open, and F3 / Shift+F3 go on with its last search.
class FindWindow final : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Hex, Text };

    explicit FindWindow(QWidget* parent);

    // The pattern of the box in the chosen mode; nothing (and the reason under the box) when the
    // text is no pattern.
    std::optional<SearchPattern> pattern();

    QLineEdit* FindText() const { return m_text; }
    QComboBox* FindMode() const { return m_mode; }
    QPushButton* CmdFindNext() const { return m_next; }
    QPushButton* CmdFindPrevious() const { return m_previous; }
    QLabel* LblFindNote() const { return m_note; }
    void setMode(Mode mode);

signals:
    // A search the user asked for, with its pattern.
    void findRequested(const zanto::SearchPattern& pattern, bool forward);

private:
    void request(bool forward);

    QComboBox* m_mode = nullptr;
    QLineEdit* m_text = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
};

// The fill command's questions: the range (first and last address, hex) and the byte or
// pattern repeated over it. Modal.
class FillDialog final : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kName = "FillDialog";

    // `first`..`last` proposed (the selection), `size` the buffer's size.
    FillDialog(QWidget* parent, std::size_t first, std::size_t last, std::size_t size);

    QLineEdit* FillFirst() const { return m_first; }
    QLineEdit* FillLast() const { return m_last; }
    QLineEdit* FillPattern() const { return m_pattern; }
    QLabel* LblFillNote() const { return m_note; }

    // What was accepted.
    std::size_t first() const { return m_from; }
    std::size_t last() const { return m_to; }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

    void accept() override;

private:
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    QLineEdit* m_pattern = nullptr;
    QLabel* m_note = nullptr;
    std::size_t m_size;
    std::size_t m_from = 0;
    std::size_t m_to = 0;
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace zanto
