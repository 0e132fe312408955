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
#include "link/ReplyQueue.h"
#include "link/SerialPort.h"

namespace zanto {

class SettingsStore;

// The link's own failure texts (status panel 1; English through the core-text translation).
inline constexpr const char* kStrayReplyText = "通信が乱れました: 余分な応答を受信しました";
inline constexpr const char* kOutOfStepText =
    "通信が乱れました: 高速通信の応答が合いません (オプション → 高速通信 を切ってください)";

// The programmer board's command set as the PC sends it, the reply wait with its 1-second
// time-out, and the sticky error flag every link and bus failure is reported through.
//
// Two modes behind the same calls. Strict (the default): one command in flight, stale input
// discarded before each. Fast: the deferred calls (those taking a handler) and the commands
// without a reply are sent ahead while the bytes the board has not surely taken stay within a
// window; replies are matched to their commands in order, one byte each, and checked by what
// every board gives: the count, the bit value of "3", on a paced line the time (no reply sooner
// than its command could have been answered), and known answers (a port read of pins the PC
// drives, put in every few replies, at each drain and whenever the window must learn how far
// the board has got). Handlers run once their replies are shown to be
// in step (a known answer matched, or a drain that found exactly one byte per command); a reply
// that does not fit ends the window as a link failure (ErrFlag 1) and the handlers not yet run
// never run, so a byte that belonged to another command never becomes data. Handlers must not
// call the link.
//
// In both modes a byte no command asked for is never ignored: one found before a command while
// the line should be quiet (after a reply was taken, after the identification), a reply of more
// than one byte, or one arriving after the last reply (settle()) fails the transfer
// (StrayBytes, ErrFlag 1, kStrayReplyText).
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
    // The end of a transfer: drain(), then the line must stay quiet for a few byte times past
    // the last reply's round trip; a byte then is a stray byte. Shows the failure's text when
    // the link itself failed the transfer.
    void settle();
    // The connection check left the line quiet after the identification reply: from here on a
    // byte before a command is a stray byte, and the stray count starts again.
    // `paced`: the identification reply took the line time of its bytes, so a reply sooner
    // than its command's line time cannot be its own. `firstReplySeconds`: from when the
    // identification command had left to its first reply byte (-1 not measured).
    void lineSettled(bool paced = false, double firstReplySeconds = -1);
    // After a failed window the link works strictly (and runs no handler) until this, which the
    // connection check calls at the start of every operation.
    void resetWindow();
    // Commands are being sent ahead now: fast mode, and no failed window since the last check.
    bool sendingAhead() const { return windowOpen(); }
    // The last command sent ahead with a reply; waitFor(ticket) returns once its handler has run
    // (or the window failed), matching only as many replies as that takes.
    std::uint64_t lastTicket() const { return m_q.tickets; }
    void waitFor(std::uint64_t ticket);
    // Fast mode: a known answer right behind the last reply sent ahead, so that waitFor() on it
    // returns once the board has got there, not after everything sent since.
    void proveLastReply();
    std::size_t outstandingReplies() const { return m_q.pending.size(); }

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

    std::vector<std::uint8_t> TxBuf;     // the last command as written
    std::vector<std::uint8_t> RxBuf{0};  // the last reply (one byte of 0 before one is read)
    double WaitStart = 0;                // when the last reply wait began, seconds
    int ErrFlag = 0;                     // 1: a link or bus failure since BusyBegin / the check
    // Reply waits that ended with nothing (the board silent). The transfers clear it after the
    // connection check and stop waiting on a link that has gone quiet.
    int LostReplies = 0;
    // Bytes the line has carried both ways since the link was made: what a transfer's time left
    // is measured in.
    std::uint64_t lineBytes() const { return m_q.sent + m_received; }
    // Bytes that answered no command, seen since the last connection check.
    int StrayBytes = 0;
    float FwVersion = 0;
    std::string FwIdent;

    std::uint8_t PortAOut = 0, PortBOut = 0, PortCOut = 0;
    std::uint8_t PortADir = 0, PortBDir = 0, PortCDir = 0;
    std::uint8_t PortAIn = 0, PortBIn = 0, PortCIn = 0;

private:
    using Check = ReplyQueue::Check;
    static constexpr double kByteSeconds = ReplyQueue::kByteSeconds;
    using Pending = ReplyQueue::Pending;
    // Why the link itself failed a transfer, for the text settle() shows.
    enum class Failure { None, Stray, OutOfStep };

