#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

namespace zanto {

class SettingsStore;

// The files last opened or saved, newest first, kept in the per-user settings (section
// "RecentFiles", keys "File1" .. "File8").
class RecentFiles {
public:
    static constexpr int kMax = 8;
    static constexpr const char* kSection = "RecentFiles";

    explicit RecentFiles(SettingsStore& settings) : m_settings(settings) {}

    // The list as stored; empty keys and repeats of a path are left out.
    QStringList files() const;
    // `path` goes to the top (moved there when it is already on the list); the oldest beyond
    // kMax drop off.
    void add(const QString& path);
    void remove(const QString& path);
    void clear();

private:
    void store(const QStringList& files);

    SettingsStore& m_settings;
};

// Fills `menu` with one entry per recent file ("&1 path" ...), newest first. A file that is no
// longer there is shown greyed with a note; with no files the menu holds one greyed line. An
// entry chosen runs `open` with its path.
void FillRecentFilesMenu(QMenu* menu, const QStringList& files,
                         const std::function<void(const QString&)>& open);

}  // namespace zanto
