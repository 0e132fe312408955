#include "microwire/Access93.h"

#include <string>

namespace zanto {

namespace {

// Start bit and opcode as one field: READ 1 10, WRITE 1 01, EWEN and ERAL 1 00 (then 11 or 10
// and zeros).
constexpr std::uint8_t kReadOp = 0x06;
constexpr std::uint8_t kWriteOp = 0x05;
constexpr std::uint8_t kEwenOp = 0x04;
constexpr std::uint8_t kEwenMark = 0x03;
constexpr std::uint8_t kEralMark = 0x02;

}  // namespace

Access93::Access93(Link& link, DeviceState& state, Host& host, SettingsStore& settings)
    : ChipFamily(link, state, host, settings), m_bus(link, host) {}

void Access93::sendAddress(std::int32_t a) {
    m_bus.sendBits(static_cast<std::uint32_t>(a), m_state.AddrBits93);
}

void Access93::sendEwen() {
    m_bus.CS_On_93Cxx();
    m_bus.sendBits(kEwenOp, 3);
    m_bus.sendBits(kEwenMark, 2);
    m_bus.sendBits(0, m_state.AddrBits93 - 2);
    m_bus.CS_Off_93Cxx();
}

void Access93::sendField(std::int32_t bits, std::int32_t value) {
    // Over a silent board every further field would wait out a time-out of its own.
    if (m_link.LostReplies > 0) {
        m_link.ErrFlag = 1;
        return;
    }
    m_link.Send_Bits93(static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(value >> 8),
                       static_cast<std::uint8_t>(value));
}

void Access93::sendInstruction(std::uint8_t op, std::int32_t a) {
    if (m_link.busCommands()) {
        sendField(3, op);
        sendField(m_state.AddrBits93, a);
    } else {
        m_bus.sendBits(op, 3);
        sendAddress(a);
    }
}

void Access93::Read_93Cxx_single() {
    std::int32_t target = 0;
    if (!beginByte(target)) return;

    m_bus.PowerOn_93Cxx();
    m_bus.CS_On_93Cxx();
    m_bus.sendBits(kReadOp, 3);
    sendAddress(target);
    const std::uint8_t value = m_bus.receiveByte();
    m_bus.CS_Off_93Cxx();
    m_bus.PowerOff_93Cxx();
    if (m_link.ErrFlag == 1) return;

    storeReadByte(value);
}

void Access93::Write_93Cxx_single() {
    std::int32_t address = 0;
    if (!currentAddress(address)) return;
    const std::uint8_t value = m_state.DataBuf[static_cast<std::size_t>(address)];
    if (!connect()) return;

    m_bus.PowerOn_93Cxx();
    sendEwen();
    m_bus.CS_On_93Cxx();
    m_bus.sendBits(kWriteOp, 3);
    sendAddress(address);
    m_bus.sendBits(value, 8);
    m_bus.CS_Off_93Cxx();
    m_bus.awaitReady(address);
    m_bus.PowerOff_93Cxx();
    m_host.refreshModifyPanel();
    if (m_link.ErrFlag == 0) m_host.setPanel(1, texts::kFinished);
}

void Access93::readRange(std::int32_t first, std::int32_t last, TransferSession& s) {
    for (std::int32_t a = first; a <= last; ++a) {
        m_bus.CS_On_93Cxx();
        sendInstruction(kReadOp, a);
        s.progress(a);
        // With bus commands the byte is taken when its reply is matched (at once in strict
        // mode; the fast link sends ahead meanwhile).
        if (!m_link.busCommands())
            s.store(a, m_bus.receiveByte());
        else if (m_link.LostReplies == 0)
            m_link.Get_Byte93([&s, a](std::uint8_t value) { s.store(a, value); });
        else
            s.store(a, 0);
        m_bus.CS_Off_93Cxx();
        // The byte being read stays, composed from the bits that arrived.
        if (m_link.ErrFlag == 1) break;
        if (a != last && s.stopRequested()) break;
    }
}

void Access93::writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) {
    for (std::int32_t a = first; a < first + count; ++a) {
        const int value = s.byteToWrite(a);
        if (value < 0) return;
        m_bus.CS_On_93Cxx();
        sendInstruction(kWriteOp, a);
        if (m_link.busCommands())
            sendField(8, value);
        else
            m_bus.sendBits(static_cast<std::uint8_t>(value), 8);
        s.progress(a);
        m_bus.CS_Off_93Cxx();
        m_bus.awaitReady(a);
        if (m_link.ErrFlag == 1) return;
    }
}

bool Access93::eraseAll(TransferSession& s) {
    // ERAL: 1 00 10 and AddrBits93 - 2 zero bits, bit by bit like EWEN.
    m_bus.CS_On_93Cxx();
    m_bus.sendBits(kEwenOp, 3);
    m_bus.sendBits(kEralMark, 2);
    m_bus.sendBits(0, m_state.AddrBits93 - 2);
    m_bus.CS_Off_93Cxx();
    m_bus.awaitReady(-1);
    s.progress(s.last());
    return true;
}

}  // namespace zanto
