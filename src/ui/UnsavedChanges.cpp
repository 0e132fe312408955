/*
 * Tracks whether the buffer has unsaved changes and guards the actions that would lose them.
 * confirm() goes straight on when nothing is modified, else lets ask() put the question and turns
 * the answer into go on (true) or stay (false).
 */
#include "ui/UnsavedChanges.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace zanto {

void UnsavedChanges::setModified(bool on) {
    if (m_modified == on) return;
    m_modified = on;
    // Called only on a real change of state, after the new value is set.
    if (m_onChange) m_onChange();
}

UnsavedChanges::Answer UnsavedChanges::ask(QWidget* parent, const QString& title,
                                           const QString& question) {
    QMessageBox box(
        QMessageBox::Warning, title,
        QCoreApplication::translate("UnsavedChanges", "バッファの内容は保存されていません。"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QLatin1String(kBoxName));
    box.setInformativeText(question);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            return Answer::Save;
        case QMessageBox::Discard:
            return Answer::Discard;
        default:
            return Answer::Cancel;
    }
}

bool UnsavedChanges::confirm(QWidget* parent, const QString& title, const QString& question,
                             const std::function<bool()>& save) {
    if (!m_modified) return true;
    switch (ask(parent, title, question)) {
        case Answer::Save:
            // Going on needs a save that reports success; a failed save, or no save function,
            // counts as staying. The modified flag is not touched here.
            return save && save();
        case Answer::Discard:
            return true;
        case Answer::Cancel:
            break;
    }
    return false;
}

}  // namespace zanto
