#include <QApplication>
#include <QStandardPaths>

#include "QtSettingsStore.h"
#include "StartUp.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zanto"));
    QApplication::setOrganizationName(QStringLiteral("zanto"));

    zanto::QtSettingsStore settings;
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    zanto::Application program(
        settings, {QCoreApplication::applicationDirPath(), runtime + QStringLiteral("/zanto"), {}});
    if (!program.start()) return 0;
    // Closing the main window ends the program at once, whatever else is open.
    QObject::connect(program.mainWindow(), &zanto::frmMain::unloaded, &app, &QApplication::quit,
                     Qt::DirectConnection);
    return QApplication::exec();
}
