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
        settings,
        {QCoreApplication::applicationDirPath(), runtime + QStringLiteral("/zanto"), {}, {}});
    // Closing the main window ends the process from inside the window (Application wires it).
    if (!program.start()) return 0;
    return QApplication::exec();
}
