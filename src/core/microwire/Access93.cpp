#include "microwire/Access93.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace zanto {

namespace {

// Start bit and opcode as one field: READ 1 10, WRITE 1 01, EWEN 1 00 (then 11 and zeros).
constexpr std::uint8_t kReadOp = 0x06;
constexpr std::uint8_t kWriteOp = 0x05;
constexpr std::uint8_t kEwenOp = 0x04;

std::string hexByte(std::uint8_t b) {
    char text[5];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// a * 100 / last rounded to the nearest integer, halves to the even neighbour.
int percentOf(std::int32_t a, std::int32_t last) {
    if (last <= 0) return 100;
    const std::int64_t num = static_cast<std::int64_t>(a) * 100;
    std::int64_t q = num / last;
    const std::int64_t twice = (num % last) * 2;
    if (twice > last || (twice == last && (q % 2) != 0)) ++q;
    return static_cast<int>(q);
}

}  // namespace

Access93::Access93(Link& link, DeviceState& state, Host& host, SettingsStore& settings)
    : m_link(link), m_state(state), m_host(host), m_settings(settings), m_bus(link, host) {}

std::optional<std::int32_t> Access93::currentAddress() const {
    const int row = m_host.gridRow();
    int col = m_host.gridCol();
    // The text column is reachable with the arrow keys; it stands for the row's last byte.
    if (col == 17) col = 16;
    if (row < 1 || col < 1 || col > 16) return std::nullopt;
    const std::int64_t address = static_cast<std::int64_t>(row - 1) * 16 + (col - 1);
    if (address >= static_cast<std::int64_t>(m_state.DataBuf.size())) return std::nullopt;
    return static_cast<std::int32_t>(address);
}

void Access93::refuseAddress() {
    m_host.setPanel(1, kAddressOutside);
    m_link.ErrFlag = 1;
}

void Access93::sendAddress(std::int32_t a) {
    m_bus.sendBits(static_cast<std::uint32_t>(a), m_state.AddrBits93);
}

void Access93::sendEwen() {
    m_bus.CS_On_93Cxx();
    m_bus.sendBits(kEwenOp, 3);
    m_bus.Bit1_93Cxx();
    m_bus.Bit1_93Cxx();
    for (int i = 2; i < m_state.AddrBits93; ++i) {
        m_bus.Bit0_93Cxx();
    }
    m_bus.CS_Off_93Cxx();
}

void Access93::Read_93Cxx_single() {
    if (!currentAddress()) {
        refuseAddress();
        return;
    }
    Read_Version(m_link, m_settings);
    if (m_link.ErrFlag == 1) return;

    m_bus.PowerOn_93Cxx();
    m_bus.CS_On_93Cxx();
    m_bus.sendBits(kReadOp, 3);
    sendAddress(*currentAddress());
    const std::uint8_t value = m_bus.receiveByte();
    m_bus.CS_Off_93Cxx();
    m_bus.PowerOff_93Cxx();
    if (m_link.ErrFlag == 1) return;

    const auto address = currentAddress();
    if (!address) {
        refuseAddress();
        return;
    }
    m_state.DataBuf[static_cast<std::size_t>(*address)] = value;
    // Only the byte's cell: the row's text column follows at the next rebuild or edit.
    m_host.setCurrentCellText(hexByte(value));
    m_host.refreshModifyPanel();
    m_host.setPanel(1, "Finsh");
}

void Access93::Write_93Cxx_single() {
    const auto address = currentAddress();
    if (!address) {
        refuseAddress();
        return;
    }
    const std::uint8_t value = m_state.DataBuf[static_cast<std::size_t>(*address)];
    Read_Version(m_link, m_settings);
    if (m_link.ErrFlag == 1) return;

    m_bus.PowerOn_93Cxx();
    sendEwen();
    m_bus.CS_On_93Cxx();
    m_bus.sendBits(kWriteOp, 3);
    sendAddress(*address);
    m_bus.sendBits(value, 8);
    m_bus.CS_Off_93Cxx();
    // The chip's self-timed write runs while the power-off commands are on the line.
    m_bus.PowerOff_93Cxx();
    m_host.refreshModifyPanel();
    if (m_link.ErrFlag == 0) m_host.setPanel(1, "Finsh");
}

std::int32_t Access93::chooseRange() {
    std::int32_t n = m_state.AccessSize;
    if (m_state.MemSize <= m_state.AccessSize) {
        n = m_state.MemSize;
        // Runs the selector's own handler, which makes AccessSize equal to MemSize and saves it.
        m_host.selectSizeIndex(m_state.MemSize - 4);
    }
    m_shownPercent = 0;
    if (n < 0 || n > 30) {
        m_host.setPanel(1, kBadMemSize);
        m_link.ErrFlag = 1;
        return -1;
    }
    return static_cast<std::int32_t>((std::int64_t{1} << n) - 1);
}

bool Access93::bufferHolds(std::int32_t a) {
    if (static_cast<std::size_t>(a) < m_state.DataBuf.size()) return true;
    m_host.setPanel(1, kBufferChanged);
    m_link.ErrFlag = 1;
    return false;
}

void Access93::progress(std::int32_t a, std::int32_t last) {
    const int p = percentOf(a, last);
    if (p != m_shownPercent) {
        m_shownPercent = p;
        m_host.setPanel(3, std::to_string(p) + "%");
    }
}

void Access93::finish(const char* text) {
    OpStart = m_link.clock().now() - OpStart;
    const auto seconds = static_cast<long long>(std::floor(OpStart));
    m_host.setPanel(1, std::string(text) + std::to_string(seconds) + "sec)");
}

void Access93::Read_93Cxx_all() {
    OpStart = m_link.clock().now();
    // The range comes first, so the size selector moves even when the check then fails.
    const std::int32_t last = chooseRange();
    if (last < 0) return;
    Read_Version(m_link, m_settings);
    if (m_link.ErrFlag == 1) return;

    const bool busCommands = m_link.busCommands();
    m_bus.PowerOn_93Cxx();
    for (std::int32_t a = 0; a <= last; ++a) {
        m_bus.CS_On_93Cxx();
        if (busCommands) {
            m_link.Send_Bits93(3, 0x00, kReadOp);
            m_link.Send_Bits93(static_cast<std::uint8_t>(m_state.AddrBits93),
                               static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a));
        } else {
            m_bus.sendBits(kReadOp, 3);
            sendAddress(a);
        }
        progress(a, last);
        const std::uint8_t value = busCommands ? m_link.Get_Byte93() : m_bus.receiveByte();
        if (bufferHolds(a)) m_state.DataBuf[static_cast<std::size_t>(a)] = value;
        m_bus.CS_Off_93Cxx();
        // The byte being read stays in the buffer, composed from the bits that arrived.
        if (m_link.ErrFlag == 1) break;
    }
    m_bus.PowerOff_93Cxx();
    if (m_link.ErrFlag == 1) return;
    finish("読み出し終了。 (");
}

