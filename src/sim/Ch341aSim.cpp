/*
 * Simulates a CH341A USB adapter down to its EEPROM socket pins, on a virtual clock instead of
 * real time. bulkOut() cuts a transfer into packets and runs them before it returns: I2C stream
 * commands become SCL and SDA changes, UIO commands become CS, SK and DI changes, and the chip is
 * told of them with the current time. Bytes read back are queued for bulkIn(), so a caller must
 * send before it can receive. The device and bus classes at the end put the same adapter behind
 * the generic USB interfaces.
 */
#include "sim/Ch341aSim.h"

#include <algorithm>

#include "sim/Chip24.h"

namespace zanto::sim {

namespace {

constexpr std::uint8_t kOutEndpoint = 0x02;
constexpr std::uint8_t kInEndpoint = 0x82;
constexpr std::uint16_t kVendor = 0x1a86;
constexpr std::uint16_t kI2cMode = 0x5512;
constexpr std::uint16_t kUartMode = 0x5523;

// Stream bytes that start a packet, and their sub-commands.
constexpr std::uint8_t kI2cStream = 0xAA;
constexpr std::uint8_t kUioStream = 0xAB;
constexpr std::uint8_t kI2cEnd = 0x00;
constexpr std::uint8_t kUioEnd = 0x20;

// I2C bus speeds of the 0x60 | s command.
constexpr double kI2cHz[4] = {20000, 100000, 400000, 750000};
// One UIO sub-command as the adapter's controller runs it.
constexpr double kUioStep = 1.0e-6;

// D0, D3 and D5 wire the 93Cxx socket's CS, SK and DI; D7 is its DO.
constexpr std::uint8_t kD0 = 0x01;
constexpr std::uint8_t kD3 = 0x08;
constexpr std::uint8_t kD5 = 0x20;
constexpr std::uint8_t kD7 = 0x80;

}  // namespace

Ch341aSim::Ch341aSim() = default;

void Ch341aSim::insert(std::unique_ptr<Chip> chip) {
    m_chip = std::move(chip);
    // The concrete type picks the socket: a Chip24 gets the I2C line changes and no UIO ones,
    // while another chip gets only the UIO changes.
    m_i2cChip = dynamic_cast<Chip24*>(m_chip.get()) != nullptr;
    m_lines = {};
    // The adapter supplies the sockets from the moment it is plugged in.
    if (m_chip) {
        chipLines(m_i2cChip ? Lines{Lines::kScl | Lines::kSda} : Lines{});
        m_chip->powerUp(m_lines, m_now);
    }
}

// Time and chip move together, so a write cycle can run out during a delay, a round trip or a
// single half bit.
void Ch341aSim::advance(double seconds) {
    m_now += seconds;
    if (m_chip) m_chip->tick(m_now);
}

// ---------------------------------------------------------------- USB

UsbResult Ch341aSim::bulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t size) {
    // Tested before the countdown: with 2 set, two transfers pass and the third finds the adapter
    // gone. At -1 neither test applies.
    if (m_unplugIn == 0) m_unplugged = true;
    if (m_unplugged) return UsbResult::NoDevice;
    if (m_unplugIn > 0) --m_unplugIn;
    if (endpoint != kOutEndpoint) return UsbResult::Other;
    ++m_transfers;
    advance(m_roundTrip);
    // Each 32-byte piece needs its own stream byte at the front: 70 bytes make packets of 32, 32
    // and 6.
    for (std::size_t at = 0; at < size; at += kPacket) {
        std::vector<std::uint8_t> in;
        runPacket(data + at, std::min(kPacket, size - at), in);
        if (!in.empty()) m_in.push_back(std::move(in));
    }
    return UsbResult::Ok;
}

UsbResult Ch341aSim::bulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                            std::size_t& received, int timeoutMs) {
    received = 0;
    if (m_unplugged) return UsbResult::NoDevice;
    if (endpoint != kInEndpoint) return UsbResult::Other;
    if (m_in.empty()) {
        // Nothing can arrive during the call, so the whole timeout passes at once on the virtual
        // clock.
        advance(timeoutMs / 1000.0);
        return UsbResult::Timeout;
    }
    // One IN packet per call: the answer of one OUT packet (a short packet ends a transfer).
    std::vector<std::uint8_t>& packet = m_in.front();
    received = std::min(size, packet.size());
    std::copy_n(packet.begin(), received, data);
    // What did not fit stays at the head of the queue: reading 8 bytes of a 20-byte answer leaves
    // 12 for the next call.
    packet.erase(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(received));
    if (packet.empty()) m_in.pop_front();
    return UsbResult::Ok;
}

void Ch341aSim::runPacket(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& in) {
    // A packet carries one stream; what follows its end byte is not looked at.
    if (n == 0) return;
    if (p[0] == kI2cStream) runI2c(p + 1, n - 1, in);
    if (p[0] == kUioStream) runUio(p + 1, n - 1, in);
}

// ---------------------------------------------------------------- I2C

