#include "i2c/Access24.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/Host.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "link/Link.h"

namespace zanto {

namespace {
const char* const kAckError = "24Cxx ACK error";
}  // namespace

std::uint8_t ControlByte24(std::int32_t addrMode24, std::int32_t address, bool read) {
    unsigned select = addrMode24 == 1 ? (static_cast<unsigned>(address) >> 8) & 0x07
                                      : (static_cast<unsigned>(address) >> 16) & 0x01;
    return static_cast<std::uint8_t>(0xA0 | (select << 1) | (read ? 1 : 0));
}

Access24::Access24(Link& link, DeviceState& state, Host& host, SettingsStore& settings)
    : ChipFamily(link, state, host, settings), m_bus(link, host) {}

std::int32_t Access24::writeUnit() const {
    return m_state.PageSize;
}

void Access24::ackOrShow() {
    if (m_link.sendingAhead()) {
        m_bus.ackLevelAhead([this](int level) {
            if (level != 1) return;
            m_link.ErrFlag = 1;
            m_host.setPanel(1, kAckError);
        });
        return;
    }
    if (!m_bus.ACK_24Cxx()) m_host.setPanel(1, kAckError);
}

void Access24::sendBitsAck(std::uint8_t byte) {
    m_bus.sendBits(byte);
    ackOrShow();
}

void Access24::sendByte(std::uint8_t byte) {
    if (m_link.busCommands())
        m_link.Send_Byte(byte);
    else
        m_bus.sendBits(byte);
}

void Access24::sendByteAck(std::uint8_t byte) {
    // Over a silent board every further byte would wait out time-outs of its own.
    if (m_link.LostReplies > 0) {
        m_link.ErrFlag = 1;
        return;
    }
    sendByte(byte);
    ackOrShow();
}

void Access24::addressBits(std::int32_t address) {
    sendBitsAck(ControlByte24(m_state.AddrMode24, address, false));
    if (m_state.AddrMode24 != 1) sendBitsAck(static_cast<std::uint8_t>(address >> 8));
    sendBitsAck(static_cast<std::uint8_t>(address));
}

void Access24::Read_24Cxx_single() {
    std::int32_t address = 0;
    if (!beginByte(address)) return;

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
    storeReadByte(byte);
}

void Access24::Write_24Cxx_single() {
    std::int32_t address = 0;
    if (!beginByte(address)) return;

    std::uint8_t byte = m_state.DataBuf[static_cast<std::size_t>(address)];
    m_bus.PowerOn_24Cxx();
    if (!presentForByteWrite()) return;
    m_bus.StartBit_24Cxx();
    addressBits(address);
    // A data byte refused after its addressing was taken: a write-protected chip.
    bool refused = false;
    if (!m_link.sendingAhead() && m_link.ErrFlag == 0) {
        m_bus.sendBits(byte);
        if (m_bus.ackLevel() != 0 && m_link.LostReplies == 0) {
            refused = true;
            missingAck();
        }
    } else {
        sendBitsAck(byte);
    }
    // No write-cycle wait: the chip finishes programming on its own after the stop.
    m_bus.StopBit_24Cxx();
    m_bus.PowerOff_24Cxx();

    if (refused) {
        m_transfer.noteRefusedByte(address);
        m_host.setPanel(1, ProtectedText(address));
        return;
    }
    if (m_link.ErrFlag == 0) m_host.setPanel(1, texts::kFinished);
}

void Access24::selectForRead(std::int32_t first, std::int32_t last) {
    const std::int32_t mode = m_state.AddrMode24;
    m_bus.StartBit_24Cxx();
    // Dummy write of the first address sets the chip's address pointer.
    sendByteAck(ControlByte24(mode, first, false));
    if (mode != 1) sendByteAck(static_cast<std::uint8_t>(first >> 8));
    sendByteAck(static_cast<std::uint8_t>(first));
    m_bus.StartBit_24Cxx();
    // The read control byte carries bits 10..8 of the range's last address for one-byte parts
    // (the chip reads on from its pointer either way); it is clocked bit by bit with either
    // firmware.
    const std::uint8_t control = ControlByte24(mode, mode == 1 ? last : first, true);
    const std::uint8_t own = ControlByte24(mode, first, true);
    m_bus.sendBits(control);
    // Only a part that might answer to other select bits makes the acknowledge a decision.
    if (control == own && m_link.sendingAhead()) {
        ackOrShow();
        return;
    }
    if (m_bus.ackLevel() != 0) {
        // A smaller part in the socket answers only to its own select bits; asked with those,
        // it reads on from the pointer just set, so the size check can tell what it is.
        if (control != own && m_link.LostReplies == 0) {
            m_bus.StartBit_24Cxx();
            sendBitsAck(own);
        } else {
            missingAck();
        }
    }
}

void Access24::readRange(std::int32_t first, std::int32_t last, TransferSession& s) {
    selectForRead(first, last);
    for (std::int32_t a = first;; ++a) {
        m_host.processEvents();
        s.progress(a);
        if (m_link.sendingAhead()) {
            // The byte is kept when its reply comes back, at the latest at the drain below.
            const auto keep = [&s, a](std::uint8_t byte) { s.store(a, byte); };
            if (m_link.busCommands())
                m_link.Get_Byte(keep);
            else
                m_bus.receiveBitsAhead(keep);
        } else {
            const std::uint8_t byte =
                m_link.busCommands() ? m_link.Get_Byte() : m_bus.receiveBits();
            s.store(a, byte);
        }
        // A stop request ends the read at once: this byte is the last, not acknowledged.
        const bool more = a != last && !(m_link.ErrFlag == 0 && s.stopRequested());
        if (more)
            m_bus.Bit0_24Cxx();
        else
            m_bus.Bit1_24Cxx();
        if (!more || m_link.ErrFlag == 1) break;
    }
    m_bus.StopBit_24Cxx();
    m_link.drain();
}

void Access24::selectForWrite(std::int32_t address) {
    const std::uint8_t control = ControlByte24(m_state.AddrMode24, address, false);
    if (m_link.LostReplies > 0 || m_link.ErrFlag != 0) {
        sendByteAck(control);
        return;
    }
    sendByte(control);
    const bool acked = pollAck(control, m_bus.ackLevel() == 0);
    if (!acked && m_link.LostReplies == 0) missingAck();
}

bool Access24::pollAck(std::uint8_t control, bool acked) {
    const double since = m_link.clock().now();
    for (int tries = 0; !acked && tries < kAckPollTries && m_link.LostReplies == 0 &&
                        m_link.clock().now() - since < kAckPollSeconds;
         ++tries) {
        m_bus.StartBit_24Cxx();
        sendByte(control);
        acked = m_bus.ackLevel() == 0;
    }
    return acked;
}

void Access24::missingAck() {
    // What ACK_24Cxx and its caller show for a missing acknowledge: on port-level firmware both
    // write panel 1 (BlockFailure.RefusedByteShowsTheAckTextAsTheAcknowledgeAndItsCallerDo).
    if (!m_link.busCommands()) m_host.setPanel(1, kAckError);
    m_link.ErrFlag = 1;
    m_host.setPanel(1, kAckError);
}

void Access24::sendByteAckAhead(std::uint8_t byte, const std::shared_ptr<bool>& refused,
                                TransferSession* data) {
    sendByte(byte);
    m_bus.ackLevelAhead([this, refused, data](int level) {
        // After a refused control byte the chip ignores the page, which goes again anyway.
        if (level != 1 || *refused) return;
        if (data != nullptr && m_link.ErrFlag == 0) data->noteRefused();
        m_link.ErrFlag = 1;
        m_host.setPanel(1, kAckError);
    });
}

bool Access24::writeUnitAhead(std::int32_t first, std::int32_t count, TransferSession& s) {
    const auto refused = std::make_shared<bool>(false);
    m_bus.StartBit_24Cxx();
    sendByte(ControlByte24(m_state.AddrMode24, first, false));
    const std::uint64_t ticket =
        m_bus.ackLevelAhead([refused](int level) { *refused = level == 1; });
    if (m_state.AddrMode24 != 1) sendByteAckAhead(static_cast<std::uint8_t>(first >> 8), refused);
    sendByteAckAhead(static_cast<std::uint8_t>(first), refused);
    for (std::int32_t a = first; a < first + count; ++a) {
        s.progress(a);
        const int byte = s.byteToWrite(a);
        if (byte < 0) break;
        sendByteAckAhead(static_cast<std::uint8_t>(byte), refused, &s);
        if (s.linkLost()) break;
    }
    m_bus.StopBit_24Cxx();
    // The control byte's reply left long ago; only it decides whether the page went in.
    m_link.waitFor(ticket);
    return !*refused || m_link.ErrFlag != 0 || m_link.LostReplies > 0;
}

void Access24::powerOff() {
    if (m_cycleRunning && m_link.ErrFlag == 0 && m_link.LostReplies == 0) awaitWritten();
    m_cycleRunning = false;
    m_bus.PowerOff_24Cxx();
}

void Access24::writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) {
    // The STOP at the end starts the chip's write cycle.
    m_cycleRunning = true;
    // A chip still in its write cycle refuses the page sent ahead; it goes again with polling.
    if (m_link.sendingAhead() && m_link.ErrFlag == 0 && writeUnitAhead(first, count, s)) return;
    m_bus.StartBit_24Cxx();
    selectForWrite(first);
    if (m_state.AddrMode24 != 1) sendByteAck(static_cast<std::uint8_t>(first >> 8));
    sendByteAck(static_cast<std::uint8_t>(first));
    const bool addressed = m_link.ErrFlag == 0;
    for (std::int32_t a = first; a < first + count; ++a) {
        s.progress(a);
        const int byte = s.byteToWrite(a);
        if (byte < 0) break;
        sendDataAck(static_cast<std::uint8_t>(byte), addressed, s);
        if (s.linkLost()) break;
    }
    // The stop starts the chip's write cycle; the next page follows without a delay.
    m_bus.StopBit_24Cxx();
}

