#pragma once

#include <cstdint>
#include <string>

namespace zanto {

// What the chip operations see of the main window. The Qt main window implements it, zanto-cli
// prints, tests record.
class Host {
public:
    virtual ~Host() = default;

    // Status bar panels 1..4: 1 messages, 2 port and connection state, 3 percentage or address,
    // 4 device note.
    virtual void setPanel(int panel, const std::string& text) = 0;
    virtual std::string panelText(int panel) const = 0;
    // Lbl_memo, the access-size notice under the device list.
    virtual void setMemo(const std::string& text) = 0;
    virtual std::string memoText() const = 0;

    // Let pending window events run once.
    virtual void processEvents() = 0;

    // Select line `index` of the size list (the block size is 2^(index + 4) bytes); this runs
    // CmbSize_Click, which sets AccessSize and saves the "AccessSize" setting.
    virtual void selectSizeIndex(int index) = 0;

    // The grid's current cell: row 1 is address 0; columns 1..16 are bytes, 17 the text column.
    virtual int gridRow() const = 0;
    virtual int gridCol() const = 0;
    virtual void setCurrentCellText(const std::string& text) = 0;
    // GridFill: rebuild the grid (and checksum label and data-modify panel) from DataBuf.
    virtual void gridFill() = 0;
    // MSFGrid1_Click: refresh the data-modify panel from the current cell.
    virtual void refreshModifyPanel() = 0;

    // The window side of entering and leaving a chip operation's busy state (controls disabled
    // and enabled again). The core does the rest of BusyBegin/BusyEnd itself.
    virtual void setBusy(bool busy) = 0;

    // Text of line `index` of the COM port window's port list ("1".."20").
    virtual std::string portListText(int index) const = 0;

    // Bytes done of a block transfer's total (read, write, verify, erase, blank check); called
    // whenever the done count changes; total > 0.
    virtual void progress(std::int64_t done, std::int64_t total) {
        (void)done;
        (void)total;
    }
    // Before a command that runs more than one block transfer (a Block Write and its verify):
    // the bytes it writes, then reads back, and the line bytes one byte of that read takes. The
    // progress reports that follow count each transfer from 0 again.
    virtual void transferPlan(std::int64_t writeBytes, std::int64_t readBytes,
                              double readLineBytesPerByte) {
        (void)writeBytes;
        (void)readBytes;
        (void)readLineBytesPerByte;
    }
    // Polled at the transfer's safe points; true ends the transfer there (see ChipCommands).
    virtual bool cancelRequested() { return false; }
};

}  // namespace zanto
