#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ch341a/UsbDevice.h"

namespace zanto {

class Clock;
class Host;
class Link;
class SettingsStore;

// The CH341A adapter's USB identity and stream commands (the first byte of each bulk packet and
// the sub-commands inside it).
namespace ch341a {

inline constexpr std::uint16_t kVendor = 0x1a86;
inline constexpr std::uint16_t kProduct = 0x5512;      // I2C/SPI/parallel mode
inline constexpr std::uint16_t kUartProduct = 0x5523;  // the jumper in UART position
inline constexpr int kInterface = 0;
inline constexpr std::uint8_t kEndpointOut = 0x02;
inline constexpr std::uint8_t kEndpointIn = 0x82;
inline constexpr std::size_t kPacketBytes = 32;

inline constexpr std::uint8_t kI2cStream = 0xAA;
inline constexpr std::uint8_t kI2cEnd = 0x00;
inline constexpr std::uint8_t kI2cStart = 0x74;
inline constexpr std::uint8_t kI2cStop = 0x75;
// With length 0 and one byte after it: that byte, and its acknowledge as one status byte back.
inline constexpr std::uint8_t kI2cOut = 0x80;
// | n: n bytes in, each acknowledged; alone: one byte in, not acknowledged.
inline constexpr std::uint8_t kI2cIn = 0xC0;
inline constexpr std::uint8_t kI2cSpeed = 0x60;
inline constexpr std::uint8_t kI2c100kHz = 1;
inline constexpr std::uint8_t kI2c400kHz = 2;
// Bit 7 of a status byte: the slave did not acknowledge.
inline constexpr std::uint8_t kNoAck = 0x80;
inline constexpr int kMaxReadRun = 31;

inline constexpr std::uint8_t kUioStream = 0xAB;
inline constexpr std::uint8_t kUioEnd = 0x20;
inline constexpr std::uint8_t kUioDirection = 0x40;
inline constexpr std::uint8_t kUioOut = 0x80;
inline constexpr std::uint8_t kUioIn = 0x00;
// The common wiring of the adapters' 93Cxx socket.
inline constexpr std::uint8_t kPinCs = 0x01;  // D0
inline constexpr std::uint8_t kPinSk = 0x08;  // D3
inline constexpr std::uint8_t kPinDi = 0x20;  // D5, data to the chip
inline constexpr std::uint8_t kPinDo = 0x80;  // D7, data from the chip

// Port names: "ch341a" is the first adapter found, "ch341a:BUS:DEV" one by its USB place.
inline constexpr std::string_view kPortPrefix = "ch341a";

// The per-user settings of the adapter: in section "CH341A", "Port" is the adapter chosen as
// the programmer (empty: the COM port of "ComNo") and "I2cKHz" the I2C clock (400 or 100).
inline constexpr const char* kSettingsSection = "CH341A";
inline constexpr const char* kPortKey = "Port";
inline constexpr const char* kI2cKHzKey = "I2cKHz";

}  // namespace ch341a

// A parsed adapter port name; bus and address 0 for "the first one".
struct Ch341aPortName {
    int bus = 0;
    int address = 0;
    bool first() const { return bus == 0; }
};

// "ch341a" or "ch341a:BUS:DEV" (any letter case); nullopt for anything else.
std::optional<Ch341aPortName> ParseCh341aPort(std::string_view text);
// True for text that names an adapter rather than a COM port or device path.
bool IsCh341aPort(std::string_view text);
// "ch341a:BUS:DEV".
std::string Ch341aPortText(const UsbDeviceId& id);
// The port names of the adapters in I2C/SPI mode on the bus, in bus order.
std::vector<std::string> FindCh341aPorts(UsbBus& bus);

// The panel texts of the adapter's failures.
namespace texts {
inline constexpr const char* kCh341aNotFound = "CH341A が見つかりません";
inline constexpr const char* kCh341aUartMode = "ジャンパーを I2C/SPI 側にしてください";
inline constexpr const char* kCh341aBusy = "CH341A は他のプログラムが使用中です。";
inline constexpr const char* kCh341aGone = "CH341A との通信が切れました。";
inline constexpr const char* kCh341aTimeout = "CH341A が応答しません。";
inline constexpr const char* kCh341aUsbError = "CH341A の USB 通信でエラーが起きました。";
inline constexpr const char* kCh341aNotConnected = " : 未接続";
}  // namespace texts

// "CH341A (ch341a:1:5) を開く権限がありません。…": the udev rule and how to put it in place.
std::string Ch341aPermissionText(const std::string& port);

// A stream of sub-commands cut into bulk packets: each packet starts with the stream byte and
// ends with the stream's end byte, and a unit added in one call never spans two packets.
class Ch341aStream {
public:
    Ch341aStream(std::uint8_t streamByte, std::uint8_t endByte)
        : m_stream(streamByte), m_end(endByte) {}

