#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ch341a/UsbDevice.h"

struct libusb_context;

namespace zanto {

// The USB buses through libusb-1.0. Opening claims the interface, with the kernel driver that
// may hold it detached for as long as the device stays open.
class LibUsbBus final : public UsbBus {
public:
    LibUsbBus();
    ~LibUsbBus() override;
    LibUsbBus(const LibUsbBus&) = delete;
    LibUsbBus& operator=(const LibUsbBus&) = delete;

    std::vector<UsbDeviceId> devices() override;
    std::unique_ptr<UsbDevice> open(const UsbDeviceId& id, int interface, UsbResult& result,
                                    std::string& text) override;

private:
    // libusb's context, made when first needed (null when libusb cannot start).
    libusb_context* context();
    libusb_context* m_context = nullptr;
};

}  // namespace zanto
