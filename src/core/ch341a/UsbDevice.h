#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zanto {

// The outcome of a USB call, in the terms the adapter back end tells the user about.
enum class UsbResult {
    Ok,
    Timeout,   // nothing moved within the time-out
    NoDevice,  // the device is gone (unplugged)
    Access,    // the user may not open the device
    Busy,      // another program has claimed the interface
    NotFound,  // no such device
    Other,
};

// One USB device as the bus lists it.
struct UsbDeviceId {
    int bus = 0;
    int address = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
};

// An opened device whose interface is claimed: bulk transfers with time-outs. libusb's lives in
// usb/, the simulated adapter's in sim/.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;
    // Sends all `size` bytes to the OUT endpoint as one transfer.
    virtual UsbResult bulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t size,
                              int timeoutMs) = 0;
    // Receives one transfer of at most `size` bytes; `received` says how many came.
    virtual UsbResult bulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                             std::size_t& received, int timeoutMs) = 0;
};

// The devices on the USB buses, and the way to open one.
class UsbBus {
public:
    virtual ~UsbBus() = default;
    virtual std::vector<UsbDeviceId> devices() = 0;
    // Opens the device and claims `interface`, detaching a kernel driver that holds it. Null on
    // failure, with `result` and the library's own `text` saying why.
    virtual std::unique_ptr<UsbDevice> open(const UsbDeviceId& id, int interface, UsbResult& result,
                                            std::string& text) = 0;
};

}  // namespace zanto
