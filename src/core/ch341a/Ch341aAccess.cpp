#include "ch341a/Ch341aAccess.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/Host.h"
#include "buffer/DeviceState.h"
#include "i2c/Access24.h"
#include "link/Link.h"
#include "microwire/Bus93.h"
#include "microwire/Instructions93.h"

namespace zanto {

namespace {

using namespace ch341a;
using namespace op93;

const char* const kAckError = "24Cxx ACK error";

constexpr std::uint8_t out(std::uint8_t pins) {
    return static_cast<std::uint8_t>(kUioOut | pins);
}

}  // namespace

double Ch341aFamily::now() {
    return m_link.clock().now();
}

// ---------------------------------------------------------------- 24Cxx

std::int32_t Ch341a24::writeUnit() const {
    return m_state.PageSize;
}

std::uint8_t Ch341a24::control(std::int32_t address, bool read) const {
    return ControlByte24(m_state.AddrMode24, address, read);
}

void Ch341a24::addAddress(Ch341aStream& st, std::int32_t address) {
    st.add({kI2cStart, kI2cOut, control(address, false)}, 1);
    if (addressBytes() == 2) st.add({kI2cOut, static_cast<std::uint8_t>(address >> 8)}, 1);
    st.add({kI2cOut, static_cast<std::uint8_t>(address)}, 1);
}

void Ch341a24::addReads(Ch341aStream& st, std::int32_t count, bool final) {
    std::int32_t acked = final ? count - 1 : count;
    while (acked > 0) {
        const std::int32_t n = std::min(acked, kMaxReadRun);
        st.add({static_cast<std::uint8_t>(kI2cIn | n)}, static_cast<std::size_t>(n));
        acked -= n;
    }
    if (final) st.add({kI2cIn, kI2cStop}, 1);
}

bool Ch341a24::acknowledged(const std::vector<std::uint8_t>& replies, std::size_t statuses) {
    for (std::size_t i = 0; i < statuses && i < replies.size(); ++i) {
        if ((replies[i] & kNoAck) != 0) {
            m_host.setPanel(1, kAckError);
            m_link.ErrFlag = 1;
            return false;
        }
    }
    return true;
}

bool Ch341a24::awaitAck(std::uint8_t ctl, bool* sawBusy) {
    Ch341aStream poll(kI2cStream, kI2cEnd);
    poll.add({kI2cStart, kI2cOut, ctl, kI2cStop}, 1);
    std::vector<std::uint8_t> replies;
    const double since = now();
    for (bool first = true;; first = false) {
        if (!exchange(poll, replies)) return false;
        const bool acked = (replies.front() & kNoAck) == 0;
        if (first && sawBusy != nullptr) *sawBusy = !acked;
        if (acked) return true;
        if (now() - since >= kAckPollSeconds) break;
    }
    m_host.setPanel(1, kAckError);
    m_link.ErrFlag = 1;
    return false;
}

bool Ch341a24::exchangeWhenReady(const Ch341aStream& st, std::uint8_t ctl,
                                 std::vector<std::uint8_t>& replies) {
    if (!exchange(st, replies)) return false;
    if ((replies.front() & kNoAck) == 0) return true;
    // The chip ignored the whole stream; the bus was left without a STOP only by a read.
    return awaitAck(ctl) && exchange(st, replies);
}

void Ch341a24::readSingle() {
    std::int32_t address = 0;
    if (!beginByte(address)) return;
    Ch341aStream st(kI2cStream, kI2cEnd);
    addAddress(st, address);
    st.add({kI2cStart, kI2cOut, control(address, true)}, 1);
    addReads(st, 1, true);
    std::vector<std::uint8_t> replies;
    const std::size_t statuses = addressBytes() + 2;
    const bool ok =
        exchangeWhenReady(st, control(address, false), replies) && acknowledged(replies, statuses);
    m_port.close();
    if (ok) storeReadByte(replies[statuses]);
}

void Ch341a24::writeSingle() {
    std::int32_t address = 0;
    if (!beginByte(address)) return;
    const std::uint8_t byte = m_state.DataBuf[static_cast<std::size_t>(address)];
    Ch341aStream st(kI2cStream, kI2cEnd);
    addAddress(st, address);
    st.add({kI2cOut, byte, kI2cStop}, 1);
    std::vector<std::uint8_t> replies;
    const std::uint8_t ctl = control(address, false);
    const bool ok = exchangeWhenReady(st, ctl, replies) && acknowledged(replies, replies.size()) &&
                    awaitAck(ctl);
    m_port.close();
    if (ok) m_host.setPanel(1, texts::kFinished);
}

void Ch341a24::readRange(std::int32_t first, std::int32_t last, TransferSession& s) {
    // Dummy write of the first address, repeated start and the read control byte; then the
    // chip reads on from its pointer.
    Ch341aStream st(kI2cStream, kI2cEnd);
    addAddress(st, first);
    st.add({kI2cStart, kI2cOut, control(first, true)}, 1);
    std::size_t statuses = addressBytes() + 2;
    std::vector<std::uint8_t> replies;
    for (std::int32_t a = first; a <= last;) {
        m_host.processEvents();
        const std::int32_t count = std::min(kReadChunk, last - a + 1);
        const bool final = a + count - 1 == last;
        addReads(st, count, final);
        const bool ok = statuses > 0 ? exchangeWhenReady(st, control(first, false), replies) &&
                                           acknowledged(replies, statuses)
                                     : exchange(st, replies);
        if (!ok) {
            if (m_port.isOpen()) {
                Ch341aStream stop(kI2cStream, kI2cEnd);
                stop.add({kI2cStop});
                exchange(stop, replies);
            }
            return;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            s.progress(a + i);
            if (!s.store(a + i, replies[statuses + static_cast<std::size_t>(i)])) break;
        }
        a += count;
        st.clear();
        statuses = 0;
        if (a > last) return;
        // A stop ends the read here: the chip sends one more byte, not acknowledged.
        if (m_link.ErrFlag != 0 || s.stopRequested()) {
            addReads(st, 1, true);
            exchange(st, replies);
            return;
        }
    }
}

void Ch341a24::writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) {
    Ch341aStream st(kI2cStream, kI2cEnd);
    addAddress(st, first);
    for (std::int32_t a = first; a < first + count; ++a) {
        s.progress(a);
        const int byte = s.byteToWrite(a);
        // Nothing has gone out yet: the page is not started at all.
        if (byte < 0) return;
        st.add({kI2cOut, static_cast<std::uint8_t>(byte)}, 1);
    }
    st.add({kI2cStop});
    std::vector<std::uint8_t> replies;
    const std::uint8_t ctl = control(first, false);
    // The stop starts the write cycle, whose end the next acknowledge of the chip shows.
    m_sawBusy = false;
    if (!exchangeWhenReady(st, ctl, replies)) return;
    // A chip that took its address but refuses data is write-protected (as the board's path
    // reports it).
    const std::size_t head = 1 + addressBytes();
    const auto refused = std::find_if(replies.begin(), replies.end(),
                                      [](std::uint8_t r) { return (r & kNoAck) != 0; });
    if (refused != replies.end() && static_cast<std::size_t>(refused - replies.begin()) >= head)
        s.noteRefused();
    if (acknowledged(replies, replies.size())) awaitAck(ctl, &m_sawBusy);
}

