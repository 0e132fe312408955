/*
 * Turns adapter names into USB places and back, packs sub-commands into packets, and moves the
 * packets and their answers over bulk USB. A successful connect() has to come before exchange():
 * it resolves the name, opens the device, drains old input and sends the I2C speed through
 * exchange() itself. exchange() groups packets into transfers, and transfer() reads back exactly
 * the number of bytes the stream announced, which keeps answers in step with sub-commands. A
 * failed transfer closes the device and sets ErrFlag, so further exchanges are refused until the
 * next connect().
 */
#include "ch341a/Ch341a.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>

#include "app/Host.h"
#include "app/SettingsStore.h"
#include "link/Link.h"

namespace zanto {

namespace {

// Three digits at most, so the value cannot overflow. The whole text must be consumed ("1x"
// fails), and 0 is refused because a bus of 0 means the first adapter. On false, value may already
// have been changed.
bool parseNumber(std::string_view text, int& value) {
    if (text.empty() || text.size() > 3) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && value >= 1;
}

bool startsWithPrefix(std::string_view text) {
    const std::string_view prefix = ch341a::kPortPrefix;
    if (text.size() < prefix.size()) return false;
    // Only the text is folded, as the prefix is lower-case already. The cast is needed because
    // tolower is undefined for negative char values, such as bytes of UTF-8 text.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool IsCh341aPort(std::string_view text) {
    // The character after the prefix decides: "ch341a2" is no adapter name, while "ch341a:x" is
    // one here and is refused later by ParseCh341aPort.
    return startsWithPrefix(text) &&
           (text.size() == ch341a::kPortPrefix.size() || text[ch341a::kPortPrefix.size()] == ':');
}

std::optional<Ch341aPortName> ParseCh341aPort(std::string_view text) {
    if (!IsCh341aPort(text)) return std::nullopt;
    text.remove_prefix(ch341a::kPortPrefix.size());
    if (text.empty()) return Ch341aPortName{};
    text.remove_prefix(1);
    // From "ch341a:1:5" the text "1:5" is left here. A further colon, as in "1:5:2", stays in the
    // address part and makes its parsing fail.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    Ch341aPortName name;
    if (!parseNumber(text.substr(0, colon), name.bus) ||
        !parseNumber(text.substr(colon + 1), name.address))
        return std::nullopt;
    return name;
}

std::string Ch341aPortText(const UsbDeviceId& id) {
    return std::string(ch341a::kPortPrefix) + ":" + std::to_string(id.bus) + ":" +
           std::to_string(id.address);
}

std::vector<std::string> FindCh341aPorts(UsbBus& bus) {
    std::vector<std::string> names;
    for (const UsbDeviceId& id : bus.devices())
        if (id.vendor == ch341a::kVendor && id.product == ch341a::kProduct)
            names.push_back(Ch341aPortText(id));
    return names;
}

std::string Ch341aPermissionText(const std::string& port) {
    return "CH341A (" + port +
           ") を開く権限がありません。udev 規則 70-zanto-ch341a.rules を "
           "/etc/udev/rules.d に置き（パッケージでは /usr/lib/udev/rules.d に入ります）、"
           "sudo udevadm control --reload-rules の後でアダプターを差し直してください。";
}

// ---------------------------------------------------------------- stream

void Ch341aStream::add(std::initializer_list<std::uint8_t> unit, std::size_t replies) {
    // Two bytes go to the stream byte and the end byte, so a unit of up to 30 bytes fits a fresh
    // packet.
    assert(unit.size() + 2 <= ch341a::kPacketBytes);
    // The adapter answers one packet's sub-commands in one IN packet at most.
    if (m_packets.empty() ||
        m_packets.back().bytes.size() + unit.size() + 1 > ch341a::kPacketBytes ||
        m_packets.back().replies + replies > ch341a::kPacketBytes) {
        // With 29 bytes in the packet, a unit of 2 plus the end byte makes exactly 32 and stays; a
        // unit of 3 makes 33 and comes here. Likewise 31 replies can take 1 more but not 2.
        m_packets.push_back({{m_stream}, 0});
    }
    Packet& p = m_packets.back();
    p.bytes.insert(p.bytes.end(), unit.begin(), unit.end());
    p.replies += replies;
}

// ---------------------------------------------------------------- port

Ch341aPort::~Ch341aPort() {
    close();
}

void Ch341aPort::close() {
    // Works with nothing open too. m_opened keeps its text, so it does not tell whether the
    // adapter is still open.
    m_device.reset();
}

void Ch341aPort::fail(const std::string& text) {
    m_link.host().setPanel(1, text);
    m_link.ErrFlag = 1;
}

bool Ch341aPort::connect(const SettingsStore& settings) {
    // Only the exact text "100" selects the slower clock. The speed is stored before connecting
    // because connect() is what sends it to the adapter.
    setI2cKHz(settings.read(ch341a::kSettingsSection, ch341a::kI2cKHzKey, "400") == "100" ? 100
                                                                                          : 400);
    return connect();
}

bool Ch341aPort::connect() {
    Host& host = m_link.host();
    m_link.ErrFlag = 0;
    close();
    const std::optional<Ch341aPortName> wanted = ParseCh341aPort(m_name);
    const auto notConnected = [&](const std::string& text) {
        host.setPanel(2, m_name + texts::kCh341aNotConnected);
        fail(text);
        return false;
    };
    if (!wanted) return notConnected(texts::kCh341aNotFound);
    const std::vector<UsbDeviceId> devices = m_bus.devices();
    // A name without a place matches every device, so the search below takes the first suitable
    // one in bus order.
    const auto at = [&](const UsbDeviceId& id) {
        return wanted->first() || (id.bus == wanted->bus && id.address == wanted->address);
    };
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const UsbDeviceId& id) {
        return at(id) && id.vendor == ch341a::kVendor && id.product == ch341a::kProduct;
    });
    if (found == devices.end()) {
        // Searched only after no I2C/SPI adapter matched, to tell a wrong jumper position from an
        // absent adapter.
        const bool uart = std::any_of(devices.begin(), devices.end(), [&](const UsbDeviceId& id) {
            return at(id) && id.vendor == ch341a::kVendor && id.product == ch341a::kUartProduct;
        });
        return notConnected(uart ? texts::kCh341aUartMode : texts::kCh341aNotFound);
    }
    const std::string place = Ch341aPortText(*found);
    UsbResult result = UsbResult::Other;
    std::string why;
    m_device = m_bus.open(*found, ch341a::kInterface, result, why);
    if (m_device == nullptr) {
        switch (result) {
            case UsbResult::Access:
                return notConnected(Ch341aPermissionText(place));
            case UsbResult::Busy:
                return notConnected(texts::kCh341aBusy);
            case UsbResult::NoDevice:
            case UsbResult::NotFound:
                return notConnected(texts::kCh341aNotFound);
            default:
                return notConnected(std::string(texts::kCh341aUsbError) +
                                    (why.empty() ? "" : " (" + why + ")"));
        }
    }
    m_opened = place;
    Ch341aStream speed(ch341a::kI2cStream, ch341a::kI2cEnd);
    // The speed byte is 0x60 | 1 = 0x61 for 100 kHz and 0x60 | 2 = 0x62 for 400 kHz.
    speed.add({static_cast<std::uint8_t>(
        ch341a::kI2cSpeed | (m_i2cKHz == 100 ? ch341a::kI2c100kHz : ch341a::kI2c400kHz))});
    // A transfer cut off half-way may have left a 24Cxx in the middle of its own: the START
    // drops a page not yet stopped, nine clocks with SDA released let a chip that was sending
    // finish its byte unacknowledged, and the STOP leaves the bus idle.
    speed.add({ch341a::kI2cStart, ch341a::kI2cIn, ch341a::kI2cStop}, 1);
    // Takes the one byte clocked in by the bus recovery above; its value is not used.
    std::vector<std::uint8_t> none;
    // Answers left over from a transfer that failed half-way would be taken for the next
    // stream's. Each step has shown its own failure in panel 1.
    if (!discardInput() || !exchange(speed, none)) {
        host.setPanel(2, m_name + texts::kCh341aNotConnected);
        return false;
    }
    host.setPanel(2, place + " : CH341A");
    host.setMemo("");
    return true;
}

