#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace zanto::i18n {

// The user interface languages. Japanese is the program's own; English is a translation.
enum class Language { Japanese, English };

// Key in section "Settings" holding the chosen language ("ja" or "en").
inline constexpr const char* kLanguageKey = "Language";
// The environment variable that chooses the language for one run, over the setting.
inline constexpr const char* kLanguageVariable = "ZANTO_LANG";

// "en", "en_US.UTF-8", "English" and the like; "ja", "ja_JP", "Japanese", "日本語". Nothing for
// an empty or unknown text.
std::optional<Language> ParseLanguage(const QString& text);
// "ja" or "en".
QString LanguageCode(Language language);
// The language of this run: ZANTO_LANG when it names one, else `setting`, else Japanese.
Language ChosenLanguage(const QString& setting);

// Makes `language` the one translated into from now on: CoreText and Translate follow it, and
// the English translation is installed in (or removed from) the application object when there
// is one, for tr(). False when the translation could not be loaded.
bool Install(Language language);
Language Current();
// `source` of `context` in the current language; also without an application object (the
// command line has none for most commands).
QString Translate(const char* context, const char* source);

// A text of the core (status panel, message) in the current language. The core writes fixed
// Japanese texts, some with numbers, names or paths in them; those parts are kept as they are.
// A text that is no known core text comes back unchanged, as does everything in Japanese.
QString CoreText(const QString& japanese);
std::string CoreText(const std::string& japanese);
// The Japanese core texts CoreText knows, with %1.. for the parts that vary.
std::vector<QString> KnownCoreTexts();

}  // namespace zanto::i18n
