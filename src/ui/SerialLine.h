#pragma once

#include <functional>
#include <memory>

#include "ch341a/UsbDevice.h"
#include "link/Clock.h"
#include "link/SerialPort.h"

namespace zanto {

class SettingsStore;

// What the window's chip commands talk through: the port to the board and the clock the link
// times its replies with. The program's main chooses them; tests put the in-process board there.
struct SerialLine {
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<Clock> clock;
    // The USB buses where CH341A adapters are looked for; none: no adapter is ever found.
    std::unique_ptr<UsbBus> usb = nullptr;
};
using SerialLineFactory = std::function<SerialLine(SettingsStore& settings)>;

// The board on a real serial port (COM<n> as the settings map it) with the steady clock, and
// the USB buses through libusb.
SerialLine RealSerialLine(SettingsStore& settings);

}  // namespace zanto
