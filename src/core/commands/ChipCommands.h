#pragma once

#include <cassert>
#include <string>

#include "transfer/ChipAccess.h"

namespace zanto {

class Host;
class Link;
struct DeviceState;

// The main window's four chip commands (Block Read, Byte Read, Block Write, Byte Write), shared
// by the desktop window and zanto-cli. Each runs inside the busy state and hands the transfer to
// the family's ChipAccess by DevFamily (2 = 24Cxx, 3 = 93Cxx); a null access, or another family,
// means no transfer.
class ChipCommands {
public:
    // At least one family's access: commands that can never transfer are a wiring mistake.
    ChipCommands(Link& link, DeviceState& state, Host& host, ChipAccess* i2c, ChipAccess* microwire)
        : m_link(link), m_state(state), m_host(host), m_i2c(i2c), m_microwire(microwire) {
        assert(i2c != nullptr || microwire != nullptr);
    }

    void blockRead();   // Cmd_READ_all_Click
    void byteRead();    // Cmd_READ_single_Click
    void blockWrite();  // Cmd_WRITE_all_Click
    void byteWrite();   // Cmd_WRITE_single_Click

    // Reads back the access range and compares it with DataBuf; the differences go into
    // VerifyMismatches. Panel 1 "ベリファイ完了。一致しました。" or
    // "ベリファイエラー。N バイトが一致しません (最初は 0xADDR)。"
    void verify();
    // Fills the access range with 0xFF on the chip, then verifies.
    void erase();
    // Reads the access range and reports whether every byte is 0xFF.
    void blankCheck();
    // Block Write then verifies and rewrites what differs (default on).
    void setVerifyAfterWrite(bool on) { m_verifyAfterWrite = on; }
    bool verifyAfterWrite() const { return m_verifyAfterWrite; }
    // The chip checks before writes (a presence look; the first unit read back to find a chip
    // that takes data without writing it): the setting "CheckChip". Off unless turned on.
    void setCheckChip(bool on);
    // The last write, erase or rewrite stopped at a unit the chip refused (write protection).
    bool writeProtected();
    // The last Block Read's note that the chip in the socket may be a smaller part (what panel
    // 1 was given), empty when it had none.
    const std::string& sizeNote() const { return m_sizeNote; }
    // The last command ended because Host::cancelRequested() said so.
    bool cancelled() const { return m_cancelled; }

    // Controls locked, panels 1 and 2 emptied, ErrFlag 0.
    void BusyBegin();
    // Controls unlocked, the serial port closed.
    void BusyEnd();

    // True from BusyBegin to BusyEnd.
    bool busy() const { return m_busy; }

    // For the window that adds its own family object after construction.
    void setAccess(ChipAccess* i2c, ChipAccess* microwire) {
        m_i2c = i2c;
        m_microwire = microwire;
        setCheckChip(m_checkChip);
    }

private:
    ChipAccess* family();
    // Runs one command inside the busy state; a command started while another runs (from the
    // events the transfer lets through) is ignored.
    template <typename Body>
    void run(Body body);
    // run() for a shared block transfer, with its start text in panel 1.
    template <typename Body>
    void runTransfer(const char* startText, Body body);
    void noteCancel(ChipAccess* access);
    // After a whole-chip read whose image repeats: panel 1 names the smaller part it may be.
    void noteSmallerPart();

    Link& m_link;
    DeviceState& m_state;
    Host& m_host;
    ChipAccess* m_i2c;
    ChipAccess* m_microwire;
    bool m_busy = false;
    bool m_verifyAfterWrite = true;
    bool m_checkChip = false;
    bool m_cancelled = false;
    std::string m_sizeNote;
};

}  // namespace zanto
