#include "microwire/Access93.h"

#include <algorithm>
#include <memory>
#include <string>

#include "microwire/Instructions93.h"

namespace zanto {

using namespace op93;

Access93::Access93(Link& link, DeviceState& state, Host& host, SettingsStore& settings)
    : ChipFamily(link, state, host, settings), m_bus(link, host) {}

void Access93::sendAddress(std::int32_t a) {
    m_bus.sendBits(static_cast<std::uint32_t>(a), m_state.AddrBits93);
}

void Access93::sendEwen() {
    sendModeInstruction(kEwenMark);
}

void Access93::sendModeInstruction(std::uint8_t mark) {
    m_bus.CS_On_93Cxx();
    m_bus.sendBits(kModeOp, 3);
    m_bus.sendBits(mark, 2);
    // A device file may give fewer than two address bits: then no zeros follow.
    m_bus.sendBits(0, std::max(0, m_state.AddrBits93 - 2));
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
    if (!presentForByteWrite()) return;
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
        // The byte is taken when its reply is matched (at once in strict mode; the fast link
        // sends ahead meanwhile, and keeps it at the latest at the drain below).
        const auto keep = [&s, a](std::uint8_t value) { s.store(a, value); };
        if (!m_link.busCommands()) {
            if (m_link.sendingAhead())
                m_bus.receiveByteAhead(keep);
            else
                s.store(a, m_bus.receiveByte());
        } else if (m_link.LostReplies == 0) {
            m_link.Get_Byte93(keep);
        } else {
            s.store(a, 0);
        }
        m_bus.CS_Off_93Cxx();
        // The byte being read stays, composed from the bits that arrived.
        if (m_link.ErrFlag == 1) break;
        if (a != last && s.stopRequested()) break;
    }
    m_link.drain();
}

void Access93::sendWrite(std::int32_t a, int value) {
    m_bus.CS_On_93Cxx();
    sendInstruction(kWriteOp, a);
    if (m_link.busCommands())
        sendField(8, value);
    else
        m_bus.sendBits(static_cast<std::uint8_t>(value), 8);
}

void Access93::writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) {
    for (std::int32_t a = first; a < first + count; ++a) {
        const int value = s.byteToWrite(a);
        if (value < 0) return;
        sendWrite(a, value);
        s.progress(a);
        m_bus.CS_Off_93Cxx();
        if (m_link.sendingAhead() && m_link.ErrFlag == 0 && !m_slowCycle)
            lookAhead(a, s);
        else
            m_bus.awaitReady(a);
        if (m_link.ErrFlag == 1) return;
    }
}

void Access93::lookAhead(std::int32_t a, TransferSession& s) {
    const auto ready = std::make_shared<bool>(false);
    const Look look{m_bus.lookReadyAhead([ready](bool r) { *ready = r; }), ready, a};
    const Look previous = m_look;
    m_look = look;
    if (previous.ticket == 0) return;
    // The previous byte's look left a while ago; only it says whether this byte's instruction
    // reached a chip that was listening.
    m_link.waitFor(previous.ticket);
    if (*previous.ready || m_link.ErrFlag != 0) return;
    // Still programming then: wait it out and write this byte again, one step at a time. The
    // poll's time bound counts from when the line has caught up with the PC.
    m_look = {};
    m_slowCycle = true;
    m_link.drain();
    m_bus.awaitReady(previous.address);
    if (m_link.ErrFlag != 0) return;
    const int value = s.byteToWrite(a);
    if (value < 0) return;
    sendWrite(a, value);
    m_bus.CS_Off_93Cxx();
    m_link.drain();
    m_bus.awaitReady(a);
}

void Access93::settleLook() {
    const Look last = m_look;
    m_look = {};
    if (last.ticket == 0) return;
    m_link.waitFor(last.ticket);
    if (*last.ready || m_link.ErrFlag != 0) return;
    m_link.drain();
    m_bus.awaitReady(last.address);
}

ChipPresence Access93::presence() {
    // DO has no known pull-up or pull-down: a chip shows itself by driving it both ways, the
    // ready status (1) when CS rises and the dummy 0 that follows a READ's address.
    m_link.drain();
    m_bus.CS_On_93Cxx();
    const std::uint8_t status = board::readPort(m_link, &Link::Read_PortB, m_link.PortBIn);
    sendInstruction(kReadOp, 0);
    const std::uint8_t dummy = board::readPort(m_link, &Link::Read_PortB, m_link.PortBIn);
    m_bus.CS_Off_93Cxx();
    if (m_link.ErrFlag != 0) return ChipPresence::Failed;
    const bool ready = (status & Bus93::kDO) != 0;
    const bool zero = (dummy & Bus93::kDO) == 0;
    return ready && zero ? ChipPresence::Present : ChipPresence::NoChip;
}

bool Access93::awaitWritten() {
    settleLook();
    return m_bus.sawBusy();
}

void Access93::eraseAll(TransferSession& s) {
    // ERAL: 1 00 10 and AddrBits93 - 2 zero bits, bit by bit like EWEN.
    sendModeInstruction(kEralMark);
    m_bus.awaitReady(-1);
    s.progress(s.last());
}

}  // namespace zanto
