#pragma once

// What the main window keeps for keyboard editing, recent files and unsaved changes; shared by
// the window's source files, not a public header.

#include <QString>
#include <optional>
#include <string>

#include "buffer/ByteSearch.h"
#include "buffer/EditHistory.h"
#include "ui/RecentFiles.h"
#include "ui/UnsavedChanges.h"

class QAction;
class QMenu;

namespace zanto {

class CompareWindow;
class FindWindow;
class GridEditor;
class SettingsStore;

struct frmMainEditing {
    explicit frmMainEditing(SettingsStore& settings) : recent(settings) {}

    UnsavedChanges unsaved;
    // Every change of DataBuf since the device was chosen, for undo and redo.
    EditHistory history;
    RecentFiles recent;
    GridEditor* grid = nullptr;  // owned by the window
    QMenu* recentMenu = nullptr;
    // The caption after AppTitle: the file the buffer was loaded from or saved to.
    std::string captionSuffix;
    // What the file dialogs offer next: the file of the last load or save.
    QString lastFile;

    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* find = nullptr;
    QAction* findNext = nullptr;
    QAction* findPrevious = nullptr;
    QAction* fill = nullptr;
    QAction* compare = nullptr;
    QAction* nextDifference = nullptr;
    QAction* previousDifference = nullptr;
    FindWindow* findWindow = nullptr;        // owned by the window, made on first use
    CompareWindow* compareWindow = nullptr;  // the same
    // What F3 and Shift+F3 look for: the last search of the find window.
    std::optional<SearchPattern> lastSearch;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* goTo = nullptr;
    QAction* blockRead = nullptr;
    QAction* blockWrite = nullptr;
    // False once the program ends from a signal: nobody is there to answer.
    bool askOnClose = true;
};

}  // namespace zanto
