/*
 * Decides the user interface language and translates through one shared QTranslator.
 * ChosenLanguage picks the language, Install makes it current, and Translate then follows
 * g_current, which stays Japanese until an Install of English succeeds. Translate asks the
 * translator directly, so it works without an application object; installing it there serves tr().
 */
#include "i18n/Language.h"

#include <QCoreApplication>
#include <QTranslator>

extern const unsigned char zanto_en_qm[];
extern const unsigned int zanto_en_qm_size;

namespace zanto::i18n {

namespace {

Language g_current = Language::Japanese;

QTranslator& englishTranslator() {
    static QTranslator translator;
    return translator;
}

}  // namespace

std::optional<Language> ParseLanguage(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t.isEmpty()) return std::nullopt;
    if (t == u"en" || t.startsWith(u"en_") || t.startsWith(u"en-") || t.startsWith(u"en.") ||
        t == u"english" || t == u"c" || t == u"posix")
        return Language::English;
    if (t == u"ja" || t.startsWith(u"ja_") || t.startsWith(u"ja-") || t.startsWith(u"ja.") ||
        t == u"japanese" || t == QStringLiteral("日本語"))
        return Language::Japanese;
    return std::nullopt;
}

QString LanguageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ja");
}

Language ChosenLanguage(const QString& setting) {
    if (auto fromEnvironment = ParseLanguage(qEnvironmentVariable(kLanguageVariable)))
        return *fromEnvironment;
    return ParseLanguage(setting).value_or(Language::Japanese);
}

bool Install(Language language) {
    QTranslator& english = englishTranslator();
    const bool app = QCoreApplication::instance() != nullptr;
    if (language == Language::Japanese) {
        // An empty translator was never loaded and so never installed, which leaves nothing to
        // remove.
        if (app && !english.isEmpty()) QCoreApplication::removeTranslator(&english);
        g_current = Language::Japanese;
        return true;
    }
    // Loaded once and kept for later switches. QTranslator does not copy the data, so the array
    // has to stay in place. On failure g_current keeps its old value.
    if (english.isEmpty() && !english.load(zanto_en_qm, static_cast<int>(zanto_en_qm_size)))
        return false;
    if (app) {
        // Installing it again would only move it to the front; take it out first.
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::installTranslator(&english);
    }
    g_current = Language::English;
    return true;
}

QString Translate(const char* context, const char* source) {
    if (g_current == Language::English) {
        QString english = englishTranslator().translate(context, source);
        // An empty result means no translation exists, so the source text is shown instead.
        if (!english.isEmpty()) return english;
    }
    return QString::fromUtf8(source);
}

Language Current() {
    return g_current;
}

}  // namespace zanto::i18n
