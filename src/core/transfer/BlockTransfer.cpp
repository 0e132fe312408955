/*
 * Runs whole operations on a chip: read, write, verify with rewrites, erase and blank check. Each
 * one starts with begin(), which settles the range, checks the connection and powers the chip on;
 * a TransferSession then carries bytes between a buffer and the chip access, and end() powers off
 * and decides the outcome. Failure travels through the link's ErrFlag and the text in panel 1, so
 * the order in which steps set that text matters. A verify after a write relies on the state the
 * write left in the members.
 */
#include "transfer/BlockTransfer.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "app/Host.h"
#include "buffer/DeviceState.h"
#include "link/Link.h"
#include "transfer/TransferRules.h"

namespace zanto {

// ---------------------------------------------------------------- session

TransferSession::TransferSession(Host& host, Link& link, std::int32_t last, std::int64_t total)
    : m_host(host), m_link(link), m_last(last), m_total(total) {
    assert(last >= 0 && total > 0);
}

// Expects one call per byte. The percentage follows the address, while the host's progress follows
// the count, so the two can differ when only parts of the chip are transferred.
void TransferSession::progress(std::int32_t a) {
    if (m_quiet) return;
    const int p = ProgressPercent(a, m_last);
    if (p != m_shownPercent) {
        m_shownPercent = p;
        m_host.setPanel(3, std::to_string(p) + "%");
    }
    if (m_done < m_total) ++m_done;
    m_host.progress(m_done, m_total);
}

// A cancel is latched: once seen it holds for the rest of the session, and the host is not asked
// again.
bool TransferSession::stopRequested() {
    if (!m_cancelled && m_host.cancelRequested()) m_cancelled = true;
    return m_cancelled;
}

bool TransferSession::linkLost() const {
    return m_link.LostReplies > 0;
}

void TransferSession::bufferChanged() {
    m_host.setPanel(1, texts::kBufferChanged);
    m_link.ErrFlag = 1;
}

// Returns -1 when the address lies outside the source, as 0 to 255 are all valid bytes. By then
// ErrFlag is set, so a caller only has to stop.
int TransferSession::byteToWrite(std::int32_t a) {
    assert(m_source != nullptr);
    if (a < 0 || static_cast<std::size_t>(a) >= m_source->size()) {
        bufferChanged();
        return -1;
    }
    m_lastDone = a;
    return (*m_source)[static_cast<std::size_t>(a)];
}

bool TransferSession::store(std::int32_t a, std::uint8_t byte) {
    assert(m_destination != nullptr);
    // The window may have recreated the buffer meanwhile; never store outside it.
    if (a < 0 || static_cast<std::size_t>(a) >= m_destination->size()) {
        bufferChanged();
        return false;
    }
    (*m_destination)[static_cast<std::size_t>(a)] = byte;
    m_lastDone = a;
    return true;
}

// ---------------------------------------------------------------- transfers

void BlockAccess::checkConnection(Link& link, SettingsStore& settings) {
    Read_Version(link, settings);
}

// Resets the state of the previous operation and returns the range with two flags: whether the
// transfer may go on, and whether the connection check was reached. On success the chip is left
// powered, and the caller must finish with end() or a power off of its own.
BlockTransfer::Range BlockTransfer::begin(bool write) {
    m_cancelled = false;
    m_reachedChip = false;
    m_stopText.clear();
    m_opStart = m_link.clock().now();
    // Refused before anything reaches the port.
    const BlockRange range = ChooseBlockRange(m_state.MemSize, m_state.AccessSize);
    if (!range.valid) {
        m_host.setPanel(1, texts::kBadMemSize);
        m_link.ErrFlag = 1;
        return {};
    }
    if (write && m_chip.writeUnit() < 1) {
        m_host.setPanel(1, texts::kBadPageSize);
        m_link.ErrFlag = 1;
        return {};
    }
    // Runs the size list's own handler, which makes AccessSize equal to MemSize and saves it.
    const auto selectIf = [&](BlockAccess::SelectStep step) {
        if (range.selectsChipSize && m_chip.selectStep(write) == step)
            m_host.selectSizeIndex(range.exponent - kFirstSizeExponent);
    };
    selectIf(BlockAccess::SelectStep::BeforeCheck);
    m_chip.checkConnection(m_link, m_settings);
    if (m_link.ErrFlag == 1) return {false, -1, true};
    // Cleared after the connection check, so that the count covers only the transfer;
    // readBackFollowsWrite() uses it to tell a failed write from a silent board.
    m_link.LostReplies = 0;
    selectIf(BlockAccess::SelectStep::AfterCheck);
    // Until here a write has touched nothing on the chip, so readBackFollowsWrite() refuses to
    // verify it.
    m_reachedChip = true;
    m_chip.powerOn();
    if (write) m_chip.enableWrites();
    selectIf(BlockAccess::SelectStep::AfterWriteEnable);
    // An empty socket of such a family would read as a chip full of zeros.
    if (!write && m_checkChip && m_chip.checksBeforeRead() && !presentForTransfer(false))
        return {false, -1, true};
    return {true, range.last, true};
}

// On failure this powers the chip off and sets ErrFlag itself, so callers return without end(). A
// chip that was found while ErrFlag is set is reported through `seen` as Failed, not Present.
bool BlockTransfer::presentForTransfer(bool write, ChipPresence* seen) {
    const ChipPresence found = m_chip.presence();
    const bool present = found == ChipPresence::Present && m_link.ErrFlag == 0;
    if (seen != nullptr)
        *seen = present || found != ChipPresence::Present ? found : ChipPresence::Failed;
    if (present) return true;
    m_chip.powerOff();
    m_link.ErrFlag = 1;
    // The link failed: its own texts stand.
    if (found == ChipPresence::Present || found == ChipPresence::Failed) return false;
    std::string text = found == ChipPresence::NoChip ? NoChipText(m_chip.familyName())
                                                     : std::string(texts::kSmallerChip);
    if (write) text += texts::kNothingWritten;
    m_writeStop = found == ChipPresence::NoChip ? WriteStop::NoChip : WriteStop::Smaller;
    m_host.setPanel(1, text);
    return false;
}

PresenceResult BlockTransfer::checkPresence() {
    m_writeStop = WriteStop::None;
    // begin() looks no further than the connection check here.
    const bool check = std::exchange(m_checkChip, false);
    const Range r = begin(false);
    m_checkChip = check;
    if (!r.ok) return {ChipPresence::Failed, m_host.panelText(1)};
    ChipPresence found = ChipPresence::Failed;
    if (!presentForTransfer(false, &found)) return {found, m_host.panelText(1)};
    m_chip.powerOff();
    return {found, {}};
}

// A failure from the connection check onward gets the read-back's text; a size refused before it
// keeps its own more exact one.
BlockTransfer::Range BlockTransfer::beginReadBack(const char* failedText) {
    const Range r = begin(false);
    if (!r.ok && r.checked) m_host.setPanel(1, m_lead + failedText);
    return r;
}

// Powers off first on every path, then takes the first outcome that applies: a stop text, a
// cancel, an error, success. Only success returns true.
bool BlockTransfer::end(TransferSession& s, bool write) {
    m_chip.powerOff();
    // The power off's own checks report the failed transfer; the reason is the last word.
    if (!m_stopText.empty()) {
        m_host.setPanel(1, m_stopText);
        m_stopText.clear();
        return false;
    }
    m_cancelled = s.cancelled();
    if (m_cancelled) {
        m_link.ErrFlag = 1;
        m_host.setPanel(1, CancelledText(s.lastDone(), write));
        return false;
    }
    if (m_link.ErrFlag == 1) return false;
    // From here m_opStart holds the elapsed time instead of the start. ElapsedText() must
    // therefore be used only after end() succeeded and before the next begin().
    m_opStart = m_link.clock().now() - m_opStart;
    return true;
}

// The text is also kept in m_stopText, so that end() can show it again after the power off.
void BlockTransfer::noteProtected(std::int32_t address) {
    m_writeStop = WriteStop::Protected;
    m_refusedAt = address;
    m_link.ErrFlag = 1;
    m_stopText = ProtectedText(address);
    m_host.setPanel(1, m_stopText);
}

// Uses a session of its own, so the caller's progress and last address stay untouched. `into` is
// indexed by chip address and must reach `last`.
bool BlockTransfer::readQuiet(std::int32_t first, std::int32_t last,
                              std::vector<std::uint8_t>& into) {
    TransferSession q(m_host, m_link, last, std::int64_t{last} - first + 1);
    q.setQuiet(true);
    q.setDestination(&into);
    m_chip.readRange(first, last, q);
    return m_link.ErrFlag == 0;
}

// Returns false only when the unit was refused. True also covers failed reads and writes, so
// callers look at s.refused() and ErrFlag instead. With `before` given, the old bytes come from
// there and the chip is not read first.
bool BlockTransfer::writeCheckedUnit(TransferSession& s, std::int32_t first, std::int32_t count,
                                     const std::vector<std::uint8_t>* before) {
    const std::int32_t last = first + count - 1;
    std::vector<std::uint8_t> old(std::size_t(last) + 1, 0xFF);
    if (before != nullptr) {
        for (std::int32_t a = first; a <= last && std::size_t(a) < before->size(); ++a)
            old[std::size_t(a)] = (*before)[std::size_t(a)];
    } else if (!readQuiet(first, last, old)) {
        return true;  // the read failed: ErrFlag ends the write
    }
    m_chip.writeUnitAt(first, count, s);
    if (s.refused() || m_link.ErrFlag != 0) return !s.refused();
    // A write cycle seen running means the chip programmed the unit.
    if (m_chip.awaitWritten() || m_link.ErrFlag != 0) return true;
    // No write cycle was seen, so only the content can tell a refusal from a write that was
    // missed.
    std::vector<std::uint8_t> now(old.size(), 0xFF);
    if (!readQuiet(first, last, now)) return true;
    // Refused: every byte that was to change kept its old value. One stuck cell among bytes
    // that took is a failed write, not protection; so is a single byte when the unit has more.
    int toChange = 0;
    bool unchanged = true;
    for (std::int32_t a = first; a <= last; ++a) {
        const int want = s.byteToWrite(a);
        if (want < 0) return true;
        const auto i = std::size_t(a);
        // A byte that already had the wanted value says nothing about whether the write took.
        if (old[i] == want) continue;
        ++toChange;
        unchanged = unchanged && now[i] == old[i];
    }
    // Example for a first write with a unit of 16: if two bytes were to change and both read back
    // old, the unit was refused; if one took, it is a failed write. A unit of one byte is judged
    // by that byte alone, but in a rewrite, where `before` is given, never.
    const int needed = before != nullptr ? 2 : std::min(2, count);
    if (toChange < needed || !unchanged) return true;
    s.noteRefused();
    return false;
}

void BlockTransfer::writeUnits(TransferSession& s, std::int32_t first, std::int32_t last,
                               bool checkFirst) {
    const std::int32_t unit = m_chip.writeUnit();
    assert(unit >= 1);
    for (std::int32_t a = first; a <= last;) {
        // A unit never crosses a multiple of its size, nor the end of the range.
        const std::int32_t count = std::min(unit - a % unit, last - a + 1);
        if (checkFirst && a == first)
            writeCheckedUnit(s, a, count, nullptr);
        else
            m_chip.writeUnitAt(a, count, s);
        if (s.refused()) {
            // Called before `a` moves on, so the text names the start of the refused unit.
            noteProtected(a);
            break;
        }
        a += count;
        if (m_link.ErrFlag == 1) break;
        // Only between units: a unit once started is always finished on the bus.
        if (a <= last && s.stopRequested()) break;
    }
}

// Bytes go straight into DataBuf, so those stored before a failure or cancel stay there.
void BlockTransfer::read() {
    const Range r = begin(false);
    if (!r.ok) return;
    TransferSession s(m_host, m_link, r.last, std::int64_t{r.last} + 1);
    s.setDestination(&m_state.DataBuf);
    m_chip.readRange(0, r.last, s);
    if (!end(s, false)) return;
    m_host.setPanel(1, ElapsedText(texts::kReadDone, m_opStart));
}

void BlockTransfer::write() {
    m_writeDone.clear();
    m_writeStop = WriteStop::None;
    m_rewriteRefused = false;
    // Taken and cleared before anything can fail, so the announcement holds for this write alone.
    const bool verifyFollows = std::exchange(m_verifyFollows, false);
    const Range r = begin(true);
    if (!r.ok) return;
    if (m_checkChip && !presentForTransfer(true)) return;
    const std::int64_t bytes = std::int64_t{r.last} + 1;
    if (verifyFollows) m_host.transferPlan(bytes, bytes, m_chip.readLineBytesPerByte());
    TransferSession s(m_host, m_link, r.last, bytes);
    s.setSource(&m_state.DataBuf);
    // The first unit read back: a chip that takes it without writing is write-protected.
    writeUnits(s, 0, r.last, m_readBackFirst);
    if (!end(s, true)) return;
    m_writeDone = ElapsedText(texts::kWriteDone, m_opStart);
    m_host.setPanel(1, m_writeDone);
}

}  // namespace zanto

