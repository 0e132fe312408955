#include "transfer/BlockTransfer.h"

#include <algorithm>
#include <cassert>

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

void TransferSession::progress(std::int32_t a) {
    const int p = ProgressPercent(a, m_last);
    if (p != m_shownPercent) {
        m_shownPercent = p;
        m_host.setPanel(3, std::to_string(p) + "%");
    }
    if (m_done < m_total) ++m_done;
    m_host.progress(m_done, m_total);
}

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

BlockTransfer::Range BlockTransfer::begin(bool write) {
    m_cancelled = false;
    m_reachedChip = false;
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
    Read_Version(m_link, m_settings, m_state.DataBuf.size());
    if (m_link.ErrFlag == 1) return {false, -1, true};
    m_link.LostReplies = 0;
    selectIf(BlockAccess::SelectStep::AfterCheck);
    m_reachedChip = true;
    m_chip.powerOn();
    if (write) m_chip.enableWrites();
    selectIf(BlockAccess::SelectStep::AfterWriteEnable);
    return {true, range.last, true};
}

BlockTransfer::Range BlockTransfer::beginReadBack(const char* failedText) {
    const Range r = begin(false);
    if (!r.ok && r.checked) m_host.setPanel(1, m_lead + failedText);
    return r;
}

bool BlockTransfer::end(TransferSession& s, bool write) {
    m_chip.powerOff();
    m_cancelled = s.cancelled();
    if (m_cancelled) {
        m_link.ErrFlag = 1;
        m_host.setPanel(1, CancelledText(s.lastDone(), write));
        return false;
    }
    if (m_link.ErrFlag == 1) return false;
    m_opStart = m_link.clock().now() - m_opStart;
    return true;
}

void BlockTransfer::writeUnits(TransferSession& s, std::int32_t first, std::int32_t last) {
    const std::int32_t unit = m_chip.writeUnit();
    assert(unit >= 1);
    for (std::int32_t a = first; a <= last;) {
        // A unit never crosses a multiple of its size, nor the end of the range.
        const std::int32_t count = std::min(unit - a % unit, last - a + 1);
        m_chip.writeUnitAt(a, count, s);
        a += count;
        if (m_link.ErrFlag == 1) break;
        // Only between units: a unit once started is always finished on the bus.
        if (a <= last && s.stopRequested()) break;
    }
}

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
    const Range r = begin(true);
    if (!r.ok) return;
    TransferSession s(m_host, m_link, r.last, std::int64_t{r.last} + 1);
    s.setSource(&m_state.DataBuf);
    writeUnits(s, 0, r.last);
    if (!end(s, true)) return;
    m_writeDone = ElapsedText(texts::kWriteDone, m_opStart);
    m_host.setPanel(1, m_writeDone);
}

}  // namespace zanto

namespace zanto {

namespace {

using Spans = std::vector<std::pair<std::int32_t, std::int32_t>>;  // (first, last)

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
    if (!m_cancelled) m_host.setPanel(1, m_lead + texts::kVerifyReadFailed);
    return false;
}

void BlockTransfer::verify(int retries, const std::string& lead) {
    // The buffer as it was when the verify began; the window may change DataBuf meanwhile.
    const std::vector<std::uint8_t> wanted = m_state.DataBuf;
    m_lead = lead;
    verifyAgainst(wanted, retries);
    m_lead.clear();
}

void BlockTransfer::verifyAgainst(const std::vector<std::uint8_t>& wanted, int retries) {
    m_rewrites = 0;
    m_state.clearVerify();
    const Range r = beginReadBack(texts::kVerifyReadFailed);
    if (!r.ok) return;
    std::vector<std::uint8_t> chip(std::max(wanted.size(), std::size_t(r.last) + 1), 0xFF);
    const Spans whole{{0, r.last}};
    if (!readSpans(whole, r.last, chip)) return;
    std::vector<DeviceState::VerifyMismatch> found;
    collectMismatches(wanted, chip, whole, found);
    m_state.VerifyMismatches = std::move(found);
    for (int i = 0; i < retries && !m_state.VerifyMismatches.empty(); ++i) {
        // A rewrite that fails still leaves the differences found so far to report.
        if (!rewrite(wanted)) break;
    }
    if (m_cancelled) return;
    const auto& list = m_state.VerifyMismatches;
    std::string text =
        list.empty() ? texts::kVerifyOk : VerifyErrorText(list.size(), list.front().address);
    if (m_rewrites > 0) text += RewritesText(m_rewrites, m_chip.writeUnit() > 1);
    if (!list.empty()) m_link.ErrFlag = 1;
    m_host.setPanel(1, m_lead + text);
}

bool BlockTransfer::rewrite(const std::vector<std::uint8_t>& wanted) {
    const std::int32_t unit = m_chip.writeUnit();
    Spans units;
    for (const auto& m : m_state.VerifyMismatches) {
        const std::int32_t first = m.address - m.address % unit;
        if (units.empty() || units.back().first != first) units.emplace_back(first, first);
    }
    const Range w = begin(true);
    if (!w.ok) return false;
    for (auto& u : units)
        u.second = std::min(u.first + unit - 1, w.last);
    {
        std::int64_t total = 0;
        for (const auto& [first, last] : units)
            total += std::int64_t{last} - first + 1;
        TransferSession s(m_host, m_link, w.last, total);
        s.setSource(&wanted);
        for (std::size_t i = 0; i < units.size(); ++i) {
            writeUnits(s, units[i].first, units[i].second);
            ++m_rewrites;
            if (m_link.ErrFlag == 1 || (i + 1 < units.size() && s.stopRequested())) break;
        }
        if (!end(s, true)) return false;
    }
    const Range r = beginReadBack(texts::kVerifyReadFailed);
    if (!r.ok) return false;
    std::vector<std::uint8_t> chip(std::max(wanted.size(), std::size_t(r.last) + 1), 0xFF);
    if (!readSpans(units, r.last, chip)) return false;
    std::vector<DeviceState::VerifyMismatch> still;
    collectMismatches(wanted, chip, units, still);
    m_state.VerifyMismatches = std::move(still);
    return true;
}

void BlockTransfer::erase() {
    m_state.clearVerify();
    const Range r = begin(true);
    if (!r.ok) return;
    const std::vector<std::uint8_t> blank(std::size_t(r.last) + 1, 0xFF);
    TransferSession s(m_host, m_link, r.last, std::int64_t{r.last} + 1);
    s.setSource(&blank);
    const bool wholeChip = std::int64_t{r.last} + 1 == std::int64_t{1} << m_state.MemSize;
    if (!(wholeChip && m_chip.eraseAll(s))) writeUnits(s, 0, r.last);
    if (!end(s, true)) return;
    m_host.setPanel(1, ElapsedText(texts::kEraseDone, m_opStart));
    verifyAgainst(blank, 2);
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
    m_link.ErrFlag = 1;
    m_host.setPanel(
        1, NotBlankText(static_cast<std::size_t>(std::count_if(chip.begin(), chip.end(), notBlank)),
                        static_cast<std::int32_t>(first - chip.begin())));
}

}  // namespace zanto
