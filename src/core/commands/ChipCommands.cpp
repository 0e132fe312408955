/*
 * Runs the user's chip commands one at a time, passing each to the transfer object of the selected
 * chip family. The frame they share empties the panels, clears ErrFlag, runs the command's body
 * and then unlocks the controls and closes the port. The bodies differ mainly in what they do
 * around the transfer: a read swaps buffers, a write may be followed by a read-back. Results reach
 * the caller through ErrFlag, the panels and the notes kept here about a stop or a smaller part.
 */
#include "commands/ChipCommands.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/Host.h"
#include "buffer/DeviceState.h"
#include "link/Link.h"
#include "transfer/TransferRules.h"

namespace zanto {

ChipAccess* ChipCommands::family() {
    switch (m_state.DevFamily) {
        case kFamily24Cxx:
            return m_i2c;
        case kFamily93Cxx:
            return m_microwire;
        default:
            return nullptr;
    }
}

// An access without a block transfer counts as not cancelled.
void ChipCommands::noteCancel(ChipAccess* access) {
    BlockTransfer* transfer = access != nullptr ? access->transfer() : nullptr;
    m_cancelled = transfer != nullptr && transfer->cancelled();
}

void ChipCommands::noteSmallerPart() {
    // Only a read of the whole chip can show that the part in the socket is smaller.
    if (!ValidExponent(m_state.MemSize) || m_state.AccessSize < m_state.MemSize) return;
    // A smaller part that ignores the upper address bits returns its contents again: 256 bytes
    // read as 512 give the same half twice. A negative result means no such repeat was found.
    const int period = RepeatExponent(m_state.DataBuf, m_state.MemSize);
    if (period < 0) return;
    m_sizeNote = SmallerPartText(m_state.DevFamily, period);
    m_host.setPanel(1, m_sizeNote);
}

void ChipCommands::setCheckChip(bool on) {
    // Kept here as well, because setAccess applies it again to the objects that replace these.
    m_checkChip = on;
    for (ChipAccess* access : {m_i2c, m_microwire})
        if (access != nullptr) access->setCheckChip(on);
}

// Asks the family selected at the time of the call, so the answer belongs to the last write only
// while the device is unchanged.
bool ChipCommands::writeProtected() {
    ChipAccess* access = family();
    BlockTransfer* transfer = access != nullptr ? access->transfer() : nullptr;
    return transfer != nullptr &&
           (transfer->writeStop() == WriteStop::Protected || transfer->rewriteRefused());
}

void ChipCommands::BusyBegin() {
    m_busy = true;
    m_cancelled = false;
    m_sizeNote.clear();
    m_host.setBusy(true);
    m_host.setPanel(1, "");
    m_host.setPanel(2, "");
    // Cleared before the body runs, so that an error left by an earlier command is not taken for
    // this one's.
    m_link.ErrFlag = 0;
}

void ChipCommands::BusyEnd() {
    m_host.setBusy(false);
    if (m_link.port().isOpen()) m_link.port().close();
    // Cleared last: a command started from an event during the unlocking or the closing of the
    // port is still ignored by run().
    m_busy = false;
}

template <typename Body>
void ChipCommands::run(Body body) {
    if (m_busy) return;
    BusyBegin();
    body(family());
    BusyEnd();
}

void ChipCommands::blockRead() {
    run([this](ChipAccess* access) {
        m_host.setPanel(1, texts::kReading);
        // The read goes into a fresh buffer; the one the grid shows is kept until the read
        // succeeds, so that grid and buffer never disagree after a failure.
        std::vector<std::uint8_t> previous = std::move(m_state.DataBuf);
        // The move left DataBuf without its contents, so it is set up again before the transfer
        // fills it.
        m_state.resetBuffer();
        if (access != nullptr) access->readAll();
        noteCancel(access);
        if (m_link.ErrFlag == 0) {
            // The marks of an earlier verify belong to the buffer just replaced.
            m_state.clearVerify();
            m_host.gridFill();
            noteSmallerPart();
        } else if (m_state.fitsGeometry(previous)) {
            // Only when the device is still the one that buffer belonged to.
            m_state.DataBuf = std::move(previous);
        }
    });
}

void ChipCommands::byteRead() {
    run([](ChipAccess* access) {
        if (access != nullptr) access->readSingle();
    });
}

void ChipCommands::blockWrite() {
    run([this](ChipAccess* access) {
        m_host.setPanel(1, texts::kWriting);
        BlockTransfer* transfer = access != nullptr ? access->transfer() : nullptr;
        // One time left for the write and the read-back after it.
        if (transfer != nullptr) transfer->setVerifyFollows(m_verifyAfterWrite);
        if (access != nullptr) access->writeAll();
        // Called without a look at ErrFlag, so the transfer itself decides what follows a failed
        // write. noteCancel comes after it and sees the state the last pass left.
        if (m_verifyAfterWrite && transfer != nullptr) transfer->verifyWrite();
        noteCancel(access);
        m_host.refreshModifyPanel();
    });
}

void ChipCommands::byteWrite() {
    run([](ChipAccess* access) {
        if (access != nullptr) access->writeSingle();
    });
}

void ChipCommands::verify() {
    runTransfer(texts::kVerifying, [](BlockTransfer& t) { t.verify(); });
}

void ChipCommands::erase() {
    runTransfer(texts::kErasing, [](BlockTransfer& t) { t.erase(); });
}

void ChipCommands::blankCheck() {
    runTransfer(texts::kBlankChecking, [](BlockTransfer& t) { t.blankCheck(); });
}

// A family without a block transfer ends the command before the start text is shown, leaving panel
// 1 empty. Capturing by reference is fine because run() calls the body before it returns.
template <typename Body>
void ChipCommands::runTransfer(const char* startText, Body body) {
    run([&](ChipAccess* access) {
        BlockTransfer* transfer = access != nullptr ? access->transfer() : nullptr;
        if (transfer == nullptr) return;
        m_host.setPanel(1, startText);
        body(*transfer);
        m_cancelled = transfer->cancelled();
    });
}

}  // namespace zanto