namespace zanto {

namespace {

using Spans = std::vector<std::pair<std::int32_t, std::int32_t>>;  // (first, last)

// Addresses past the end of `wanted` are expected to be 0xFF. `chip` is indexed without a check
// and must cover every span. Ascending spans give ascending mismatches, which rewrite() relies on.
void collectMismatches(const std::vector<std::uint8_t>& wanted,
                       const std::vector<std::uint8_t>& chip, const Spans& spans,
                       std::vector<DeviceState::VerifyMismatch>& out) {
    for (const auto& [first, last] : spans) {
        for (std::int32_t a = first; a <= last; ++a) {
            const auto i = static_cast<std::size_t>(a);
            const std::uint8_t want = i < wanted.size() ? wanted[i] : 0xFF;
            if (chip[i] != want) out.push_back({a, want, chip[i]});
        }
    }
}

}  // namespace

// Needs a successful begin() and calls end() itself on every path. The total counts only the
// spans: 0 to 15 and 32 to 47 make 32 bytes.
bool BlockTransfer::readSpans(const Spans& spans, std::int32_t last,
                              std::vector<std::uint8_t>& chip) {
    std::int64_t total = 0;
    for (const auto& [first, end] : spans)
        total += std::int64_t{end} - first + 1;
    TransferSession s(m_host, m_link, last, total);
    s.setDestination(&chip);
    for (const auto& [first, end] : spans) {
        m_chip.readRange(first, end, s);
        if (m_link.ErrFlag == 1 || s.cancelled()) break;
    }
    if (end(s, false)) return true;
    // A cancel keeps the text that end() has just set.
    if (!m_cancelled) m_host.setPanel(1, m_lead + texts::kVerifyReadFailed);
    return false;
}

void BlockTransfer::verify(int retries, const std::string& lead) {
    // The buffer as it was when the verify began; the window may change DataBuf meanwhile.
    const std::vector<std::uint8_t> wanted = m_state.DataBuf;
    m_lead = lead;
    verifyAgainst(wanted, retries, texts::kVerifyOk);
    m_lead.clear();
}

// A write that failed is still verified as long as the board answered, since the read-back shows
// what reached the chip. After a cancel, a refusal or lost replies with an error it is not.
bool BlockTransfer::readBackFollowsWrite() const {
    const bool boardAnswers = m_link.ErrFlag == 0 || m_link.LostReplies == 0;
    return m_reachedChip && !m_cancelled && boardAnswers && m_writeStop == WriteStop::None;
}

// An error with no mismatch listed means that the verify has no finding of its own, so the write's
// text is the more useful one.
bool BlockTransfer::writeTextSaysMore(bool writeFailed) const {
    return writeFailed && !m_cancelled && m_link.ErrFlag != 0 && m_state.VerifyMismatches.empty();
}

void BlockTransfer::verifyWrite() {
    if (!readBackFollowsWrite()) return;
    const bool writeFailed = m_link.ErrFlag != 0;
    // Fetched now because the verify overwrites panel 1.
    const std::string writeText = m_host.panelText(1);
    // The write's result is told with the verify's, at the end.
    if (!writeFailed) m_host.setPanel(1, texts::kVerifying);
    verify(kRewrites, writeFailed ? std::string() : m_writeDone + " ");
    if (writeTextSaysMore(writeFailed)) m_host.setPanel(1, writeText);
}

void BlockTransfer::verifyAgainst(const std::vector<std::uint8_t>& wanted, int retries,
                                  const std::string& okText) {
    m_rewrites = 0;
    m_rewriteRefused = false;
    m_refusedAt = -1;
    m_state.clearVerify();
    const Range r = beginReadBack(texts::kVerifyReadFailed);
    if (!r.ok) return;
    // Sized to the larger of the two, so that every address of the range has a slot even when the
    // buffer is shorter.
    std::vector<std::uint8_t> chip(std::max(wanted.size(), std::size_t(r.last) + 1), 0xFF);
    const Spans whole{{0, r.last}};
    if (!readSpans(whole, r.last, chip)) return;
    std::vector<DeviceState::VerifyMismatch> found;
    collectMismatches(wanted, chip, whole, found);
    m_state.VerifyMismatches = std::move(found);
    // The chip's content as last read. rewrite() compares against it to detect a refusal and
    // updates it after each round.
    std::vector<std::uint8_t> known = chip;
    for (int i = 0; i < retries && !m_state.VerifyMismatches.empty(); ++i) {
        // A rewrite that fails still leaves the differences found so far to report.
        if (!rewrite(wanted, known) || m_rewriteRefused) break;
    }
    // The cancel text set by end() stands, without a verify result.
    if (m_cancelled) return;
    const auto& list = m_state.VerifyMismatches;
    std::string text = list.empty() ? okText : VerifyErrorText(list.size(), list.front().address);
    if (m_rewrites > 0 || m_rewriteRefused)
        text +=
            RewritesText(m_rewrites, m_chip.writeUnit() > 1, m_rewriteRefused ? m_refusedAt : -1);
    if (!list.empty()) m_link.ErrFlag = 1;
    m_host.setPanel(1, m_lead + text);
}

// One round: writes the units that hold mismatches, reads just these back and replaces the list.
// Returns false when a step failed or was cancelled, with the old list intact. A refused unit
// returns true, but sets m_rewriteRefused, which ends the caller's loop.
bool BlockTransfer::rewrite(const std::vector<std::uint8_t>& wanted,
                            std::vector<std::uint8_t>& known) {
    const std::int32_t unit = m_chip.writeUnit();
    Spans units;
    for (const auto& m : m_state.VerifyMismatches) {
        // With a unit of 16, address 37 belongs to the unit starting at 32. Comparing with the
        // last entry is enough to drop duplicates, because the mismatches are in ascending order.
        const std::int32_t first = m.address - m.address % unit;
        if (units.empty() || units.back().first != first) units.emplace_back(first, first);
    }
    const Range w = begin(true);
    if (!w.ok) return false;
    // The ends can be set only now, as begin() supplies the last address; the final unit may be
    // cut short by it.
    for (auto& u : units)
        u.second = std::min(u.first + unit - 1, w.last);
    {
        std::int64_t total = 0;
        for (const auto& [first, last] : units)
            total += std::int64_t{last} - first + 1;
        TransferSession s(m_host, m_link, w.last, total);
        s.setSource(&wanted);
        for (std::size_t i = 0; i < units.size(); ++i) {
            // The rewrites stop at the first unit the chip refuses; with the chip checks on,
            // each is read back at once to find one taken without being written.
            const auto [first, last] = units[i];
            const std::int32_t count = last - first + 1;
            if (m_readBackFirst)
                writeCheckedUnit(s, first, count, &known);
            else
                m_chip.writeUnitAt(first, count, s);
            if (s.refused()) {
                m_rewriteRefused = true;
                m_refusedAt = first;
                break;
            }
            // Counts units, not bytes, and adds up over all rounds of one verify.
            ++m_rewrites;
            if (m_link.ErrFlag == 1 || (i + 1 < units.size() && s.stopRequested())) break;
        }
        // end() is skipped here, so the power off and ErrFlag are done by hand; verifyAgainst()
        // then words the refusal.
        if (m_rewriteRefused) {
            m_chip.powerOff();
            m_link.ErrFlag = 1;
            return true;  // the differences stay as the verify found them
        }
        if (!end(s, true)) return false;
    }
    const Range r = beginReadBack(texts::kVerifyReadFailed);
    if (!r.ok) return false;
    std::vector<std::uint8_t> chip(std::max(wanted.size(), std::size_t(r.last) + 1), 0xFF);
    if (!readSpans(units, r.last, chip)) return false;
    std::vector<DeviceState::VerifyMismatch> still;
    collectMismatches(wanted, chip, units, still);
    // Nothing is lost by replacing the list: every old mismatch lay in one of the units just read
    // again.
    m_state.VerifyMismatches = std::move(still);
    for (const auto& [first, last] : units)
        for (std::int32_t a = first; a <= last; ++a)
            known[std::size_t(a)] = chip[std::size_t(a)];
    return true;
}

void BlockTransfer::eraseAllChecked(TransferSession& s, std::int32_t last) {
    // The first bytes before and after: one instruction that did not take at all, without a
    // programming cycle, is write protection.
    const std::int32_t seen = std::min<std::int32_t>(1, last);
    std::vector<std::uint8_t> old(std::size_t(seen) + 1, 0xFF);
    // Without the read-back option nothing is read before the erase, and no verdict on protection
    // is given afterwards.
    const bool look = m_readBackFirst && readQuiet(0, seen, old);
    m_chip.eraseAll(s);
    if (!look || m_link.ErrFlag != 0 || m_chip.awaitWritten()) return;
    std::vector<std::uint8_t> now(old.size(), 0xFF);
    if (!readQuiet(0, seen, now)) return;
    bool toChange = false;
    bool unchanged = true;
    for (std::size_t i = 0; i < old.size(); ++i) {
        // A byte that was already 0xFF looks the same after an erase that worked and one that did
        // not. If both bytes were 0xFF, the question stays open and the verify decides.
        if (old[i] == 0xFF) continue;
        toChange = true;
        unchanged = unchanged && now[i] == old[i];
    }
    if (toChange && unchanged) noteProtected(0);
}

void BlockTransfer::erase() {
    m_state.clearVerify();
    m_writeStop = WriteStop::None;
    m_rewriteRefused = false;
    const Range r = begin(true);
    if (!r.ok) return;
    if (m_checkChip && !presentForTransfer(true)) return;
    const std::vector<std::uint8_t> blank(std::size_t(r.last) + 1, 0xFF);
    TransferSession s(m_host, m_link, r.last, std::int64_t{r.last} + 1);
    s.setSource(&blank);
    // MemSize is an exponent: with 8, a last address of 255 covers the whole chip. A smaller range
    // is written with 0xFF unit by unit instead, which leaves the bytes beyond it alone.
    const bool wholeChip = std::int64_t{r.last} + 1 == std::int64_t{1} << m_state.MemSize;
    if (wholeChip && m_chip.erasesAll())
        eraseAllChecked(s, r.last);
    else
        writeUnits(s, 0, r.last, m_readBackFirst);
    if (!end(s, true)) return;
    // Built before the verify, whose begin() restarts m_opStart; as the lead it stays in front of
    // the verify's texts.
    m_lead = ElapsedText(texts::kEraseDone, m_opStart) + " ";
    m_host.setPanel(1, m_lead);
    verifyAgainst(blank, kRewrites, texts::kErasedBlank);
    // The verify's own text ends with the chip's state; the grid still shows the buffer.
    if (!m_cancelled) m_host.setPanel(1, m_host.panelText(1) + texts::kGridKeepsBuffer);
    m_lead.clear();
}

void BlockTransfer::blankCheck() {
    const Range r = beginReadBack(texts::kBlankReadFailed);
    if (!r.ok) return;
    std::vector<std::uint8_t> chip(std::size_t(r.last) + 1, 0xFF);
    TransferSession s(m_host, m_link, r.last, std::int64_t{r.last} + 1);
    s.setDestination(&chip);
    m_chip.readRange(0, r.last, s);
    if (!end(s, false)) {
        if (!m_cancelled) m_host.setPanel(1, texts::kBlankReadFailed);
        return;
    }
    const auto notBlank = [](std::uint8_t b) { return b != 0xFF; };
    const auto first = std::find_if(chip.begin(), chip.end(), notBlank);
    if (first == chip.end()) {
        m_host.setPanel(1, texts::kBlank);
        return;
    }
    // A chip that is not blank counts as a failed operation, although the read itself went well.
    m_link.ErrFlag = 1;
    // The range starts at 0, so the offset of the first byte found is also its chip address.
    m_host.setPanel(
        1, NotBlankText(static_cast<std::size_t>(std::count_if(chip.begin(), chip.end(), notBlank)),
                        static_cast<std::int32_t>(first - chip.begin())));
}

}  // namespace zanto