bool Ch341aSim::sdaLevel() const {
    return m_sda && !m_stuck && !(m_chip && m_i2cChip && m_chip->pullsSdaLow());
}

void Ch341aSim::i2cLines(bool scl, bool sda) {
    m_scl = scl;
    m_sda = sda;
    if (!m_chip || !m_i2cChip) return;
    // The chip may answer a line change by pulling SDA; it sees that change too.
    for (int i = 0; i < 4; ++i) {
        // Worked out anew each round, because update() may change what the chip pulls. When SCL
        // falls after a last bit of 1, round one delivers the fall, the chip acknowledges, round
        // two delivers the low SDA and round three finds nothing new.
        const Lines next{
            static_cast<std::uint8_t>((m_scl ? Lines::kScl : 0) | (sdaLevel() ? Lines::kSda : 0))};
        if (next == m_lines) break;
        m_lines = next;
        m_chip->update(m_lines, m_now);
    }
}

void Ch341aSim::i2cStart() {
    // SDA is released with SCL low, since a rise under a high SCL would be a STOP. That makes this
    // sequence work as a repeated START too.
    i2cLines(false, true);
    halfBit();
    i2cLines(true, true);
    halfBit();
    i2cLines(true, false);
    halfBit();
    i2cLines(false, false);
    m_afterStart = true;
}

void Ch341aSim::i2cStop() {
    i2cLines(false, false);
    halfBit();
    i2cLines(true, false);
    halfBit();
    i2cLines(true, true);
    halfBit();
}

bool Ch341aSim::i2cWrite(std::uint8_t byte) {
    for (int i = 7; i >= 0; --i) {
        i2cLines(false, ((byte >> i) & 1) != 0);
        halfBit();
        i2cLines(true, m_sda);
        halfBit();
        // SCL falls while SDA still holds the bit; moving SDA under a high SCL would read as a
        // START or STOP.
        i2cLines(false, m_sda);
    }
    i2cLines(false, true);  // released for the slave's acknowledge
    halfBit();
    i2cLines(true, true);
    bool acked = !sdaLevel();
    halfBit();
    i2cLines(false, true);
    const bool control = m_afterStart;
    m_afterStart = false;
    // The fault alters only the reported result, as the chip has already clocked the byte in. With
    // n = 3 and again = 2, the third, fifth and seventh counted bytes are refused; with again = 0
    // only the third is.
    if (!control && m_refuseIn > 0 && --m_refuseIn == 0) {
        acked = false;
        m_refuseIn = m_refuseAgain;
    }
    return acked;
}

std::uint8_t Ch341aSim::i2cRead(bool ack) {
    std::uint8_t byte = 0;
    i2cLines(false, true);
    for (int i = 0; i < 8; ++i) {
        halfBit();
        i2cLines(true, true);
        byte = static_cast<std::uint8_t>((byte << 1) | (sdaLevel() ? 1 : 0));
        halfBit();
        i2cLines(false, true);
    }
    // The master answers on the ninth clock: SDA low asks the chip for another byte, high ends the
    // read.
    i2cLines(false, !ack);
    halfBit();
    i2cLines(true, !ack);
    halfBit();
    i2cLines(false, !ack);
    i2cLines(false, true);
    return byte;
}

std::size_t Ch341aSim::runI2c(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& in) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = p[i++];
        if (c == kI2cEnd) break;
        if (c == 0x74) {
            i2cStart();
        } else if (c == 0x75) {
            i2cStop();
        } else if ((c & 0xE0) == 0x80) {
            const std::size_t len = c & 0x1F;
            if (len == 0) {
                // One byte, and its acknowledge as a status byte: bit 7 set for none.
                if (i >= n) break;
                in.push_back(i2cWrite(p[i++]) ? 0x00 : 0x80);
            } else {
                // Acknowledges of a block are dropped, so a caller that wants to know must use the
                // zero-length form. A block cannot run past its packet.
                for (std::size_t k = 0; k < len && i < n; ++k)
                    i2cWrite(p[i++]);
            }
        } else if ((c & 0xE0) == 0xC0) {
            const std::size_t len = c & 0x1F;
            if (len == 0) {
                // Length zero reads one byte without acknowledging it, which is how a read has to
                // finish; the counted form acknowledges each byte and leaves the chip sending the
                // next.
                in.push_back(i2cRead(false));
            } else {
                for (std::size_t k = 0; k < len; ++k)
                    in.push_back(i2cRead(true));
            }
        } else if ((c & 0xFC) == 0x60) {
            // Kept until the next speed command, across packets. Speed 1 is 100 kHz, so a half bit
            // is 5 us and a byte with its acknowledge, 18 half bits, takes 90 us.
            m_halfBit = 0.5 / kI2cHz[c & 0x03];
        } else if ((c & 0xF0) == 0x50) {
            advance((c & 0x0F) / 1000.0);
        } else if ((c & 0xF0) == 0x40) {
            advance((c & 0x0F) / 1.0e6);
        } else {
            break;  // not a sub-command: the rest of the packet is ignored
        }
    }
    return i;
}

