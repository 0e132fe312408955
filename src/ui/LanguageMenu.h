#pragma once

class QMenu;
class QWidget;

namespace zanto {

class SettingsStore;

// Adds the "Language/言語" submenu (日本語, English) to `menu`. Choosing one saves it as the
// setting "Language"; the windows are made in it from the next start on, which a note says.
void AddLanguageMenu(QMenu* menu, SettingsStore& settings, QWidget* parent);

}  // namespace zanto
