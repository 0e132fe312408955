#include "ui/HexDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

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

QString FolderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

namespace {

void startIn(QFileDialog& dialog, const QString& folder) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
}

QString chosen(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

}  // namespace

QString RunHexOpenDialog(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent);
    dialog.setObjectName(kHexOpenDialogName);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    UseNameFilters(dialog, QString::fromUtf8(kHexOpenFilter));
    dialog.setDefaultSuffix(QString::fromUtf8(kHexDefaultExt));
    startIn(dialog, folder);
    dialog.selectFile(QString::fromUtf8(kHexOpenPreset));
    return chosen(dialog);
}

QString RunHexSaveDialog(QWidget* parent, const QString& folder, const QString& lastFile) {
    QFileDialog dialog(parent);
    dialog.setObjectName(kHexSaveDialogName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The command asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    UseNameFilters(dialog, QString::fromUtf8(kHexSaveFilter));
    dialog.setDefaultSuffix(QString::fromUtf8(kHexDefaultExt));
    startIn(dialog, folder);
    if (!lastFile.isEmpty()) dialog.selectFile(lastFile);
    return chosen(dialog);
}

}  // namespace zanto