    // A unit of sub-commands that answers with `replies` bytes on bulk IN.
    void add(std::initializer_list<std::uint8_t> unit, std::size_t replies = 0);
    void clear() { m_packets.clear(); }
    struct Packet {
        std::vector<std::uint8_t> bytes;  // without the end byte
        std::size_t replies = 0;
    };
    // Each packet, and the bytes it answers with.
    const std::vector<Packet>& packets() const { return m_packets; }
    std::uint8_t endByte() const { return m_end; }

private:
    std::uint8_t m_stream;
    std::uint8_t m_end;
    std::vector<Packet> m_packets;
};

// The adapter the CH341A back end works through: its port name, the connection check that
// opens it, and the exchange of streams. Failures go to panel 1 and ErrFlag of the link.
class Ch341aPort {
public:
    // Packets sent in one bulk OUT transfer: well within what one full-speed frame carries.
    static constexpr std::size_t kPacketsPerTransfer = 8;
    static constexpr int kTimeoutMs = 500;
    // The connection check reads stale answers for this long (and at most this many packets).
    static constexpr int kDiscardMs = 5;
    static constexpr int kMaxStalePackets = 64;

    Ch341aPort(UsbBus& bus, Link& link) : m_bus(bus), m_link(link) {}
    ~Ch341aPort();
    Ch341aPort(const Ch341aPort&) = delete;
    Ch341aPort& operator=(const Ch341aPort&) = delete;

    void setPortName(std::string name) { m_name = std::move(name); }
    const std::string& portName() const { return m_name; }
    // 400 (the default) or 100.
    void setI2cKHz(int kHz) { m_i2cKHz = kHz == 100 ? 100 : 400; }
    int i2cKHz() const { return m_i2cKHz; }

    // The connection check: (re)opens the adapter and sets the I2C speed. False (panels 1 and
    // 2, ErrFlag 1) when there is no usable adapter.
    bool connect();
    // The same after taking the I2C speed from the settings ("CH341A", "I2cKHz").
    bool connect(const SettingsStore& settings);
    void close();
    bool isOpen() const { return m_device != nullptr; }
    // The place of the adapter the last connection check opened, "ch341a:BUS:DEV".
    const std::string& openedPort() const { return m_opened; }

    // Sends the stream's packets and collects exactly its replies. False (panel 1, ErrFlag 1)
    // on a USB failure or a short answer; the adapter is closed then.
    bool exchange(const Ch341aStream& stream, std::vector<std::uint8_t>& replies);

    // Bulk OUT transfers since the port was made.
    std::uint64_t transfers() const { return m_transfers; }

    Link& link() { return m_link; }

private:
    void fail(const std::string& text);
    // Reads away what the adapter still had to say; false (reported, closed) on a failure.
    bool discardInput();
    bool transfer(const std::vector<std::uint8_t>& out, std::size_t expect,
                  std::vector<std::uint8_t>& replies);

    UsbBus& m_bus;
    Link& m_link;
    std::string m_name{ch341a::kPortPrefix};
    std::string m_opened;  // the opened adapter's place, "ch341a:BUS:DEV"
    int m_i2cKHz = 400;
    std::unique_ptr<UsbDevice> m_device;
    std::uint64_t m_transfers = 0;
};

}  // namespace zanto