// ---------------------------------------------------------------- UIO

void Ch341aSim::chipLines(Lines next) {
    if (!m_chip) {
        m_lines = next;
        return;
    }
    // One line at a time, in the order DI, SK, CS.
    for (const std::uint8_t line : {Lines::kDi, Lines::kSk, Lines::kCs}) {
        // DI goes ahead of SK, so when one command changes both, a chip that samples DI on the
        // rising clock finds the new bit already there.
        const Lines step{static_cast<std::uint8_t>((m_lines.bits & ~line) | (next.bits & line))};
        if (step == m_lines) continue;
        m_lines = step;
        m_chip->update(m_lines, m_now);
    }
}

void Ch341aSim::uioOutputs(std::uint8_t direction, std::uint8_t values) {
    m_direction = direction & 0x3F;
    m_values = values & 0x3F;
    if (m_i2cChip) return;
    // Pins not driven read high (the inputs' pull-ups).
    const std::uint8_t pins = static_cast<std::uint8_t>((m_values & m_direction) | ~m_direction);
    const auto bit = [&](std::uint8_t pin, std::uint8_t line) {
        return (pins & pin) != 0 ? line : std::uint8_t{0};
    };
    chipLines(Lines{static_cast<std::uint8_t>(bit(kD0, Lines::kCs) | bit(kD3, Lines::kSk) |
                                              bit(kD5, Lines::kDi))});
}

std::uint8_t Ch341aSim::uioPins() const {
    std::uint8_t pins = static_cast<std::uint8_t>(((m_values & m_direction) | ~m_direction) & 0x3F);
    pins |= 0x40;
    // A 24Cxx or an empty socket counts as not driving DO, which leaves D7 to the pull-up setting.
    const int driven = m_chip && !m_i2cChip ? m_chip->drivesDo() : -1;
    const bool doLow = m_stuck || driven == 0 || (driven < 0 && !m_doPullUp);
    if (!doLow) pins |= kD7;
    return pins;
}

std::size_t Ch341aSim::runUio(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& in) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = p[i++];
        if (c == kUioEnd) break;
        advance(kUioStep);
        if ((c & 0xC0) == 0x40) {
            // Direction and values arrive in separate commands, so each one reuses the last
            // setting of the other, even from an earlier packet.
            uioOutputs(c & 0x3F, m_values);
        } else if ((c & 0xC0) == 0x80) {
            uioOutputs(m_direction, c & 0x3F);
        } else if (c == 0x00) {
            in.push_back(uioPins());
        } else if ((c & 0xC0) == 0xC0) {
            advance((c & 0x3F) / 1.0e6);
        } else {
            break;
        }
    }
    return i;
}

// ---------------------------------------------------------------- seam

UsbResult Ch341aSimDevice::bulkOut(std::uint8_t endpoint, const std::uint8_t* data,
                                   std::size_t size, int timeoutMs) {
    (void)timeoutMs;
    return m_adapter.bulkOut(endpoint, data, size);
}

UsbResult Ch341aSimDevice::bulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                                  std::size_t& received, int timeoutMs) {
    return m_adapter.bulkIn(endpoint, data, size, received, timeoutMs);
}

Ch341aSimBus::Slot& Ch341aSimBus::plug(Ch341aSim& adapter, bool uartMode) {
    Slot slot;
    // Addresses count up from 5 in plugging order.
    slot.id = {1, static_cast<int>(m_slots.size()) + 5, kVendor, uartMode ? kUartMode : kI2cMode};
    slot.adapter = &adapter;
    m_slots.push_back(slot);
    // The reference points into the vector, so another plug() may invalidate it.
    return m_slots.back();
}

std::vector<UsbDeviceId> Ch341aSimBus::devices() {
    std::vector<UsbDeviceId> ids;
    for (const Slot& s : m_slots)
        if (s.adapter == nullptr || !s.adapter->unplugged()) ids.push_back(s.id);
    return ids;
}

std::unique_ptr<UsbDevice> Ch341aSimBus::open(const UsbDeviceId& id, int interface,
                                              UsbResult& result, std::string& text) {
    text.clear();
    for (const Slot& s : m_slots) {
        if (s.id.bus != id.bus || s.id.address != id.address) continue;
        result = s.openResult;
        // A result preset in the slot wins over these checks; only a slot set to Ok gets as far as
        // the interface and adapter tests.
        if (result == UsbResult::Ok && (s.adapter == nullptr || interface != 0))
            result = UsbResult::Other;
        if (result == UsbResult::Ok && s.adapter->unplugged()) result = UsbResult::NoDevice;
        if (result != UsbResult::Ok) return nullptr;
        // The device only refers to the adapter, which must outlive it.
        return std::make_unique<Ch341aSimDevice>(*s.adapter);
    }
    result = UsbResult::NotFound;
    return nullptr;
}

}  // namespace zanto::sim
