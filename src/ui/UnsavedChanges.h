#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zanto {

// Whether the buffer holds changes that are neither in a file nor on the chip: set by an edit
// or a load, cleared by a save, a write of the whole buffer to the chip, a read that replaced
// it, and by the commands that throw it away once the user agreed.
class UnsavedChanges {
public:
    enum class Answer { Save, Discard, Cancel };
    // Name of the question box, for tests.
    static constexpr const char* kBoxName = "UnsavedChangesBox";

    bool modified() const { return m_modified; }
    // Runs the change callback when the state flips.
    void setModified(bool on);
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    // The question before a command throws the buffer away: save, discard or cancel, with
    // `question` naming the command ("... before opening a file?"). Escape and the close box
    // mean cancel.
    static Answer ask(QWidget* parent, const QString& title, const QString& question);

    // True when the caller may go on: nothing to lose, the user discarded the changes, or
    // `save` (run on the answer Save) reports that the buffer was saved.
    bool confirm(QWidget* parent, const QString& title, const QString& question,
                 const std::function<bool()>& save);

private:
    bool m_modified = false;
    std::function<void()> m_onChange;
};

}  // namespace zanto
