#pragma once

// What the main window's command handlers share beyond the window class; only the window's own
// source files include this.

#include <QPointer>
#include <QString>

#include "SerialLine.h"
#include "ch341a/Ch341a.h"
#include "ch341a/Ch341aAccess.h"
#include "ch341a/Ch341aProbe.h"
#include "commands/ChipCommands.h"
#include "commands/ChipProbe.h"
#include "frmMain.h"
#include "i2c/Access24.h"
#include "link/Link.h"
#include "microwire/Access93.h"
#include "ui/HelpWindow.h"

namespace zanto {

// The serial line, the link over it, both chip families and the commands that dispatch to them;
// one set for the life of the window.
struct frmMain::Commands {
    Commands(frmMain& window, SettingsStore& settings, DeviceState& state, SerialLine line);

    std::unique_ptr<Clock> clockOwner;
    std::unique_ptr<SerialPort> portOwner;
    Clock& clock;
    SerialPort& port;
    Link link;
    Access24 i2c;
    Access93 microwire;
    // A CH341A adapter in the board's place when the settings choose one ("CH341A", "Port").
    std::unique_ptr<UsbBus> usbOwner;
    Ch341aPort adapter;
    Ch341a24 adapterI2c;
    Ch341a93 adapterMicrowire;
    ChipCommands chip;
    // The socket probe on the board, or on the adapter when it is the programmer.
    BoardProbe boardProbe;
    Ch341aProbe adapterProbe;
    ProbeProgrammer* probe = &boardProbe;
    QPointer<HelpWindow> help;

    // The chip commands' programmer after the settings: the adapter chosen there, else the
    // board on its COM port.
    void chooseProgrammer(SettingsStore& settings);
};

}  // namespace zanto
