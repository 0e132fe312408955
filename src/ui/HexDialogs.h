#pragma once

#include <QString>
#include <QStringList>

#include "hexfile/BinImage.h"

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

// A file dialog starts in `folder` when it exists; otherwise in the home folder when the current
// folder cannot be written (the program's folder of an installed tree), else where it is.
void StartDialogIn(QFileDialog& dialog, const QString& folder);

// The folder of a chosen file, without a trailing separator (the root stays "/").
QString FolderOf(const QString& path);

// The image file dialogs of the File menu. Names let tests find and drive them.
inline constexpr const char* kHexOpenDialogName = "HexOpenDialog";
inline constexpr const char* kHexSaveDialogName = "HexSaveDialog";

// The dialogs' filter of raw binary images, shown as "バイナリファイル (*.bin)" (translated).
QString BinNameFilter();
// Whether `filter`, as a dialog reports it (with or without its hidden details), is that one.
bool IsBinNameFilter(const QString& filter);

// The dialogs' filter of S-record files, shown as "Sレコードファイル
// (*.s19;*.s28;*.s37;*.srec;*.mot)".
QString SrecNameFilter();
// The format a dialog's filter stands for: binary, S-record, else Intel HEX (all files too).
ImageFormat FilterFormat(const QString& filter);

// The format of a file chosen in a dialog: a .bin, .hex or S-record name (any letter case) says
// it, any other name takes the format of the chosen filter.
ImageFormat FormatForChoice(const QString& path, ImageFormat filterFormat);
inline ImageFormat FormatForChoice(const QString& path, bool binaryFilter) {
    return FormatForChoice(path, binaryFilter ? ImageFormat::Bin : ImageFormat::Hex);
}

// Open: filters HEX ("*.HEX"), binary, S-record, all files; default suffix HEX (bin under the
// binary filter), the name box preset to "*.HEX", starting in `folder` when it exists. Save:
// filters HEX ("*.hex"), binary, S-record, all files, default suffix as in Open, preset with
// `lastFile` (the binary or S-record filter chosen when that is such a file), no overwrite prompt
// of its own (the caller asks). Both return the chosen path, empty on cancel, and set `format` when
// given.
QString RunHexOpenDialog(QWidget* parent, const QString& folder, ImageFormat* format = nullptr);
QString RunHexSaveDialog(QWidget* parent, const QString& folder, const QString& lastFile,
                         ImageFormat* format = nullptr);

}  // namespace zanto
