#include <QApplication>
#include <QStandardPaths>

#include "QtSettingsStore.h"
#include "StartUp.h"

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
    return QApplication::exec();
}
