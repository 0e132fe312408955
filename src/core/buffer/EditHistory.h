#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zanto {

// Undo and redo of changes to the buffer. A step holds the runs of bytes it changed, before and
// after, so a typed byte costs a few bytes and a load that replaced the whole buffer twice the
// buffer. The history remembers which step the buffer was last saved or read at (clean), so the
// unsaved mark can follow undo and redo back to it.
class EditHistory {
public:
    // What a step changed: the addresses `first` to `last` it touched.
    struct Span {
        std::size_t first = 0;
        std::size_t last = 0;
    };

    // At most this many bytes (before and after together) are kept; the oldest steps go first.
    explicit EditHistory(std::size_t byteLimit = std::size_t{64} << 20) : m_limit(byteLimit) {}

    // One step from `before` to `after`, two images of the same size (nothing when they are
    // equal or differ in size). `label` names the step ("貼り付け").
    void recordImages(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                      std::string label);
    // One step where the bytes at `address` went from `before` to `after` (same length). With a
    // `mergeKey` other than 0 it joins the newest step when that one has the same key and the
    // same addresses and nothing was undone or saved since: the keystrokes of one value are
    // one step.
    void recordBytes(std::size_t address, std::span<const std::uint8_t> before,
                     std::span<const std::uint8_t> after, std::string label, int mergeKey = 0);
    // The next step recorded starts a step of its own, whatever its merge key.
    void breakMerge() { m_mergeOpen = false; }

    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position < m_steps.size(); }
    // The label of the step undo or redo would apply (empty when none).
    std::string undoLabel() const;
    std::string redoLabel() const;

    // Puts the bytes of the newest applied step back into `buffer`; nothing when there is no
    // step or it does not fit the buffer (then the history is cleared).
    std::optional<Span> undo(std::vector<std::uint8_t>& buffer);
    std::optional<Span> redo(std::vector<std::uint8_t>& buffer);

    // Ends the history: no undo, no redo; the buffer as it is counts as clean.
    void clear();
    // The buffer as it is now is in a file or on the chip.
    void markClean();
    // Whether the buffer is at the clean step (false once that step cannot come back).
    bool isClean() const { return m_clean && *m_clean == m_position; }

    std::size_t stepCount() const { return m_steps.size(); }
    std::size_t bytesKept() const { return m_bytes; }

private:
    struct Run {
        std::size_t address;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };
    struct Step {
        std::vector<Run> runs;
        std::string label;
        int mergeKey = 0;
        std::size_t bytes() const;
    };

    void push(Step step);
    std::optional<Span> apply(const Step& step, bool forward, std::vector<std::uint8_t>& buffer);

    std::vector<Step> m_steps;
    std::size_t m_position = 0;              // steps applied
    std::optional<std::size_t> m_clean = 0;  // the position the buffer is clean at
    std::size_t m_bytes = 0;
    std::size_t m_limit;
    bool m_mergeOpen = false;
};

}  // namespace zanto
