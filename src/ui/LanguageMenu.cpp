/*
 * Builds the language submenu and remembers the choice made in it. The tick follows the saved
 * setting, or the running language when nothing usable is saved, so it can differ from the
 * language the windows show now. A choice only writes the setting and, where it differs from the
 * running language, says that it takes effect at the next start.
 */
#include "ui/LanguageMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMessageBox>

#include "app/SettingsStore.h"
#include "i18n/Language.h"

namespace zanto {

void AddLanguageMenu(QMenu* menu, SettingsStore& settings, QWidget* parent) {
    menu->addSeparator();
    // Named in both languages, so that it is found whichever one is shown.
    QMenu* languages = menu->addMenu(QStringLiteral("Language/言語(&L)"));
    languages->setObjectName(QStringLiteral("mnuLanguage"));
    auto* group = new QActionGroup(languages);
    const std::string saved = settings.read("Settings", i18n::kLanguageKey, "");
    const i18n::Language chosen =
        i18n::ParseLanguage(QString::fromStdString(saved)).value_or(i18n::Current());
    const struct {
        i18n::Language language;
        const char* name;
        QString caption;
    } entries[] = {
        {i18n::Language::Japanese, "mnuLanguageJa", QStringLiteral("日本語")},
        {i18n::Language::English, "mnuLanguageEn", QStringLiteral("English")},
    };
    for (const auto& entry : entries) {
        QAction* action = languages->addAction(entry.caption);
        action->setObjectName(QLatin1String(entry.name));
        action->setCheckable(true);
        action->setChecked(entry.language == chosen);
        // The group is exclusive, as QActionGroup is by default: ticking one entry unticks the
        // other.
        group->addAction(action);
        const i18n::Language language = entry.language;
        // The lambda holds `settings` by reference, so the store must outlive the menu's use.
        // `parent` is the context object: the connection ends with it.
        QObject::connect(action, &QAction::triggered, parent, [&settings, parent, language] {
            const std::string code = i18n::LanguageCode(language).toStdString();
            // Picking the entry already saved writes nothing and shows no note.
            if (settings.read("Settings", i18n::kLanguageKey, "") == code) return;
            settings.save("Settings", i18n::kLanguageKey, code);
            // The save comes before this check, so going back to the running language after
            // picking the other one is still stored, just without a note.
            if (language == i18n::Current()) return;
            QMessageBox box(
                QMessageBox::Information, parent ? parent->windowTitle() : QString(),
                QStringLiteral("次回の起動から%1で表示します。\n"
                               "zanto shows %2 from its next start.")
                    .arg(language == i18n::Language::English ? QStringLiteral("英語")
                                                             : QStringLiteral("日本語"),
                         language == i18n::Language::English ? QStringLiteral("English")
                                                             : QStringLiteral("Japanese")),
                QMessageBox::Ok, parent);
            box.setObjectName(QStringLiteral("LanguageNextStart"));
            box.exec();
        });
    }
}

}  // namespace zanto
