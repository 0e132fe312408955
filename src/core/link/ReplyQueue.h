#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace zanto {

// Fast mode's bookkeeping: the commands sent ahead whose replies are still due, matched in
// order, and how far the board has surely got with the bytes sent. The link decides what to
// send and when; this only counts.
class ReplyQueue {
public:
    using ByteHandler = std::function<void(std::uint8_t)>;
    static constexpr double kByteSeconds = 10.0 / 9600.0;  // 8N1 at 9600 bit/s

    // What a reply's value must be to show it is the answer to its command.
    enum class Check {
        Any,    // any byte (a data byte, or the value-less reply to "9" and "0")
        Bit,    // 00 or 01 ("3")
        Known,  // a port read of pins the PC drives: (reply & mask) == expect
    };
    struct Pending {
        Check check = Check::Any;
        // A port read: the port ('a'..'c', else 0), the pins whose levels the PC knew when it
        // sent the read and those levels. Checked for Known only (a data read leaves them to
        // its bus layer); what a copy of the reply would show either way.
        char port = 0;
        std::uint8_t mask = 0;
        std::uint8_t expect = 0;
        ByteHandler onReply;            // runs once the reply is known to be in step
        std::uint64_t sentFrom = 0;     // bytes sent before the command
        std::uint64_t sentThrough = 0;  // bytes sent up to and including it
        std::uint64_t ticket = 0;       // 0 for the known-answer reads, which nobody waits for
        double sentAt = 0;  // when its last byte has left the PC, seconds on the link's clock
    };
    struct Matched {
        ByteHandler onReply;
        std::uint8_t value;
    };

    // A command of `n` bytes has been written at `now`.
    void noteWritten(std::size_t n, double now);
    // Queues the reply of the command just written (noteWritten first), whose last byte left
    // at `leftAt`; returns its ticket.
    std::uint64_t expect(Pending p, std::size_t n, double leftAt);
    // Bytes sent that the board has surely taken at `now`: up to the last matched reply, and of
    // the commands before the oldest reply still due, those the line has carried at its rate.
    std::uint64_t takenByBoard(double now) const;
    // The line-rate estimate cannot grow further: only the oldest reply can show more.
    bool onlyAReplyShowsMore(double now) const;
    // Everything due was matched or given up: the board has taken every byte sent.
    void allTaken() { answered = sent; }
    // Runs the handlers of the replies matched so far (they are shown to be in step).
    void deliver();
    // A link failure: nothing due is awaited any more and no matched reply becomes data.
    void dropAll();
    bool knownDueLast() const { return !pending.empty() && pending.back().check == Check::Known; }
    // A known answer is still due behind the reply of `ticket` (or behind nothing, when that
    // reply is already matched).
    bool knownDueAfter(std::uint64_t ticket) const;

    std::deque<Pending> pending;         // replies still due, oldest first
    std::deque<std::uint8_t> rx;         // reply bytes read but not yet matched
    std::vector<Matched> matched;        // matched, handlers not yet run
    std::uint64_t tickets = 0;           // tickets handed out (the last one's number)
    std::uint64_t matchedThrough = 0;    // ticket of the last matched reply
    std::uint64_t deliveredThrough = 0;  // ticket up to which handlers have run
    std::uint64_t sent = 0;              // bytes written since the link was made
    std::uint64_t answered = 0;          // bytes whose commands the board has surely taken
    int repliesSinceKnown = 0;           // replies queued since the last known-answer read
    char lastPort = 0;                   // the port of the last reply queued (0: not a port read)
    std::uint8_t lastMask = 0;           // and its known pins
    std::uint8_t lastExpect = 0;
    double wireEnd = 0;  // when the PC's last byte has left, line seconds
};

}  // namespace zanto
