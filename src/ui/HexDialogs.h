#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace zanto {

// "Name|pattern|Name|pattern|" as Qt name filters: "Name (pattern) (matched)" per pair, shown
// as "Name (pattern)" by a dialog that hides the filter details (see UseNameFilters). "*.*"
// matches every file, also one without an extension, as it does on the system the filter texts
// come from; Qt's own "*.*" would want a dot. A pair without its pattern is dropped.
QStringList QtNameFilters(const QString& pairs);
// Gives `dialog` the filters of `pairs`, shown by their names and patterns as written.
void UseNameFilters(QFileDialog& dialog, const QString& pairs);

// The folder of a chosen file, without a trailing separator (the root stays "/").
QString FolderOf(const QString& path);

// The Intel HEX file dialogs of the File menu. Names let tests find and drive them.
inline constexpr const char* kHexOpenDialogName = "HexOpenDialog";
inline constexpr const char* kHexSaveDialogName = "HexSaveDialog";

// Open: filter with "*.HEX" first, default suffix HEX, the name box preset to "*.HEX", starting in
// `folder` when it exists. Save: filter "*.hex", default suffix HEX, preset with `lastFile`, no
// overwrite prompt of its own (the caller asks). Both return the chosen path, empty on cancel.
QString RunHexOpenDialog(QWidget* parent, const QString& folder);
QString RunHexSaveDialog(QWidget* parent, const QString& folder, const QString& lastFile);

}  // namespace zanto
