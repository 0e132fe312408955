#include "i2c/Access24.h"

#include <cmath>
#include <string>

#include "app/Host.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "link/Link.h"

namespace zanto {

namespace {

const char* const kAckError = "24Cxx ACK error";
const char* const kAddressOutside = "選択したセルのアドレスがバッファの範囲外です。";
const char* const kBadPageSize = "デバイス定義のページサイズが不正です。";
const char* const kBufferChanged = "転送中にバッファが変更されました。";
const char* const kBadMemSize = "デバイス定義のメモリサイズが不正です。";

std::string hexByte(std::uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 0x0F];
}

}  // namespace

std::uint8_t ControlByte24(std::int32_t addrMode24, std::int32_t address, bool read) {
    unsigned select = addrMode24 == 1 ? (static_cast<unsigned>(address) >> 8) & 0x07
                                      : (static_cast<unsigned>(address) >> 16) & 0x01;
    return static_cast<std::uint8_t>(0xA0 | (select << 1) | (read ? 1 : 0));
}

int ProgressPercent(std::int32_t a, std::int32_t last) {
    if (last <= 0) return 100;
    std::int64_t num = static_cast<std::int64_t>(a) * 100;
    std::int64_t q = num / last;
    std::int64_t twiceRest = 2 * (num % last);
    if (twiceRest > last || (twiceRest == last && (q & 1) != 0)) ++q;
    return static_cast<int>(q);
}

Access24::Access24(Link& link, DeviceState& state, Host& host, SettingsStore& settings)
    : m_link(link), m_state(state), m_host(host), m_settings(settings), m_bus(link, host) {}

bool Access24::currentAddress(std::int32_t& address) {
    int row = m_host.gridRow();
    int col = m_host.gridCol();
    if (col == 17) col = 16;  // the text column stands for the row's last byte, as a click makes it
    std::int64_t a = (static_cast<std::int64_t>(row) - 1) * 16 + (col - 1);
    if (row < 1 || col < 1 || col > 16 || a >= static_cast<std::int64_t>(m_state.DataBuf.size())) {
        m_host.setPanel(1, kAddressOutside);
        m_link.ErrFlag = 1;
        return false;
    }
    address = static_cast<std::int32_t>(a);
    return true;
}

int Access24::blockExponent() {
    int n = m_state.MemSize;
    if (m_state.MemSize > m_state.AccessSize)
        n = m_state.AccessSize;
    else
        m_host.selectSizeIndex(m_state.MemSize - 4);
    if (n < 0 || n > 30) {
        m_host.setPanel(1, kBadMemSize);
        m_link.ErrFlag = 1;
        return -1;
    }
    return n;
}

void Access24::showProgress(std::int32_t a, std::int32_t last, int& shown) {
    int p = ProgressPercent(a, last);
    if (p != shown) {
        shown = p;
        m_host.setPanel(3, std::to_string(p) + "%");
    }
}

void Access24::ackOrShow() {
    if (!m_bus.ACK_24Cxx()) m_host.setPanel(1, kAckError);
}

void Access24::sendBitsAck(std::uint8_t byte) {
    m_bus.sendBits(byte);
    ackOrShow();
}

void Access24::sendByteAck(std::uint8_t byte) {
    if (m_link.busCommands())
        m_link.Send_Byte(byte);
    else
        m_bus.sendBits(byte);
    ackOrShow();
}

void Access24::addressBits(std::int32_t address) {
    sendBitsAck(ControlByte24(m_state.AddrMode24, address, false));
    if (m_state.AddrMode24 != 1) sendBitsAck(static_cast<std::uint8_t>(address >> 8));
    sendBitsAck(static_cast<std::uint8_t>(address));
}

int Access24::elapsedSeconds() {
    OpStart = m_link.clock().now() - OpStart;
    return static_cast<int>(std::floor(OpStart));
}

void Access24::Read_24Cxx_single() {
    std::int32_t address = 0;
    if (!currentAddress(address)) return;
    Read_Version(m_link, m_settings);
    if (m_link.ErrFlag == 1) return;

    m_bus.PowerOn_24Cxx();
    m_bus.StartBit_24Cxx();
    addressBits(address);
    m_bus.StartBit_24Cxx();  // repeated start into the read phase
    sendBitsAck(ControlByte24(m_state.AddrMode24, address, true));
    std::uint8_t byte = m_bus.receiveBits();
    m_bus.Bit1_24Cxx();  // no master acknowledge: one byte only
    m_bus.StopBit_24Cxx();
    m_bus.PowerOff_24Cxx();

    if (m_link.ErrFlag != 0) return;
    // The cell is asked again: the window may have moved it while the board was answering.
    if (!currentAddress(address)) return;
    m_state.DataBuf[static_cast<std::size_t>(address)] = byte;
    m_host.setCurrentCellText(hexByte(byte));
    m_host.refreshModifyPanel();
    m_host.setPanel(1, "Finsh");
}

