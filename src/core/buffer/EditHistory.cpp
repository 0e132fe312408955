/*
 * Keeps the changes made to a buffer as a list of steps. The caller changes its buffer itself and
 * hands over the bytes before and after; only undo and redo write to it, through apply. m_position
 * splits the list: steps below it are applied, those from it on wait for redo. m_clean is a
 * position on the same scale, so code that removes steps has to keep both in line, and m_bytes
 * with them.
 */
#include "buffer/EditHistory.h"

#include <algorithm>

#include "buffer/ImageDiff.h"

namespace zanto {

std::size_t EditHistory::Step::bytes() const {
    std::size_t n = 0;
    for (const Run& r : runs)
        n += r.before.size() + r.after.size();
    return n;
}

void EditHistory::recordImages(std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after, std::string label) {
    if (before.size() != after.size()) return;
    Step step;
    step.label = std::move(label);
    for (const DiffRange& d : DiffRanges(before, after)) {
        const auto from = static_cast<std::ptrdiff_t>(d.first);
        const auto to = static_cast<std::ptrdiff_t>(d.last + 1);
        step.runs.push_back({d.first,
                             std::vector<std::uint8_t>(before.begin() + from, before.begin() + to),
                             std::vector<std::uint8_t>(after.begin() + from, after.begin() + to)});
    }
    if (step.runs.empty()) return;
    m_mergeOpen = false;
    push(std::move(step));
}

void EditHistory::recordBytes(std::size_t address, std::span<const std::uint8_t> before,
                              std::span<const std::uint8_t> after, std::string label,
                              int mergeKey) {
    if (before.size() != after.size() || before.empty()) return;
    if (mergeKey != 0 && m_mergeOpen && m_position == m_steps.size() && !m_steps.empty()) {
        Step& top = m_steps.back();
        // A step that ends at the clean position is not rewritten, or isClean would hold for bytes
        // that were not there when it was marked.
        if (top.mergeKey == mergeKey && top.runs.size() == 1 && top.runs[0].address == address &&
            top.runs[0].after.size() == after.size() && !(m_clean && *m_clean == m_position)) {
            // Only `after` is replaced: 00 to 05, then 05 to 5A, becomes one step from 00 to 5A.
            // The length is the same, so m_bytes stays right.
            top.runs[0].after.assign(after.begin(), after.end());
            // Back where the step started: the step changes nothing any more.
            if (top.runs[0].after == top.runs[0].before) {
                m_bytes -= top.bytes();
                m_steps.pop_back();
                --m_position;
                m_mergeOpen = false;
            }
            return;
        }
    }
    // An unchanged value returns before push and so keeps the steps waiting for redo.
    if (std::equal(before.begin(), before.end(), after.begin())) return;
    Step step;
    step.label = std::move(label);
    step.mergeKey = mergeKey;
    step.runs.push_back({address, std::vector<std::uint8_t>(before.begin(), before.end()),
                         std::vector<std::uint8_t>(after.begin(), after.end())});
    push(std::move(step));
    m_mergeOpen = mergeKey != 0;
}

void EditHistory::push(Step step) {
    // A new step after an undo: the undone steps cannot come back, nor a clean state among them.
    while (m_steps.size() > m_position) {
        m_bytes -= m_steps.back().bytes();
        m_steps.pop_back();
    }
    // Clean at 3 and undone to 1: the new step makes the clean state unreachable.
    if (m_clean && *m_clean > m_position) m_clean.reset();
    m_bytes += step.bytes();
    m_steps.push_back(std::move(step));
    ++m_position;
    // Over the limit: the oldest steps go, always keeping the newest one.
    std::size_t drop = 0;
    // drop + 1 keeps the newest step even when it alone is over the limit.
    while (m_bytes > m_limit && drop + 1 < m_steps.size()) {
        m_bytes -= m_steps[drop].bytes();
        ++drop;
    }
    if (drop > 0) {
        m_steps.erase(m_steps.begin(), m_steps.begin() + static_cast<std::ptrdiff_t>(drop));
        m_position -= drop;
        if (m_clean) {
            // With two steps dropped, clean 1 is gone for good, while clean 2 becomes 0, the state
            // reached by undoing all that is left.
            if (*m_clean < drop)
                m_clean.reset();
            else
                *m_clean -= drop;
        }
    }
}

std::string EditHistory::undoLabel() const {
    return canUndo() ? m_steps[m_position - 1].label : std::string();
}

std::string EditHistory::redoLabel() const {
    return canRedo() ? m_steps[m_position].label : std::string();
}

std::optional<EditHistory::Span> EditHistory::apply(const Step& step, bool forward,
                                                    std::vector<std::uint8_t>& buffer) {
    // All runs are checked before any byte is written, so a refusal leaves the buffer untouched.
    for (const Run& r : step.runs) {
        if (r.address > buffer.size() || buffer.size() - r.address < r.after.size()) {
            // Not this buffer's history (it changed size behind it).
            clear();
            // clear() has destroyed the step that `step` refers to, so nothing may read it from
            // here on.
            return std::nullopt;
        }
    }
    Span span{step.runs.front().address, step.runs.front().address};
    for (const Run& r : step.runs) {
        const auto& bytes = forward ? r.after : r.before;
        std::copy(bytes.begin(), bytes.end(),
                  buffer.begin() + static_cast<std::ptrdiff_t>(r.address));
        span.first = std::min(span.first, r.address);
        span.last = std::max(span.last, r.address + bytes.size() - 1);
    }
    // After an undo and a redo the position is at the end again; without this the next keystroke
    // could join the redone step.
    m_mergeOpen = false;
    return span;
}

std::optional<EditHistory::Span> EditHistory::undo(std::vector<std::uint8_t>& buffer) {
    if (!canUndo()) return std::nullopt;
    const auto span = apply(m_steps[m_position - 1], false, buffer);
    // After a failed apply the position is already 0 and must stay there.
    if (span) --m_position;
    return span;
}

std::optional<EditHistory::Span> EditHistory::redo(std::vector<std::uint8_t>& buffer) {
    if (!canRedo()) return std::nullopt;
    const auto span = apply(m_steps[m_position], true, buffer);
    if (span) ++m_position;
    return span;
}

void EditHistory::clear() {
    m_steps.clear();
    m_position = 0;
    m_bytes = 0;
    m_clean = 0;
    m_mergeOpen = false;
}

void EditHistory::markClean() {
    m_clean = m_position;
    // The next keystroke starts a new step, so undo can come back to the marked state.
    m_mergeOpen = false;
}

}  // namespace zanto
