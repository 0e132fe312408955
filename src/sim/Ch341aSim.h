#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ch341a/UsbDevice.h"
#include "sim/Chip.h"

namespace zanto::sim {

// A CH341A-class USB adapter with a 24Cxx and a 93Cxx socket, at pin level: bulk packets in,
// the I2C stream clocked on SCL/SDA and the UIO stream on D0 (CS), D3 (SK), D5 (DI) and D7 (DO),
// answers out, on a virtual clock. A bulk OUT transfer costs one USB round trip; the adapter
// then runs its packets at bus speed. Written from the adapter's public description and the
// chips' datasheets.
class Ch341aSim {
public:
    static constexpr std::size_t kPacket = 32;

    Ch341aSim();

    // The chip for its family's socket (nullptr: both sockets empty).
    void insert(std::unique_ptr<Chip> chip);
    Chip* chip() { return m_chip.get(); }

    // Seconds of adapter time.
    double now() const { return m_now; }
    void advance(double seconds);
    void setRoundTrip(double seconds) { m_roundTrip = seconds; }

    // USB side (the endpoints are the adapter's; others fail).
    UsbResult bulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t size);
    UsbResult bulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                     std::size_t& received, int timeoutMs);
    std::uint64_t transfers() const { return m_transfers; }

    // Faults. The `n`th address or data byte written from now (1 = the next; the control bytes
    // after a START do not count) sees no acknowledge; with `again`, so does every `again`th
    // byte after it (a chip that keeps refusing the same byte of a page sent again).
    void refuseAckOfByte(int n, int again = 0) {
        m_refuseIn = n;
        m_refuseAgain = again;
    }
    // SDA and D7 held low by a fault on the board.
    void setStuckBus(bool on) { m_stuck = on; }
    // Whether D7 reads high while the chip does not drive it (on: the adapter's pull-up); an
    // adapter board without one reads it low.
    void setDoPullUp(bool on) { m_doPullUp = on; }
    // The adapter is gone after `n` more bulk OUT transfers (0 at once).
    void unplugAfter(int n) { m_unplugIn = n; }
    bool unplugged() const { return m_unplugged; }

private:
    void runPacket(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& in);
    std::size_t runI2c(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& in);
    std::size_t runUio(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& in);

    // I2C: the master's lines (SDA released = high), each change one line at a time.
    void i2cLines(bool scl, bool sda);
    bool sdaLevel() const;
    void i2cStart();
    void i2cStop();
    // Eight bits out and the acknowledge clock; true when the slave acknowledged.
    bool i2cWrite(std::uint8_t byte);
    std::uint8_t i2cRead(bool ack);
    void halfBit() { advance(m_halfBit); }

    // UIO: D0..D5 outputs where their direction bit is set; the rest pulled high.
    void uioOutputs(std::uint8_t direction, std::uint8_t values);
    std::uint8_t uioPins() const;
    void chipLines(Lines next);

    std::unique_ptr<Chip> m_chip;
    bool m_i2cChip = false;
    Lines m_lines;
    double m_now = 0;
    double m_roundTrip = 0.001;
    double m_halfBit = 1.0 / 200000.0;  // 100 kHz until told otherwise
    bool m_scl = true;
    bool m_sda = true;
    std::uint8_t m_direction = 0;
    std::uint8_t m_values = 0x3F;
    std::deque<std::vector<std::uint8_t>> m_in;  // answers, one IN packet per OUT packet
    std::uint64_t m_transfers = 0;
    int m_refuseIn = 0;
    int m_refuseAgain = 0;
    bool m_afterStart = false;  // the next byte written is a control byte
    bool m_stuck = false;
    bool m_doPullUp = true;
    int m_unplugIn = -1;
    bool m_unplugged = false;
};

// The seam's device over one simulated adapter.
class Ch341aSimDevice final : public UsbDevice {
public:
    explicit Ch341aSimDevice(Ch341aSim& adapter) : m_adapter(adapter) {}
    UsbResult bulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t size,
                      int timeoutMs) override;
    UsbResult bulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                     std::size_t& received, int timeoutMs) override;

private:
    Ch341aSim& m_adapter;
};

// A USB bus with simulated adapters plugged in (and what opening each one does).
class Ch341aSimBus final : public UsbBus {
public:
    struct Slot {
        UsbDeviceId id;
        Ch341aSim* adapter = nullptr;  // none: the device cannot be talked to
        UsbResult openResult = UsbResult::Ok;
    };

    // An adapter at bus 1, the next free address; in UART mode it has product 5523.
    Slot& plug(Ch341aSim& adapter, bool uartMode = false);
    std::vector<Slot>& plugged() { return m_slots; }

    std::vector<UsbDeviceId> devices() override;
    std::unique_ptr<UsbDevice> open(const UsbDeviceId& id, int interface, UsbResult& result,
                                    std::string& text) override;

private:
    std::vector<Slot> m_slots;
};

}  // namespace zanto::sim
