/*
 * Builds a line on real hardware, handing the caller ownership of port, clock and bus.
 */
#include "SerialLine.h"

#include "serial/RealSerialPort.h"
#include "usb/LibUsbBus.h"

namespace zanto {

SerialLine RealSerialLine(SettingsStore& settings) {
    return {std::make_unique<RealSerialPort>(settings), std::make_unique<SteadyClock>(),
            std::make_unique<LibUsbBus>()};
}

}  // namespace zanto
