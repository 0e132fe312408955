#include "ui/HexDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

#include "hexfile/IntelHex.h"
#include "i18n/Language.h"

namespace zanto {

QStringList QtNameFilters(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i + 1].isEmpty()) continue;
        // Qt takes the patterns from the last parentheses; several are separated by blanks.
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QStringList matched = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& pattern : matched) {
            if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2) (%3)")
                       .arg(i18n::CoreText(parts[i]), patterns, matched.join(u' '));
    }
    return filters;
}

void UseNameFilters(QFileDialog& dialog, const QString& pairs) {
    // Hidden details leave "Name (pattern)" of each filter in sight.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(QtNameFilters(pairs));
}

void StartDialogIn(QFileDialog& dialog, const QString& folder) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        dialog.setDirectory(folder);
        return;
    }
    // Installed, the current folder is the program's own system folder, where a user cannot save.
    if (!QFileInfo(QDir::currentPath()).isWritable()) dialog.setDirectory(QDir::homePath());
}

QString FolderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

namespace {

// "Name|pattern" of the binary images and of the S-record files.
QString binPair() {
    return QCoreApplication::translate("HexDialogs", "バイナリファイル") + QStringLiteral("|*.bin");
}
QString srecPair() {
    return QCoreApplication::translate("HexDialogs", "Sレコードファイル") +
           QStringLiteral("|*.s19;*.s28;*.s37;*.srec;*.mot");
}

// The suffix a name typed without one gets under each filter.
QString defaultSuffix(ImageFormat format) {
    switch (format) {
        case ImageFormat::Bin:
            return QStringLiteral("bin");
        case ImageFormat::Srec:
            return QStringLiteral("srec");
        case ImageFormat::Hex:
            break;
    }
    return QString::fromUtf8(kHexDefaultExt);
}

// The HEX filters with the binary one after the HEX entry; the default suffix follows the
// chosen filter, so a name typed without one gets the extension of its format.
void setImageFilters(QFileDialog& dialog, const char* hexPairs) {
    QStringList pairs = QString::fromUtf8(hexPairs).split(QLatin1Char('|'));
    pairs.insert(std::min<qsizetype>(2, pairs.size()), srecPair());
    pairs.insert(std::min<qsizetype>(2, pairs.size()), binPair());
    UseNameFilters(dialog, pairs.join(QLatin1Char('|')));
    dialog.setDefaultSuffix(QString::fromUtf8(kHexDefaultExt));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         dialog.setDefaultSuffix(defaultSuffix(FilterFormat(filter)));
                     });
}

QString chosen(QFileDialog& dialog, ImageFormat* format) {
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return {};
    const QString path = QDir::toNativeSeparators(files.first());
    if (format) *format = FormatForChoice(path, FilterFormat(dialog.selectedNameFilter()));
    return path;
}

}  // namespace

QString BinNameFilter() {
    return QtNameFilters(binPair() + QLatin1Char('|')).value(0);
}

bool IsBinNameFilter(const QString& filter) {
    // The dialog hands out the filter as shown, without its hidden details.
    const QString shown =
        QCoreApplication::translate("HexDialogs", "バイナリファイル") + QStringLiteral(" (*.bin)");
    return filter == BinNameFilter() || filter == shown;
}

QString SrecNameFilter() {
    return QtNameFilters(srecPair() + QLatin1Char('|')).value(0);
}

ImageFormat FilterFormat(const QString& filter) {
    if (IsBinNameFilter(filter)) return ImageFormat::Bin;
    // As given, or as a dialog hands it out without its hidden details.
    const QString srec = SrecNameFilter();
    if (filter == srec || srec.startsWith(filter + QLatin1String(" ("))) return ImageFormat::Srec;
    return ImageFormat::Hex;
}

ImageFormat FormatForChoice(const QString& path, ImageFormat filterFormat) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bin")) return ImageFormat::Bin;
    if (suffix == QLatin1String("hex")) return ImageFormat::Hex;
    if (FormatForPath(path.toStdString()) == ImageFormat::Srec) return ImageFormat::Srec;
    return filterFormat;
}

QString RunHexOpenDialog(QWidget* parent, const QString& folder, ImageFormat* format) {
    QFileDialog dialog(parent);
    dialog.setObjectName(kHexOpenDialogName);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    setImageFilters(dialog, kHexOpenFilter);
    StartDialogIn(dialog, folder);
    dialog.selectFile(QString::fromUtf8(kHexOpenPreset));
    return chosen(dialog, format);
}

QString RunHexSaveDialog(QWidget* parent, const QString& folder, const QString& lastFile,
                         ImageFormat* format) {
    QFileDialog dialog(parent);
    dialog.setObjectName(kHexSaveDialogName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The command asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    setImageFilters(dialog, kHexSaveFilter);
    StartDialogIn(dialog, folder);
    const ImageFormat last = FormatForPath(lastFile.toStdString());
    if (last != ImageFormat::Hex) {
        dialog.selectNameFilter(last == ImageFormat::Bin ? BinNameFilter() : SrecNameFilter());
        dialog.setDefaultSuffix(defaultSuffix(last));
    }
    if (!lastFile.isEmpty()) dialog.selectFile(lastFile);
    return chosen(dialog, format);
}

}  // namespace zanto
