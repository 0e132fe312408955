#include "StartUp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "AppInfo.h"
#include "app/DataFolder.h"
#include "app/DeviceFile.h"
#include "app/Files.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "frmSplash.h"
#include "i18n/Language.h"

namespace zanto {

std::string ProgramFolder(const QString& dir) {
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    QDir::setCurrent(path);
    if (!path.endsWith(u'/')) path += u'/';
    return QFile::encodeName(path).toStdString();
}

std::string MakeAppTitle(const QString& versionText) {
    return (QStringLiteral("Serial EEPROM Programmer ") + versionText + QStringLiteral("  "))
        .toStdString();
}

QString MissingDeviceFileTitle() {
    return QCoreApplication::translate("StartUp", "シリアルＥＥＰＲＯＭプログラマー メッセージ");
}

QString MissingDeviceFileText(const std::string& appPath) {
    return QCoreApplication::translate("StartUp",
                                       "%1内に zanto.iniファイルがありませんので         \r\n"
                                       "シリアルＥＥＰＲＯＭプログラマーの起動を中止しました。")
        .arg(QFile::decodeName(QByteArray::fromStdString(appPath)));
}

QString DefaultLockDir(const QString& runtimeDir) {
    if (!runtimeDir.isEmpty()) return runtimeDir + QStringLiteral("/zanto");
    // The temporary folder is shared by all users: a name of one's own there, so that another
    // user's folder or running copy never counts as this user's.
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
           QStringLiteral("/zanto-") + QString::number(::getuid());
}

QString DefaultSupportAddress() {
    return QStringLiteral("https://zanto.example.org/support/");
}

Application::Application(SettingsStore& settings, Options options)
    : m_settings(settings), m_options(std::move(options)) {
    if (!m_options.showStop) {
        m_options.showStop = [this](const QString& title, const QString& text) {
            // The splash stays on top of every window; a window manager may stack the modal
            // box under it, where it can be neither seen nor clicked, even when the splash owns
            // it. The program ends after the box, so the splash goes first.
            if (m_splash) m_splash->hide();
            QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
            box.setObjectName(QStringLiteral("MissingDeviceFile"));
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            box.exec();
        };
    }
    if (!m_options.endProcess) {
        m_options.endProcess = [] {
            std::fflush(nullptr);
            std::_Exit(0);
        };
    }
}

Application::~Application() = default;

void Application::SetAboutCaptions() {
    if (!m_about) m_about = std::make_unique<frmAbout>();
    m_about->lblVersion()->setText(AppInfo::versionText());
    m_about->lblTitle()->setText(AppInfo::title().toUpper());
    m_about->lblDescription()->setText(AppInfo::description());
}

bool Application::start() {
    // The language first: every window is made in it. ZANTO_LANG for this run, else the setting.
    i18n::Install(i18n::ChosenLanguage(
        QString::fromStdString(m_settings.read(Settings::kSection, i18n::kLanguageKey, ""))));
    // The windows speak Japanese; the toolkit's own dialogs (file dialogs, message box buttons)
    // should as well, whatever the locale. Without the translation they stay English, as they
    // do in English.
    if (i18n::Current() == i18n::Language::Japanese &&
        m_toolkitTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                            QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&m_toolkitTexts);
    }
    m_splash = std::make_unique<frmSplash>();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_splash->move(screen->availableGeometry().center() - m_splash->rect().center());
    }
    m_splash->show();

    QDir().mkpath(m_options.lockDir);
    m_lock = std::make_unique<QLockFile>(m_options.lockDir + QStringLiteral("/zanto.lock"));
    // Only a live holder counts: the lock of a copy that crashed is taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        // Only a copy that holds the lock ends this one. A lock that cannot be made (no
        // folder, no write permission) must not keep the program from running: go on
        // without the one-copy check.
        if (m_lock->error() == QLockFile::LockFailedError) return false;
        m_lock.reset();
    }

    SetAboutCaptions();
    const std::string appPath = ProgramFolder(m_options.programDir);
    QCoreApplication::processEvents();

    QString support = QString::fromStdString(
        m_settings.read(Settings::kSection, "SupportPage", DefaultSupportAddress().toStdString()));
    m_about->setSupportAddress(support);
    m_about->lblDisclaimer()->setText(
        QCoreApplication::translate("StartUp", "ｻﾎﾟｰﾄﾍﾟｰｼﾞ : %1").arg(support));

    // Beside the program (a build folder), else in an installed tree's share/zanto.
    const std::string iniPath = DataFilePath(appPath, "zanto.ini");
    if (!FileExists(iniPath)) {
        // A pipe or a device in its place is said to be one, not missing.
        const bool special = KindOfPath(iniPath) == PathKind::Special;
        m_options.showStop(MissingDeviceFileTitle(),
                           special
                               ? i18n::CoreText(QString::fromStdString(DeviceFileRefusal(iniPath)))
                               : MissingDeviceFileText(appPath));
        return false;
    }

    const DeviceTable table = LoadDeviceFile(iniPath);
    m_main = std::make_unique<frmMain>(m_state, m_settings, m_serialLine);
    m_main->setAppPath(appPath);
    m_main->setExitAction([this] {
        // The process ends without running destructors; the one-copy lock goes first, so a
        // clean exit leaves no lock file behind.
        if (m_lock) m_lock->unlock();
        m_options.endProcess();
    });
    m_main->LoadDeviceTable(table, m_about.get());
    QCoreApplication::processEvents();

    m_main->setAppTitle(MakeAppTitle(m_about->lblVersion()->text()));
    m_main->setCaption("");
    m_main->show();
    m_main->MSFGrid1_Click();
    m_splash->hide();
    QCoreApplication::processEvents();
    return true;
}

}  // namespace zanto
