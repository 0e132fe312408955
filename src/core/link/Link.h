#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Host.h"
#include "link/Clock.h"
#include "link/SerialPort.h"

namespace zanto {

class SettingsStore;

// The programmer board's command set as the PC sends it, the reply wait with its 1-second
// time-out, and the sticky error flag every link and bus failure is reported through.
//
// Two modes behind the same calls. Strict (the default): one command in flight, stale input
// discarded before each. Fast: the deferred calls (those taking a handler) and the commands
// without a reply are sent ahead while the bytes the board has not surely taken stay within a
// window (those up to the last matched reply; before the oldest reply still due, also those the
// line has carried at its rate, as the board takes them as they come); replies
// are matched to their commands in order, one byte each, and checked (echo, bit value, count,
// one time-out per reply). A call that returns a reply's value, and drain(), first match every
// reply still outstanding. Handlers run once their replies are known to be in step (an echo
// matched, or a drain found exactly one byte per command); a reply that does not fit ends the
// window as a link failure (ErrFlag 1) and the handlers not yet run never run, so a byte that
// belonged to another command never becomes data. Handlers must not call the link.
class Link {
public:
    using ByteHandler = std::function<void(std::uint8_t)>;
    using BitHandler = std::function<void(int)>;

    Link(SerialPort& port, Clock& clock, Host& host) : m_port(port), m_clock(clock), m_host(host) {}

    // Fast mode on or off (windowBytes at least the longest command, 4); switching drains first.
    void setFastMode(bool on, int windowBytes = 32);
    bool fastMode() const { return m_fast; }
    int windowBytes() const { return m_window; }
    // Matches every reply still outstanding (nothing to do in strict mode).
    void drain();
    // After a failed window the link works strictly (and runs no handler) until this, which the
    // connection check calls at the start of every operation.
    void resetWindow();
    // Commands are being sent ahead now: fast mode, and no failed window since the last check.
    bool sendingAhead() const { return windowOpen(); }
    // The last command sent ahead with a reply; waitFor(ticket) returns once its handler has run
    // (or the window failed), matching only as many replies as that takes.
    std::uint64_t lastTicket() const { return m_tickets; }
    void waitFor(std::uint64_t ticket);
    std::size_t outstandingReplies() const { return m_pending.size(); }

    SerialPort& port() { return m_port; }
    Clock& clock() { return m_clock; }
    Host& host() { return m_host; }

    // Port commands (every firmware version).
    void Write_PortA(std::uint8_t v);
    void Write_PortB(std::uint8_t v);
    void Write_PortC(std::uint8_t v);
    std::uint8_t Read_PortA();
    std::uint8_t Read_PortB();
    std::uint8_t Read_PortC();
    // Deferred port read ('a', 'b' or 'c'): the handler gets the pins (strict: at once, with what
    // Read_PortX returns). The shadow PortXIn follows when the reply is matched.
    void readPort(char port, ByteHandler onReply);
    void Dir_PortA(std::uint8_t v);
    void Dir_PortB(std::uint8_t v);
    void Dir_PortC(std::uint8_t v);

    // Bus-step commands (firmware 5.0 and above).
    void Send_Bit1();
    void Send_Bit0();
    int Get_Bit();
    void Send_Byte(std::uint8_t b);
    std::uint8_t Get_Byte();
    std::uint8_t Get_Byte93();
    void Send_Bits93(std::uint8_t n, std::uint8_t hi, std::uint8_t lo);
    // Deferred forms: strict mode runs the plain call and hands its value over at once.
    void Get_Bit(BitHandler onReply);
    void Get_Byte(ByteHandler onReply);
    void Get_Byte93(ByteHandler onReply);

    bool busCommands() const { return FwVersion >= 5.0f; }

    std::vector<std::uint8_t> TxBuf;
    std::vector<std::uint8_t> RxBuf{0};
    double WaitStart = 0;
    int ErrFlag = 0;
    // Reply waits that ended with nothing (the board silent). The transfers clear it after the
    // connection check and stop waiting on a link that has gone quiet.
    int LostReplies = 0;
    float FwVersion = 0;
    std::string FwIdent;

