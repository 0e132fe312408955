#pragma once

#include <memory>
#include <string>

#include "ch341a/Ch341a.h"
#include "ch341a/Ch341aAccess.h"
#include "cli/PortSetup.h"
#include "usb/LibUsbBus.h"

namespace zanto::cli {

// The chip accesses of a CH341A adapter named by --port, through libusb.
struct AdapterAccess {
    AdapterAccess(const std::string& name, Link& link, DeviceState& state, Host& host,
                  SettingsStore& settings)
        : port(bus, link),
          i2c(port, state, host, settings),
          microwire(port, state, host, settings) {
        port.setPortName(name);
    }

    LibUsbBus bus;
    Ch341aPort port;
    Ch341a24 i2c;
    Ch341a93 microwire;
};

// The adapter's accesses when the port of `setup` is an adapter, else none.
inline std::unique_ptr<AdapterAccess> adapterFor(PortSetup& setup, Link& link, DeviceState& state,
                                                 Host& host) {
    if (setup.adapter().empty()) return nullptr;
    return std::make_unique<AdapterAccess>(setup.adapter(), link, state, host, setup.settings());
}

// What the chip commands dispatch to: the adapter's family when there is an adapter, else the
// board's.
inline ChipAccess* i2cAccess(const std::unique_ptr<AdapterAccess>& usb, ChipAccess& board) {
    return usb ? &usb->i2c : &board;
}
inline ChipAccess* microwireAccess(const std::unique_ptr<AdapterAccess>& usb, ChipAccess& board) {
    return usb ? &usb->microwire : &board;
}

}  // namespace zanto::cli