void Access93::Write_93Cxx_all() {
    OpStart = m_link.clock().now();
    const std::int32_t n = std::min(m_state.MemSize, m_state.AccessSize);
    if (n < 0 || n > 30) {
        // Refused before anything reaches the chip.
        m_host.setPanel(1, kBadMemSize);
        m_link.ErrFlag = 1;
        return;
    }
    Read_Version(m_link, m_settings);
    if (m_link.ErrFlag == 1) return;

    const bool busCommands = m_link.busCommands();
    m_bus.PowerOn_93Cxx();
    // Once for the whole block; nothing disables writes again before power off.
    sendEwen();
    // Only now, so a failed check leaves the size selector alone.
    const std::int32_t last = chooseRange();
    for (std::int32_t a = 0; a <= last; ++a) {
        if (!bufferHolds(a)) break;
        const std::uint8_t value = m_state.DataBuf[static_cast<std::size_t>(a)];
        m_bus.CS_On_93Cxx();
        if (busCommands) {
            m_link.Send_Bits93(3, 0x00, kWriteOp);
            m_link.Send_Bits93(static_cast<std::uint8_t>(m_state.AddrBits93),
                               static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a));
            m_link.Send_Bits93(8, 0x00, value);
        } else {
            m_bus.sendBits(kWriteOp, 3);
            sendAddress(a);
            m_bus.sendBits(value, 8);
        }
        progress(a, last);
        m_bus.CS_Off_93Cxx();
        // Over a dead link every further byte would wait out three time-outs of its own.
        if (m_link.ErrFlag == 1) break;
    }
    // No ready poll: at 9600 bit/s the next start bit reaches the chip more than the 5 ms write
    // cycle after chip select fell, and power off takes longer still.
    m_bus.PowerOff_93Cxx();
    if (m_link.ErrFlag == 1) return;
    finish("書き込み終了。 (");
}

}  // namespace zanto
