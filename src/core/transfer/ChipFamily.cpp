/*
 * Takes a byte command from the grid's current cell to a buffer address, through the connection
 * check, and carries a byte that was read back into DataBuf and the window. The address comes
 * first, so a cell outside the buffer ends the command before the board is asked.
 */
#include "transfer/ChipFamily.h"

#include "app/Host.h"
#include "buffer/DeviceState.h"
#include "link/Link.h"
#include "transfer/TransferRules.h"

namespace zanto {

bool ChipFamily::currentAddress(std::int32_t& address) {
    const auto a = CellAddress(m_host.gridRow(), m_host.gridCol(), m_state.DataBuf.size());
    if (!a) {
        m_host.setPanel(1, texts::kAddressOutside);
        m_link.ErrFlag = 1;
        return false;
    }
    address = *a;
    return true;
}

void ChipFamily::checkConnection(Link& link, SettingsStore& settings) {
    Read_Version(link, settings, m_state.DataBuf.size());
}

bool ChipFamily::connect() {
    checkConnection(m_link, m_settings);
    if (m_link.ErrFlag == 1) return false;
    // Cleared only once the board has answered: while it is above zero, board::readPort fails
    // without reading.
    m_link.LostReplies = 0;
    return true;
}

bool ChipFamily::presentForByteWrite() {
    return m_transfer.presentForWrite();
}

void ChipFamily::storeReadByte(std::uint8_t byte) {
    std::int32_t address = 0;
    // If the cell now names no byte, the byte read is dropped and currentAddress has reported it.
    if (!currentAddress(address)) return;
    m_state.DataBuf[static_cast<std::size_t>(address)] = byte;
    // Only the byte's cell: the row's text column follows at the next rebuild or edit.
    m_host.setCurrentCellText(HexByteText(byte));
    m_host.refreshModifyPanel();
    m_host.setPanel(1, texts::kFinished);
}

}  // namespace zanto
