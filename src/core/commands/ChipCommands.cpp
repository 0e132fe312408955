#include "commands/ChipCommands.h"

#include <utility>
#include <vector>

#include "app/Host.h"
#include "buffer/DeviceState.h"
#include "link/Link.h"

namespace zanto {

ChipAccess* ChipCommands::family() {
    switch (m_state.DevFamily) {
        case 2:
            return m_i2c;
        case 3:
            return m_microwire;
        default:
            return nullptr;
    }
}

void ChipCommands::BusyBegin() {
    m_host.setBusy(true);
    m_host.setPanel(1, "");
    m_host.setPanel(2, "");
    m_link.ErrFlag = 0;
}

void ChipCommands::BusyEnd() {
    m_host.setBusy(false);
    if (m_link.port().isOpen()) m_link.port().close();
}

void ChipCommands::blockRead() {
    BusyBegin();
    m_host.setPanel(1, "読み出し中.....");
    // The read goes into a fresh buffer; the one the grid shows is kept until the read succeeds,
    // so that grid and buffer never disagree after a failure.
    std::vector<std::uint8_t> previous = std::move(m_state.DataBuf);
    m_state.resetBuffer();
    if (ChipAccess* access = family()) access->readAll();
    if (m_link.ErrFlag == 0) {
        m_host.gridFill();
    } else if (m_state.MemSize >= 0 && m_state.MemSize < 31 &&
               previous.size() == (std::size_t{1} << m_state.MemSize)) {
        // Only when the device is still the one that buffer belonged to.
        m_state.DataBuf = std::move(previous);
    }
    BusyEnd();
}

void ChipCommands::byteRead() {
    BusyBegin();
    if (ChipAccess* access = family()) access->readSingle();
    BusyEnd();
}

void ChipCommands::blockWrite() {
    BusyBegin();
    m_host.setPanel(1, "書き込み中.....");
    if (ChipAccess* access = family()) access->writeAll();
    m_host.refreshModifyPanel();
    BusyEnd();
}

void ChipCommands::byteWrite() {
    BusyBegin();
    if (ChipAccess* access = family()) access->writeSingle();
    BusyEnd();
}

}  // namespace zanto