void Access24::sendDataAck(std::uint8_t byte, bool addressed, TransferSession& s) {
    if (m_link.LostReplies > 0 || !addressed || m_link.ErrFlag != 0) {
        sendByteAck(byte);
        return;
    }
    sendByte(byte);
    if (m_bus.ackLevel() == 0 || m_link.LostReplies > 0) return;
    s.noteRefused();
    missingAck();
}

bool Access24::selectAnswers(std::int32_t address) {
    m_bus.StartBit_24Cxx();
    sendByte(ControlByte24(m_state.AddrMode24, address, false));
    return m_bus.ackLevel() == 0 && m_link.ErrFlag == 0;
}

ChipPresence Access24::presence() {
    // Write control bytes only, each followed by a START or the STOP: nothing is written.
    ChipPresence found = ChipPresence::Present;
    if (!selectAnswers(0)) {
        found = ChipPresence::NoChip;
    } else {
        // The highest select bits the chosen part answers to: a smaller part, whose select bits
        // are its A2 A1 A0 pins (tied low), does not.
        const std::int32_t top = std::int32_t{1} << std::clamp(m_state.MemSize, 0, 17);
        const std::int32_t highest = top - 1;
        if (ControlByte24(m_state.AddrMode24, highest, false) !=
                ControlByte24(m_state.AddrMode24, 0, false) &&
            !selectAnswers(highest))
            found = ChipPresence::Smaller;
    }
    m_bus.StopBit_24Cxx();
    return m_link.ErrFlag != 0 ? ChipPresence::Failed : found;
}

bool Access24::awaitWritten() {
    m_cycleRunning = false;
    if (m_link.ErrFlag != 0) return false;
    m_link.drain();
    m_bus.StartBit_24Cxx();
    // Acknowledge polling: the chip does not answer its control byte while it programs.
    const std::uint8_t control = ControlByte24(m_state.AddrMode24, 0, false);
    sendByte(control);
    const bool busy = m_bus.ackLevel() != 0;
    const bool acked = pollAck(control, !busy);
    m_bus.StopBit_24Cxx();
    if (!acked && m_link.LostReplies == 0) missingAck();
    return busy;
}

}  // namespace zanto
