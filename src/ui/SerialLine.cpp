/*
 * Pairs the real serial port with a steady clock for the caller to own.
 */
#include "SerialLine.h"

#include "serial/RealSerialPort.h"

namespace zanto {

SerialLine RealSerialLine(SettingsStore& settings) {
    return {std::make_unique<RealSerialPort>(settings), std::make_unique<SteadyClock>()};
}

}  // namespace zanto
