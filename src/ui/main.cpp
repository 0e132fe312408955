#include <QApplication>
#include <QStandardPaths>
#include <csignal>

#include "QtSettingsStore.h"
#include "SerialLine.h"
#include "StartUp.h"
#include "TermSignals.h"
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
    // SIGTERM, SIGINT and SIGHUP end the program as closing its window does, without the
    // question: a running transfer stops at its next safe point first.
    zanto::TermSignals term({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(&term, &zanto::TermSignals::received, [&program](int signal) {
        if (zanto::frmMain* w = program.mainWindow()) {
            w->endProgram();
            return;
        }
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    });
    // Closing the main window ends the process from inside the window (Application wires it).
    if (!program.start()) return 0;
    return QApplication::exec();
}
