#include "link/ReplyQueue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zanto {

void ReplyQueue::noteWritten(std::size_t n, double now) {
    sent += n;
    wireEnd = std::max(now, wireEnd) + static_cast<double>(n) * kByteSeconds;
}

std::uint64_t ReplyQueue::expect(Pending p, std::size_t n, double leftAt) {
    p.sentFrom = sent - n;
    p.sentThrough = sent;
    p.sentAt = leftAt;
    lastPort = p.port;
    lastMask = p.mask;
    lastExpect = p.expect;
    if (p.check != Check::Known) {
        p.ticket = ++tickets;
        ++repliesSinceKnown;
    }
    pending.push_back(std::move(p));
    return pending.back().ticket;
}

namespace {
// Bytes sent that have left the PC's transmitter at `now`, at the line's rate.
std::uint64_t leftPc(std::uint64_t sent, double wireEnd, double now) {
    const double left = std::max(0.0, wireEnd - now) / ReplyQueue::kByteSeconds;
    const auto notOut = static_cast<std::uint64_t>(std::ceil(left - 1e-9));
    return sent - std::min(sent, notOut);
}
}  // namespace

std::uint64_t ReplyQueue::takenByBoard(double now) const {
    // Before the oldest command still waiting for its reply there are only commands without a
    // reply (or answered ones), and the board takes those as fast as the line brings them: what
    // of them has left the PC's transmitter has arrived.
    std::uint64_t onLine = leftPc(sent, wireEnd, now);
    if (!pending.empty()) onLine = std::min(onLine, pending.front().sentFrom);
    return std::max(answered, onLine);
}

bool ReplyQueue::onlyAReplyShowsMore(double now) const {
    return !pending.empty() && leftPc(sent, wireEnd, now) >= pending.front().sentFrom;
}

bool ReplyQueue::knownDueAfter(std::uint64_t ticket) const {
    bool behind = matchedThrough >= ticket;
    for (const Pending& p : pending) {
        if (behind && p.check == Check::Known) return true;
        if (p.ticket == ticket) behind = true;
    }
    return false;
}

void ReplyQueue::deliver() {
    // Handlers may not call the link, so the list does not change under the loop.
    for (auto& m : matched)
        m.onReply(m.value);
    matched.clear();
    deliveredThrough = matchedThrough;
}

void ReplyQueue::dropAll() {
    matched.clear();
    pending.clear();
    rx.clear();
    answered = sent;
}

}  // namespace zanto