ChipPresence Ch341a24::presence() {
    // Control bytes each followed by the STOP: nothing is written.
    const std::int32_t highest = (std::int32_t{1} << std::clamp(m_state.MemSize, 0, 17)) - 1;
    const bool otherSelect = control(highest, false) != control(0, false);
    Ch341aStream st(kI2cStream, kI2cEnd);
    st.add({kI2cStart, kI2cOut, control(0, false), kI2cStop}, 1);
    if (otherSelect) st.add({kI2cStart, kI2cOut, control(highest, false), kI2cStop}, 1);
    std::vector<std::uint8_t> replies;
    if (!exchange(st, replies)) return ChipPresence::Failed;
    if ((replies[0] & kNoAck) != 0) return ChipPresence::NoChip;
    if (otherSelect && (replies[1] & kNoAck) != 0) return ChipPresence::Smaller;
    return ChipPresence::Present;
}

// ---------------------------------------------------------------- 93Cxx

std::uint8_t Ch341a93::pinsOut(std::uint8_t pins) {
    return out(pins);
}

void Ch341a93::addBits(Ch341aStream& st, std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        const std::uint8_t di = ((value >> i) & 1) != 0 ? kPinDi : 0;
        // DI is set with SK low; the chip takes it on the rising edge.
        st.add({out(kPinCs | di), out(kPinCs | di | kPinSk)});
    }
}

