#pragma once

#include <string>

#include "ch341a/Ch341a.h"
#include "ch341a/Ch341aAccess.h"
#include "usb/LibUsbBus.h"

namespace zanto::cli {

// The chip accesses of a CH341A adapter named by --port, through libusb.
struct AdapterAccess {
    AdapterAccess(const std::string& name, Link& link, DeviceState& state, Host& host,
                  SettingsStore& settings)
        : port(bus, link), i2c(port, state, host, settings), microwire(port, state, host, settings) {
        port.setPortName(name);
    }

    LibUsbBus bus;
    Ch341aPort port;
    Ch341a24 i2c;
    Ch341a93 microwire;
};

}  // namespace zanto::cli
