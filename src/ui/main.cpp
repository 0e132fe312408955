#include <QApplication>
#include <QStandardPaths>

#include "QtSettingsStore.h"
#include "SerialLine.h"
#include "StartUp.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zanto"));
    QApplication::setOrganizationName(QStringLiteral("zanto"));

    zanto::QtSettingsStore settings;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    zanto::Application program(
        settings, {QCoreApplication::applicationDirPath(), zanto::DefaultLockDir(runtime), {}, {}});
    program.setSerialLine(zanto::RealSerialLine);
    // Closing the main window ends the process from inside the window (Application wires it).
    if (!program.start()) return 0;
    return QApplication::exec();
}