    // Discards stale input (a byte there while the line should be quiet is a stray byte), then
    // writes `bytes` as one write.
    void sendStrict(std::vector<std::uint8_t> bytes);
    // A command without a reply: strict, or sent ahead in fast mode.
    void sendCommand(std::vector<std::uint8_t> bytes);
    // Fast mode, before a command whose reply is waited for at once: every reply matched, and
    // the board no further behind than the window.
    void beginStrictExchange(std::size_t n);
    // Fast mode: matches replies (or lets the line carry the bytes out) until `n` more bytes
    // keep those the board has not surely taken within the window; false on a link failure.
    bool makeRoom(std::uint64_t n);
    bool fits(std::uint64_t n) const;
    // Fast mode: writes a command without discarding what its predecessors' replies may be,
    // once the window has room; `reply` (if given) joins the queue of replies to match.
    void sendAhead(std::vector<std::uint8_t> bytes, const Pending* reply);
    void writeAhead(std::vector<std::uint8_t> bytes, const Pending* reply);
    // Writes TxBuf, asked for at `before`, and notes when its bytes have left at the soonest.
    void noteLeaving(double before);
    // Fast mode: after a long run of writes back to back, waits for the transmitter to empty.
    void restartLeavingChain();
    // Fast mode: waits `seconds` (1 ms at least), less when a reply byte comes while one is due;
    // then lets window events run.
    void waitAhead(double seconds);
    // Fast mode: a port read whose answer the PC knows, sent ahead.
    void sendKnownRead();
    // The pins of a port whose levels the PC knows now: port C bit 7 is held high; output pins
    // read back as written once this session has set the port's latch and direction (the pins
    // a bus-step command moves inside the board, and SDA, excepted).
    Pending knownOf(char port) const;
    // The known answer to send: one that a copy of the port read before it cannot pass, if any.
    Pending knownRead() const;
    // `k` differs from the last reply queued on a pin the PC knows in both.
    bool tellsFromLast(const Pending& k) const;
    bool windowOpen() const { return m_fast && !m_broken; }
    // A fast window failed: the commands sent ahead of it go out still, so the bus sequence on
    // the board stays whole, but nobody waits for their replies, which are no one's.
    bool afterFailedWindow() const { return m_fast && m_broken; }
    // Matches the oldest outstanding reply; false on a link failure.
    bool matchOne();
    void linkFailure(Failure why);
    // A byte that answered no command: the transfer fails.
    void strayByte();
    bool watchingStrays() const { return m_watching && ErrFlag == 0 && !m_broken; }
    void noteRoundTrip(double seconds);
    // Fast mode: replies between known answers at most.
    int knownEvery() const;
    // Every reply is matched: nothing more may be waiting, and the handlers may run.
    void windowEmptied();
    void setPortIn(char port, std::uint8_t v);
    void portWrite(char action, char port, std::uint8_t v);
    // The reply wait: true when at least one byte is waiting at its end.
    bool waitReply();
    // Everything waiting goes into RxBuf; the first byte, or 0 with ErrFlag set when none came
    // or more than one did.
    std::uint8_t takeReply();
    std::uint8_t portRead(char port);
    // A bus-step command answered by one byte; that byte, 0 on failure.
    std::uint8_t stepReply(std::vector<std::uint8_t> bytes);
    void noteShadow(char port, bool dir);

    SerialPort& m_port;
    Clock& m_clock;
    Host& m_host;

    bool m_fast = false;           // fast mode chosen (setFastMode)
    bool m_broken = false;         // a fast window failed; strict until resetWindow()
    int m_window = 32;             // bytes the board may hold that it has not surely taken
    ReplyQueue m_q;                // fast mode: replies due, matched, and bytes the board has taken
    std::uint64_t m_received = 0;  // reply bytes taken from the port since the link was made
    bool m_watching = false;       // in a transfer: any byte no command asked for is a stray byte
    bool m_paced = false;          // the line takes real line time (the identification showed it)
    double m_lastLeftAt = 0;  // no sooner than this the last command's last byte left the PC, s
    std::size_t m_chainBytes = 0;  // bytes written back to back up to that bound
    double m_tripMin = -1;      // shortest command-to-reply time this transfer, seconds (-1 none)
    double m_tripMax = 0;       // longest, seconds
    double m_exchangeMin = -1;  // shortest of those waited for one at a time (-1 none)
    Failure m_failure = Failure::None;  // the link's own reason for a failed transfer
    unsigned m_latchSet = 0;  // ports (bit 0 A, 1 B, 2 C) whose latch this session has written
    unsigned m_dirSet = 0;    // and whose direction
    std::uint8_t m_boardMovedB = 0;  // port B pins a Microwire step moved since the last write
    std::uint8_t m_boardMovedA = 0;  // port A pins an I2C step moved since the last write
    int m_knownWaited = 0;           // commands a due known answer has waited for other levels
};

// The connection check: reopen the port from the settings, identify the board ("MOXTEL"), set
// FwVersion and FwIdent. ErrFlag is 1 afterwards when it failed. With `chipBytes`, the size of
// the selected chip, the memo's access-size notice shows only when the chip is larger than the
// size the notice names (a chip that fits has nothing to be told); without it, always.
void Read_Version(Link& link, SettingsStore& settings,
                  std::optional<std::size_t> chipBytes = std::nullopt);

}  // namespace zanto