void Ch341a93::addReadBits(Ch341aStream& st, int bits) {
    // The chip shifts its next bit out on the rising edge; it is read while SK is high.
    for (int i = 0; i < bits; ++i)
        st.add({out(kPinCs), out(kPinCs | kPinSk), kUioIn}, 1);
}

std::uint8_t Ch341a93::byteFrom(const std::vector<std::uint8_t>& replies, std::size_t at) {
    std::uint8_t b = 0;
    for (std::size_t i = 0; i < 8; ++i)
        b = static_cast<std::uint8_t>((b << 1) | ((replies[at + i] & kPinDo) != 0 ? 1 : 0));
    return b;
}

void Ch341a93::powerOff() {
    settle();
    if (m_port.isOpen()) {
        Ch341aStream st(kUioStream, kUioEnd);
        st.add({out(0)});
        std::vector<std::uint8_t> replies;
        exchange(st, replies);
    }
    m_port.close();
}

void Ch341a93::powerOn() {
    Ch341aStream st(kUioStream, kUioEnd);
    st.add({static_cast<std::uint8_t>(kUioDirection | kOutputs), out(0)});
    std::vector<std::uint8_t> replies;
    exchange(st, replies);
}

void Ch341a93::addModeInstruction(Ch341aStream& st, std::uint8_t mark) {
    st.add({out(0), out(kPinCs)});
    addBits(st, kModeOp, 3);
    addBits(st, mark, 2);
    // A device file may give fewer than two address bits: then no zeros follow.
    addBits(st, 0, std::max(0, m_state.AddrBits93 - 2));
}

void Ch341a93::addInstruction(Ch341aStream& st, std::uint8_t op, std::int32_t a) {
    // CS may still be high from the last ready poll: low first, so a new instruction begins.
    st.add({out(0), out(kPinCs)});
    addBits(st, op, 3);
    addBits(st, static_cast<std::uint32_t>(a), m_state.AddrBits93);
}

void Ch341a93::enableWrites() {
    Ch341aStream st(kUioStream, kUioEnd);
    addModeInstruction(st, kEwenMark);
    st.add({out(0)});
    std::vector<std::uint8_t> replies;
    exchange(st, replies);
}

bool Ch341a93::awaitReady(std::int32_t address, double since, double limit, bool* sawBusy) {
    // CS is high since the instruction ended: DO shows busy (low) or ready (high).
    Ch341aStream look(kUioStream, kUioEnd);
    look.add({kUioIn}, 1);
    std::vector<std::uint8_t> replies;
    for (bool first = true;; first = false) {
        if (!exchange(look, replies)) return false;
        const bool ready = (replies.front() & kPinDo) != 0;
        if (first && sawBusy != nullptr) *sawBusy = !ready;
        if (ready) return true;
        if (now() - since >= limit) return notReady(address);
    }
}

bool Ch341a93::notReady(std::int32_t address) {
    std::string text = Bus93::kNotReady;
    if (address >= 0) {
        char where[16];
        std::snprintf(where, sizeof where, " (0x%04X)", static_cast<unsigned>(address));
        text += where;
    }
    m_host.setPanel(1, text);
    m_link.ErrFlag = 1;
    return false;
}

bool Ch341a93::programAndWait(Ch341aStream& st, std::int32_t address, double limit) {
    // CS falling starts programming; with CS high again DO shows busy or ready.
    st.add({out(0), out(kPinCs), kUioIn}, 1);
    std::vector<std::uint8_t> replies;
    if (!exchange(st, replies)) return false;
    // CS stays high: the next instruction, or powering off, takes it low.
    return (replies.back() & kPinDo) != 0 || awaitReady(address, now(), limit);
}

void Ch341a93::addWrite(Ch341aStream& st, std::int32_t a, int value) {
    addInstruction(st, kWriteOp, a);
    addBits(st, static_cast<std::uint32_t>(value), 8);
    // CS falling starts programming; CS high again shows its status.
    st.add({out(0), out(kPinCs)});
}

bool Ch341a93::awaitWritten() {
    const Pending p = m_pending;
    m_pending = {};
    bool busy = false;
    if (p.active && m_link.ErrFlag == 0 && m_port.isOpen())
        awaitReady(p.address, p.since, kReadyPollSeconds, &busy);
    return busy;
}