void Access24::Write_24Cxx_single() {
    std::int32_t address = 0;
    if (!currentAddress(address)) return;
    Read_Version(m_link, m_settings);
    if (m_link.ErrFlag == 1) return;

    std::uint8_t byte = m_state.DataBuf[static_cast<std::size_t>(address)];
    m_bus.PowerOn_24Cxx();
    m_bus.StartBit_24Cxx();
    addressBits(address);
    sendBitsAck(byte);
    // No write-cycle wait: the chip finishes programming on its own after the stop.
    m_bus.StopBit_24Cxx();
    m_bus.PowerOff_24Cxx();

    if (m_link.ErrFlag == 0) m_host.setPanel(1, "Finsh");
}

void Access24::Read_24Cxx_all() {
    OpStart = m_link.clock().now();
    Read_Version(m_link, m_settings);
    if (m_link.ErrFlag == 1) return;

    const int n = blockExponent();
    if (n < 0) return;
    const std::int32_t last = (std::int32_t{1} << n) - 1;

    m_bus.PowerOn_24Cxx();
    m_bus.StartBit_24Cxx();
    // Dummy write of word address 0 sets the chip's address pointer.
    sendByteAck(0xA0);
    if (m_state.AddrMode24 != 1) sendByteAck(0x00);
    sendByteAck(0x00);
    m_bus.StartBit_24Cxx();
    // The read control byte carries bits 10..8 of the last address for one-byte parts; it is
    // clocked bit by bit with either firmware.
    sendBitsAck(m_state.AddrMode24 == 1 ? ControlByte24(1, last, true) : 0xA1);

    int shown = 0;
    for (std::int32_t a = 0; a <= last; ++a) {
        m_host.processEvents();
        showProgress(a, last, shown);
        std::uint8_t byte = m_link.busCommands() ? m_link.Get_Byte() : m_bus.receiveBits();
        // The window may have recreated the buffer meanwhile; never store outside it.
        if (static_cast<std::size_t>(a) < m_state.DataBuf.size())
            m_state.DataBuf[static_cast<std::size_t>(a)] = byte;
        if (a == last)
            m_bus.Bit1_24Cxx();
        else
            m_bus.Bit0_24Cxx();
        if (m_link.ErrFlag == 1) break;
    }

    m_bus.StopBit_24Cxx();
    m_bus.PowerOff_24Cxx();
    if (m_link.ErrFlag == 1) return;
    m_host.setPanel(1, "読み出し終了。 (" + std::to_string(elapsedSeconds()) + "sec)");
}

void Access24::Write_24Cxx_all() {
    OpStart = m_link.clock().now();
    // A page size below 1 would never advance past address 0.
    if (m_state.PageSize < 1) {
        m_host.setPanel(1, kBadPageSize);
        m_link.ErrFlag = 1;
        return;
    }
    Read_Version(m_link, m_settings);
    if (m_link.ErrFlag == 1) return;

    const int n = blockExponent();
    if (n < 0) return;
    const std::int32_t last = (std::int32_t{1} << n) - 1;
    // Bytes of the access range; a page that reaches it ends there.
    const std::int64_t rangeEnd = m_state.AccessSize >= 0 && m_state.AccessSize <= 30
                                      ? std::int64_t{1} << m_state.AccessSize
                                      : std::int64_t{1} << 31;

    m_bus.PowerOn_24Cxx();
    int shown = 0;
    std::int32_t a = 0;
    while (a <= last) {
        m_bus.StartBit_24Cxx();
        sendByteAck(ControlByte24(m_state.AddrMode24, a, false));
        if (m_state.AddrMode24 != 1) sendByteAck(static_cast<std::uint8_t>(a >> 8));
        sendByteAck(static_cast<std::uint8_t>(a));
        for (std::int32_t i = 0; i < m_state.PageSize; ++i) {
            showProgress(a, last, shown);
            if (static_cast<std::size_t>(a) >= m_state.DataBuf.size()) {
                // The window recreated a smaller buffer under the write: end here.
                m_host.setPanel(1, kBufferChanged);
                m_link.ErrFlag = 1;
                break;
            }
            sendByteAck(m_state.DataBuf[static_cast<std::size_t>(a)]);
            ++a;
            // A range smaller than one page ends the page early; a page never runs past the range.
            if (i == rangeEnd - 1 || a > last) break;
        }
        // The stop starts the chip's write cycle; the next page follows without a delay.
        m_bus.StopBit_24Cxx();
        if (m_link.ErrFlag == 1) break;
    }
    m_bus.PowerOff_24Cxx();

    if (m_link.ErrFlag == 0)
        m_host.setPanel(1, "書き込み終了。 (" + std::to_string(elapsedSeconds()) + "sec)");
}

}  // namespace zanto