bool Ch341aPort::discardInput() {
    std::uint8_t buffer[ch341a::kPacketBytes];
    // The limit bounds the wait: 64 reads of 5 ms each come to about a third of a second.
    for (int i = 0; i < kMaxStalePackets; ++i) {
        std::size_t got = 0;
        const UsbResult r =
            m_device->bulkIn(ch341a::kEndpointIn, buffer, sizeof buffer, got, kDiscardMs);
        // A time-out is the good outcome here: the adapter has nothing left to send.
        if (r == UsbResult::Timeout || (r == UsbResult::Ok && got == 0)) return true;
        if (r != UsbResult::Ok) {
            close();
            fail(r == UsbResult::NoDevice ? texts::kCh341aGone : texts::kCh341aUsbError);
            return false;
        }
    }
    // An adapter that never stops talking is no programmer to rely on.
    close();
    fail(texts::kCh341aUsbError);
    return false;
}

// Needs an open device, which exchange() checks. Answers are appended to replies, so several
// transfers build up one result.
bool Ch341aPort::transfer(const std::vector<std::uint8_t>& out, std::size_t expect,
                          std::vector<std::uint8_t>& replies) {
    const auto usbFailed = [&](UsbResult r) {
        // Closing forces a new connect(), whose drain removes answers that this transfer left
        // unread.
        close();
        fail(r == UsbResult::NoDevice  ? texts::kCh341aGone
             : r == UsbResult::Timeout ? texts::kCh341aTimeout
                                       : texts::kCh341aUsbError);
        return false;
    };
    ++m_transfers;
    const UsbResult sent =
        m_device->bulkOut(ch341a::kEndpointOut, out.data(), out.size(), kTimeoutMs);
    if (sent != UsbResult::Ok) return usbFailed(sent);
    // The answers may come in several IN packets; each read waits at most the time-out.
    std::uint8_t buffer[ch341a::kPacketBytes * kPacketsPerTransfer];
    // With no replies expected nothing is read, and the call returns once the bytes are sent.
    while (expect > 0) {
        std::size_t got = 0;
        const UsbResult r = m_device->bulkIn(ch341a::kEndpointIn, buffer,
                                             std::min(expect, sizeof buffer), got, kTimeoutMs);
        if (r != UsbResult::Ok) return usbFailed(r);
        // An empty answer would keep the loop going without progress, and one longer than expected
        // would wrap the unsigned count.
        if (got == 0 || got > expect) return usbFailed(UsbResult::Other);
        replies.insert(replies.end(), buffer, buffer + got);
        expect -= got;
    }
    return true;
}

