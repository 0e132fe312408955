#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/SettingsStore.h"
#include "cli/CliOptions.h"
#include "serial/RealSerialPort.h"

class QCoreApplication;

namespace zanto::cli {

// The serial side of a chip command: --port N|PATH, --dtr, --rts turned into the settings the
// connection check reads ("ComNo", "RTS", "DTR"; a PATH becomes COM1 through the key "COM1" of
// section "Ports", over the window's own [Ports] mapping) and the real port that reads them.
// Throws UsageError for a bad --port. The settings live in memory: zanto-cli never changes the
// window's.
class PortSetup {
public:
    explicit PortSetup(const CliOptions& opts);
    ~PortSetup();
    PortSetup(const PortSetup&) = delete;
    PortSetup& operator=(const PortSetup&) = delete;

    SettingsStore& settings() { return m_settings; }
    RealSerialPort& port() { return m_port; }
    // The USB adapter's port name ("ch341a", "ch341a:1:5") when --port names one, else empty.
    const std::string& adapter() const { return m_adapter; }
    // The device path --port gave, empty for a COM number.
    const std::string& path() const { return m_path; }

private:
    // QSerialPort needs an application object; made here unless the caller has one. Its
    // arguments must outlive it.
    int m_argc = 1;
    char m_name[10] = "zanto-cli";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
    MemorySettings m_settings;
    RealSerialPort m_port;
    std::string m_adapter;
    std::string m_path;
};

// "N" (1..20) gives the port number; text with a "/" is a device path (port number 1);
// "ch341a" or "ch341a:BUS:DEV" a USB adapter (0, its name in lower case in `path`).
// Returns the number and sets `path` for a path; throws UsageError otherwise.
int parsePortOption(const std::string& text, std::string& path);

// The window's settings file (QSettings of application "zanto": on Linux
// ${XDG_CONFIG_HOME:-~/.config}/zanto/zanto.conf).
std::string windowSettingsFile();
// Its section "Ports": the keys COM1..COM20 that are set, by number. Needs no application object.
std::map<int, std::string> readWindowPortPaths();

}  // namespace zanto::cli
