#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "ui/GridKeys.h"

class QKeyEvent;

namespace zanto {

class frmMain;

// Editing in the hex grid from the keyboard: the arrow keys, Page Up/Down and Home/End move the
// current cell (with Shift they extend the selection over the addresses between), two hex
// digits typed on a byte cell store that byte through the Hex box, and the clipboard and go-to
// commands. In the Hex box, Up/Down and Page Up/Down move the grid's cell too, so that a column
// of bytes can be typed there one after the other.
class GridEditor final : public QObject {
    Q_OBJECT

public:
    // Name of the go-to dialog, for tests.
    static constexpr const char* kGoToDialogName = "GoToAddressDialog";

    explicit GridEditor(frmMain& window);

    // Moves the current cell; the data-modify panel follows without taking the focus.
    void move(GridMove how, bool extendSelection = false);
    // Makes `address` the current cell; false (and a note in panel 1) when it lies outside
    // the buffer.
    bool goTo(std::int64_t address);
    // Ctrl+G: asks for an address and goes there.
    void goToAddress();
    // Ctrl+C: the selected byte cells (the current one when none is selected) in address
    // order, as "5A 00 FF".
    QString copy();
    // Ctrl+V with the clipboard's text; false when it was refused (not hex, or past the end of
    // the buffer), in which case nothing changed.
    bool paste(const QString& text);
    void pasteClipboard();

    // A first hex digit typed on the current cell, waiting for its second: -1 when none.
    int pendingDigit() const { return m_pendingDigit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool gridKey(QKeyEvent* event);
    bool hexBoxKey(QKeyEvent* event);
    void typeDigit(int digit);
    // Forgets a waiting first digit; its cell shows the stored byte again.
    void dropPendingDigit();
    void setCurrent(GridCell cell, bool extendSelection);
    int pageRows() const;
    int rows() const;
    GridCell current() const;

    frmMain& m_window;
    int m_pendingDigit = -1;
    GridCell m_pendingCell;
    GridCell m_anchor;      // where a Shift selection started; row 0 when none
    bool m_moving = false;  // the current cell is being moved from here
};

}  // namespace zanto