bool Ch341aPort::exchange(const Ch341aStream& stream, std::vector<std::uint8_t>& replies) {
    // After a failure replies may hold the answers of the transfers that succeeded before it.
    replies.clear();
    if (m_device == nullptr) {
        fail(texts::kCh341aGone);
        return false;
    }
    const std::vector<Ch341aStream::Packet>& packets = stream.packets();
    // Ten packets go out as a transfer of 8 and one of 2. An empty stream sends nothing and
    // succeeds.
    for (std::size_t i = 0; i < packets.size(); i += kPacketsPerTransfer) {
        // Every packet but a transfer's last fills its 32 bytes, so the host cuts the transfer
        // at the packets' own boundaries; the adapter ignores what follows an end byte.
        std::vector<std::uint8_t> out;
        const std::size_t end = std::min(packets.size(), i + kPacketsPerTransfer);
        std::size_t expect = 0;
        for (std::size_t p = i; p < end; ++p) {
            const std::vector<std::uint8_t>& bytes = packets[p].bytes;
            out.insert(out.end(), bytes.begin(), bytes.end());
            out.push_back(stream.endByte());
            // A first packet of 20 bytes is 21 with its end byte and gets 11 more end bytes, so
            // the second starts at offset 32.
            if (p + 1 < end) out.resize((p - i + 1) * ch341a::kPacketBytes, stream.endByte());
            expect += packets[p].replies;
        }
        // The answers are read before the next group goes out, so they arrive in packet order.
        if (!transfer(out, expect, replies)) return false;
    }
    return true;
}

}  // namespace zanto