ChipPresence Ch341a93::presence() {
    if (!settle()) return ChipPresence::Failed;
    Ch341aStream st(kUioStream, kUioEnd);
    st.add({out(0), out(kPinCs), kUioIn}, 1);
    addInstruction(st, kReadOp, 0);
    st.add({kUioIn, out(0)}, 1);
    std::vector<std::uint8_t> replies;
    if (!exchange(st, replies)) return ChipPresence::Failed;
    const bool ready = (replies[0] & kPinDo) != 0;
    const bool zero = (replies[1] & kPinDo) == 0;
    return ready && zero ? ChipPresence::Present : ChipPresence::NoChip;
}

bool Ch341a93::settle() {
    const Pending p = m_pending;
    m_pending = {};
    if (!p.active || m_link.ErrFlag != 0 || !m_port.isOpen()) return m_link.ErrFlag == 0;
    return awaitReady(p.address, p.since, kReadyPollSeconds);
}

void Ch341a93::readSingle() {
    std::int32_t address = 0;
    if (!beginByte(address)) return;
    powerOn();
    Ch341aStream st(kUioStream, kUioEnd);
    addInstruction(st, kReadOp, address);
    addReadBits(st, 8);
    st.add({out(0)});
    std::vector<std::uint8_t> replies;
    const bool ok = m_link.ErrFlag == 0 && exchange(st, replies);
    m_port.close();
    if (ok) storeReadByte(byteFrom(replies, 0));
}

void Ch341a93::writeSingle() {
    std::int32_t address = 0;
    if (!currentAddress(address)) return;
    const std::uint8_t value = m_state.DataBuf[static_cast<std::size_t>(address)];
    if (!connect()) return;
    powerOn();
    enableWrites();
    Ch341aStream st(kUioStream, kUioEnd);
    addInstruction(st, kWriteOp, address);
    addBits(st, value, 8);
    const bool ok = m_link.ErrFlag == 0 && programAndWait(st, address, kReadyPollSeconds);
    powerOff();
    m_host.refreshModifyPanel();
    if (ok) m_host.setPanel(1, texts::kFinished);
}

void Ch341a93::readRange(std::int32_t first, std::int32_t last, TransferSession& s) {
    if (!settle()) return;
    // One READ, then the chip reads on as long as CS stays high and SK runs.
    Ch341aStream st(kUioStream, kUioEnd);
    addInstruction(st, kReadOp, first);
    std::vector<std::uint8_t> replies;
    for (std::int32_t a = first; a <= last;) {
        m_host.processEvents();
        const std::int32_t count = std::min(kReadChunk, last - a + 1);
        addReadBits(st, 8 * count);
        if (a + count > last) st.add({out(0)});
        if (!exchange(st, replies)) return;
        for (std::int32_t i = 0; i < count; ++i) {
            s.progress(a + i);
            if (!s.store(a + i, byteFrom(replies, 8 * static_cast<std::size_t>(i)))) break;
        }
        a += count;
        st.clear();
        if (a > last) return;
        if (m_link.ErrFlag != 0 || s.stopRequested()) {
            st.add({out(0)});
            exchange(st, replies);
            return;
        }
    }
}

void Ch341a93::writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) {
    for (std::int32_t a = first; a < first + count; ++a) {
        const int value = s.byteToWrite(a);
        if (value < 0) return;
        // Each look at the last byte's end carries this byte's instruction: a chip still
        // programming ignores it up to the next deselect, and it goes again with the next look.
        // (Should the chip have finished between the look and the instruction, it programs the
        // same value twice, which changes nothing.)
        Ch341aStream st(kUioStream, kUioEnd);
        const Pending previous = m_pending;
        m_pending = {};
        if (previous.active) st.add({kUioIn}, 1);
        addWrite(st, a, value);
        s.progress(a);
        std::vector<std::uint8_t> replies;
        for (;;) {
            if (!exchange(st, replies)) return;
            if (!previous.active || (replies.front() & kPinDo) != 0) break;
            if (now() - previous.since >= kReadyPollSeconds) {
                notReady(previous.address);
                return;
            }
        }
        m_pending = {a, now(), true};
    }
}

void Ch341a93::eraseAll(TransferSession& s) {
    if (!settle()) return;
    Ch341aStream st(kUioStream, kUioEnd);
    addModeInstruction(st, kEralMark);
    programAndWait(st, -1, kEraseAllPollSeconds);
    s.progress(s.last());
}

}  // namespace zanto
