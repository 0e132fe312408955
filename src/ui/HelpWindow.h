#pragma once

#include <QString>
#include <QWidget>
#include <string>

class QTextBrowser;

namespace zanto {

class SettingsStore;

// Key in section "Settings" naming the help file; a relative name is looked for in the program
// folder, then in the share/zanto folder of an installed tree. An empty value means the program has
// no help.
inline constexpr const char* kHelpFileKey = "HelpFile";
inline constexpr const char* kHelpFileDefault = "zanto.html";

// The help file to show: the setting resolved against the program folder (`appPath` ends with a
// separator). Empty when the setting is empty. In an English window the English manual beside
// it ("zanto_en.html" for "zanto.html") when there is one.
QString HelpFilePath(const SettingsStore& settings, const QString& appPath);

// The user manual in a window of its own, owned by the main window.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Loads `path` and shows it at its contents. False, with the reason in `error`, when the file
    // cannot be read; the window then keeps what it showed.
    bool showContents(const QString& path, QString& error);

    QTextBrowser* browser() const { return m_browser; }
    QString shownFile() const { return m_file; }

private:
    QTextBrowser* m_browser;
    QString m_file;
};

}  // namespace zanto
