/*
 * Keeps the recent-files list in numbered settings keys and shows it as a menu. Each change reads
 * the whole list through files(), alters it in memory and hands it to store(), which rewrites the
 * slots that differ. Paths are compared in canonical form but kept and shown as they were given.
 */
#include "ui/RecentFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

#include "app/SettingsStore.h"

namespace zanto {

namespace {

std::string keyOf(int i) {
    return "File" + std::to_string(i + 1);
}

// Two spellings of one file count as one entry.
QString canonical(const QString& path) {
    // canonicalFilePath() is empty for a file that does not exist, so the absolute path stands in;
    // a deleted file can thus still be matched and removed.
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.absoluteFilePath() : real;
}

}  // namespace

QStringList RecentFiles::files() const {
    QStringList list;
    QStringList seen;
    for (int i = 0; i < kMax; ++i) {
        const QString path = QString::fromStdString(m_settings.read(kSection, keyOf(i), ""));
        if (path.isEmpty()) continue;
        const QString key = canonical(path);
        // The first spelling met wins, which is the newest, since File1 is the top of the list.
        if (seen.contains(key)) continue;
        seen << key;
        list << path;
    }
    return list;
}

void RecentFiles::add(const QString& path) {
    if (path.isEmpty()) return;
    QStringList list = files();
    const QString key = canonical(path);
    list.removeIf([&key](const QString& p) { return canonical(p) == key; });
    // The list may now hold kMax + 1 paths; store() writes the first kMax and so drops the oldest.
    list.prepend(path);
    store(list);
}

void RecentFiles::remove(const QString& path) {
    QStringList list = files();
    const QString key = canonical(path);
    list.removeIf([&key](const QString& p) { return canonical(p) == key; });
    store(list);
}

void RecentFiles::clear() {
    store({});
}

void RecentFiles::store(const QStringList& files) {
    for (int i = 0; i < kMax; ++i) {
        // Slots past the end of the list are emptied, so after a removal the old last entry does
        // not stay behind.
        const std::string value = i < files.size() ? files[i].toStdString() : std::string();
        // Untouched keys are not written again, so an unchanged list costs no settings writes.
        if (m_settings.read(kSection, keyOf(i), "") != value)
            m_settings.save(kSection, keyOf(i), value);
    }
}

void FillRecentFilesMenu(QMenu* menu, const QStringList& files,
                         const std::function<void(const QString&)>& open) {
    menu->clear();
    if (files.isEmpty()) {
        QAction* none =
            menu->addAction(QCoreApplication::translate("RecentFiles", "(履歴はありません)"));
        none->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The number is filled in before the path is appended, so a "%1" inside a path stays as it
        // is. "/a&b.bin" in first place becomes "&1 /a&&b.bin".
        const QString& path = files[i];
        // A "&" in a path would otherwise underline the next letter.
        QString caption = QStringLiteral("&%1 ").arg(i + 1) + QString(path).replace('&', "&&");
        const bool there = QFileInfo(path).isFile();
        if (!there) caption += QCoreApplication::translate("RecentFiles", "  (見つかりません)");
        QAction* action = menu->addAction(caption);
        action->setObjectName(QStringLiteral("mnuRecent%1").arg(i + 1));
        action->setData(path);
        action->setEnabled(there);
        // `open` and `path` are captured by copy, because the entry is chosen after this function
        // has returned.
        QObject::connect(action, &QAction::triggered, menu, [open, path] { open(path); });
    }
}

}  // namespace zanto
