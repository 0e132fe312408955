/*
 * Finds the manual named in the settings and shows it in a text browser. HelpFilePath only chooses
 * a path and may return one that does not exist; showContents is where the file is checked and a
 * failure becomes a message. The window can be given another file later, since each successful
 * call replaces the page and the remembered path.
 */
#include "ui/HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "i18n/Language.h"

namespace zanto {

namespace {

QString resolveHelpFile(const QString& name, const QString& appPath) {
    if (QDir::isAbsolutePath(name)) return QDir::cleanPath(name);
    // Beside the program first, then in an installed tree's share/zanto.
    const std::string path = DataFilePath(QFile::encodeName(appPath).toStdString(),
                                          QFile::encodeName(name).toStdString());
    return QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(path)));
}

}  // namespace

QString HelpFilePath(const SettingsStore& settings, const QString& appPath) {
    const QString name =
        QString::fromStdString(settings.read("Settings", kHelpFileKey, kHelpFileDefault)).trimmed();
    if (name.isEmpty()) return {};
    const QString path = resolveHelpFile(name, appPath);
    if (i18n::Current() == i18n::Language::English) {
        const QFileInfo info(path);
        // completeBaseName cuts only the last suffix, so "guide.v2.html" becomes
        // "guide.v2_en.html".
        const QString english =
            info.dir().filePath(info.completeBaseName() + QStringLiteral("_en.") + info.suffix());
        if (QFileInfo(english).isFile()) return QDir::cleanPath(english);
    }
    return path;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("HelpWindow");
    setWindowTitle(tr("zanto ヘルプ"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("HelpBrowser");
    // Links inside the manual stay in the window; web addresses go to the system's browser.
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(720, 640);
}

bool HelpWindow::showContents(const QString& path, QString& error) {
    QFile file(path);
    // Both checks come before any member changes, so a failure leaves the old page, path and title
    // in place.
    if (!file.open(QIODevice::ReadOnly)) {
        error = tr("ヘルプファイル %1 を開けません。(%2)").arg(path, file.errorString());
        return false;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        error = tr("ヘルプファイル %1 はファイルではありません。").arg(path);
        return false;
    }
    file.close();
    m_file = info.absoluteFilePath();
    // Set before the source, because loading the page may already look up images by relative name.
    m_browser->setSearchPaths({info.absolutePath()});
    m_browser->setSource(QUrl::fromLocalFile(m_file));
    // The manual opens at its top, where its table of contents is.
    m_browser->verticalScrollBar()->setValue(0);
    // setSource has loaded the document by now, so its title can be read; a page without one
    // leaves the previous window title.
    if (!m_browser->documentTitle().isEmpty()) setWindowTitle(m_browser->documentTitle());
    return true;
}

}  // namespace zanto