    std::uint8_t PortAOut = 0, PortBOut = 0, PortCOut = 0;
    std::uint8_t PortADir = 0, PortBDir = 0, PortCDir = 0;
    std::uint8_t PortAIn = 0, PortBIn = 0, PortCIn = 0;

private:
    enum class Check { Any, Echo, Bit };
    struct Pending {
        Check check;
        std::uint8_t expect;
        ByteHandler onReply;
        std::uint64_t sentThrough;   // bytes sent up to and including this command
        std::uint64_t sentFrom = 0;  // bytes sent before it
        std::uint64_t ticket = 0;
    };

    // Discards stale input, then writes `bytes` as one write.
    void sendStrict(std::vector<std::uint8_t> bytes);
    // A command without a reply: strict, or sent ahead in fast mode.
    void sendCommand(std::vector<std::uint8_t> bytes);
    // Fast mode, before a command whose reply is waited for at once: every reply matched, and
    // the board no further behind than the window.
    void beginStrictExchange(std::size_t n);
    // Fast mode: matches replies (or, with none on its way, lets the line carry the bytes out)
    // until `n` more bytes keep those the board has not surely taken within the window; false
    // on a link failure.
    bool makeRoom(std::uint64_t n);
    // Bytes sent that the board has surely taken: up to the last matched reply, or with no
    // reply outstanding, every byte that has left the PC at the line's rate.
    std::uint64_t takenByBoard();
    void noteWritten(std::size_t n);
    static constexpr double kByteSeconds = 10.0 / 9600.0;  // 8N1 at 9600 bit/s
    // Fast mode: writes a command without discarding what its predecessors' replies may be,
    // once the window has room; `reply` (if given) joins the queue of replies to match.
    void sendAhead(std::vector<std::uint8_t> bytes, const Pending* reply);
    // Strict, or fast with nothing outstanding: the plain command path.
    bool windowOpen() const { return m_fast && !m_broken; }
    // A fast window failed: the commands sent ahead of it go out still, so the bus sequence on
    // the board stays whole, but nobody waits for their replies, which are no one's.
    bool afterFailedWindow() const { return m_fast && m_broken; }
    bool inWindow() const { return windowOpen() && !m_pending.empty(); }
    // Matches the oldest outstanding reply; false on a link failure.
    bool matchOne();
    void linkFailure();
    void deliver();
    // Every reply is matched: nothing more may be waiting, and the handlers may run.
    void windowEmptied();
    void setPortIn(char port, std::uint8_t v);
    void portWrite(char action, char port, std::uint8_t v);
    // The reply wait: true when at least one byte is waiting at its end.
    bool waitReply();
    // Everything waiting goes into RxBuf; the first byte, or 0 with ErrFlag set when none came.
    std::uint8_t takeReply();
    std::uint8_t portRead(char port);
    // A bus-step command answered by one byte or more; the first byte, 0 on failure.
    std::uint8_t stepReply(std::vector<std::uint8_t> bytes);

    SerialPort& m_port;
    Clock& m_clock;
    Host& m_host;

    bool m_fast = false;
    bool m_broken = false;  // a fast window failed; strict until resetWindow()
    int m_window = 32;
    std::deque<Pending> m_pending;
    struct Matched {
        ByteHandler onReply;
        std::uint8_t value;
    };
    std::deque<std::uint8_t> m_rx;  // reply bytes read but not yet matched
    // Matched replies whose handlers wait until the replies are shown to be in step: by an
    // echo, or by a drain that found exactly as many bytes as commands.
    std::vector<Matched> m_matched;
    std::uint64_t m_tickets = 0;
    std::uint64_t m_matchedThrough = 0;
    std::uint64_t m_deliveredThrough = 0;
    std::uint64_t m_sent = 0;
    double m_wireEnd = 0;          // when the PC's last byte has left, at the line's rate
    std::uint64_t m_answered = 0;  // bytes sent whose commands the board has surely taken
};

// The connection check: reopen the port from the settings, identify the board ("MOXTEL"), set
// FwVersion and FwIdent. ErrFlag is 1 afterwards when it failed. With `chipBytes`, the size of
// the selected chip, the memo's access-size notice shows only when the chip is larger than the
// size the notice names (a chip that fits has nothing to be told); without it, always.
void Read_Version(Link& link, SettingsStore& settings,
                  std::optional<std::size_t> chipBytes = std::nullopt);

}  // namespace zanto
