#pragma once

// What the main window keeps for keyboard editing, recent files and unsaved changes; shared by
// the window's source files, not a public header.

#include <QString>
#include <string>

#include "ui/RecentFiles.h"
#include "ui/UnsavedChanges.h"

class QAction;
class QMenu;

namespace zanto {

class GridEditor;
class SettingsStore;

struct frmMainEditing {
    explicit frmMainEditing(SettingsStore& settings) : recent(settings) {}

    UnsavedChanges unsaved;
    RecentFiles recent;
    GridEditor* grid = nullptr;  // owned by the window
    QMenu* recentMenu = nullptr;
    // The caption after AppTitle: the file the buffer was loaded from or saved to.
    std::string captionSuffix;
    // What the file dialogs offer next: the file of the last load or save.
    QString lastFile;

    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* goTo = nullptr;
    QAction* blockRead = nullptr;
    QAction* blockWrite = nullptr;
    // False once the program ends from a signal: nobody is there to answer.
    bool askOnClose = true;
};

}  // namespace zanto
