#pragma once

#include <QLockFile>
#include <QString>
#include <QTranslator>
#include <functional>
#include <memory>
#include <string>

#include "SerialLine.h"
#include "buffer/DeviceState.h"

namespace zanto {

class SettingsStore;
class frmAbout;
class frmMain;
class frmSplash;

// The program folder of an executable folder `dir`, with exactly one trailing separator; makes
// it the current directory.
std::string ProgramFolder(const QString& dir);
// "Serial EEPROM Programmer " + version text + two blanks.
std::string MakeAppTitle(const QString& versionText);
// The message shown when the device file is missing, and its title.
QString MissingDeviceFileText(const std::string& appPath);
QString MissingDeviceFileTitle();
// The folder of the one-copy lock: `runtimeDir` + "/zanto", or without a runtime folder a
// folder of this user's own in the temporary folder.
QString DefaultLockDir(const QString& runtimeDir);
// The support page when no setting names one.
QString DefaultSupportAddress();

// Everything that lives for one run of the desktop program, and its start routine.
class Application {
public:
    struct Options {
        QString programDir;  // the folder of the executable
        QString lockDir;     // where the one-copy lock lives (the per-user runtime folder)
        // Shows the stop message box; tests record instead.
        std::function<void(const QString& title, const QString& text)> showStop;
        // Ends the process when the main window closes (the serial port and the lock go with
        // it); tests record instead. Empty: std::_Exit(0).
        std::function<void()> endProcess;
    };

    Application(SettingsStore& settings, Options options);
    ~Application();

    // The line the main window's chip commands use; set before start() (default: the real
    // serial port).
    void setSerialLine(SerialLineFactory line) { m_serialLine = std::move(line); }

    // The start routine. False when the program is to end now: another copy runs, or the device
    // file is missing (after its message). True once the main window is shown.
    bool start();

    frmMain* mainWindow() const { return m_main.get(); }
    frmSplash* splash() const { return m_splash.get(); }
    frmAbout* about() const { return m_about.get(); }
    DeviceState& state() { return m_state; }

private:
    void SetAboutCaptions();

    // The toolkit's own texts in Japanese; removed from the application again when destroyed.
    QTranslator m_toolkitTexts;
    SettingsStore& m_settings;
    Options m_options;
    SerialLineFactory m_serialLine;
    DeviceState m_state;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<frmSplash> m_splash;
    std::unique_ptr<frmAbout> m_about;
    std::unique_ptr<frmMain> m_main;
};

}  // namespace zanto
