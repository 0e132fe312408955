#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Chip.h"

namespace zanto::sim {

enum class PortId : int { A = 0, B = 1, C = 2 };

// What the board made of the bytes it received.
enum class CommandKind : int {
    PortWrite,   // "m" "w" port v
    PortRead,    // "m" "r" port
    PortDir,     // "m" "t" port v
    Identify,    // "?"
    Bit1,        // "1"
    Bit0,        // "2"
    GetBit,      // "3"
    SendByte,    // "9" b
    GetByte,     // "7"
    GetByte93,   // "8"
    SendBits93,  // "0" n hi lo
    Ignored,     // a bus-step command byte sent to a board whose firmware predates them
    Unknown,     // a byte that starts no command
    Count
};
inline constexpr std::size_t kCommandKinds = static_cast<std::size_t>(CommandKind::Count);
// Short names used in logs and statistics ("port_write", "get_byte", …).
std::string_view commandKindName(CommandKind k);

struct BoardStats {
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    std::array<std::uint64_t, kCommandKinds> commands{};

    std::uint64_t count(CommandKind k) const { return commands[static_cast<std::size_t>(k)]; }
};

// The byte a board answers "9" (Send_Byte) and "0" (Send_Bits93) with. The contract leaves its
// value open, so the PC must not lean on any one of them.
enum class SendReply {
    Letter,  // the command letter, "9" or "0"
    Echo,    // the byte sent ("9") or the low byte ("0")
    Zero,    // 00
    Random,  // any byte, from a fixed sequence
};
// "letter", "echo", "zero", "random"; false for anything else.
bool parseSendReply(std::string_view name, SendReply& out);
std::string_view sendReplyName(SendReply s);

// A reply byte that reaches the PC later than the rest (a relay's copy, a held tail).
struct LateByte {
    std::uint8_t byte;
    int afterMs;  // after the reply it belongs to was produced, in milliseconds
};

// Faults a test or a demo can put into the board.
struct Faults {
    bool silent = false;       // the board never answers (its transmit line is dead)
    bool holdSdaLow = false;   // the chip pulls SDA low whenever it is powered
    bool doubleReply = false;  // every one-byte reply comes with a second, different byte
    bool doPullUp = false;     // a released DO reads high while the chip is powered
    // Replies reach the PC only after this much waiting; the port carrying them applies it.
    int replyDelayMs = 0;
    SendReply sendReply = SendReply::Letter;
    // Faults of the line, counted in reply bytes since the last identification reply (0 is the
    // first): a copy of byte copyReply arrives copyAfterMs after it; byte loseReply never
    // arrives (-1: none).
    long copyReply = -1;
    int copyAfterMs = 1;
    long loseReply = -1;
    // Bytes sent after the 17 of the identification reply (a longer reply is legal), held back
    // by holdTailMs.
    std::string identTail;
    int holdTailMs = 0;
};

struct CommandEvent {
    double time = 0;  // virtual line seconds when the command was complete
    CommandKind kind = CommandKind::Unknown;
    std::array<std::uint8_t, 4> bytes{};
    std::size_t length = 0;
    int reply = -1;  // the one-byte reply, -1 when none was produced
};

// Receives the resolved pin levels after every change: bit (8 * port + n) is pin P<port><n>.
class PinObserver {
public:
    virtual ~PinObserver() = default;
    virtual void pinsChanged(double time, std::uint32_t pins, std::uint32_t previous) = 0;
};

// The programmer board: three 8-bit ports, its serial command set (both firmware generations),
// a socket with one chip, and a virtual clock driven by the bytes on the serial line.
class Board {
public:
    static constexpr double kByteTime = 10.0 / 9600.0;  // 8N1 at 9600 bit/s

    Board();
    explicit Board(std::string_view chipName);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // --- firmware and identification
    // Version as written in the identification reply, e.g. "5.00" or "4.10". Text that is not a
    // number is sent as it is (its value counts as 0).
    void setFirmware(std::string_view version);
    double firmwareVersion() const { return m_fwValue; }
    const std::string& firmwareText() const { return m_fwText; }
    bool busCommands() const { return m_fwValue >= 5.0; }
    // The six-character identification token (padded or cut to six).
    void setToken(std::string_view token);
    const std::string& token() const { return m_token; }
    // The identification reply as sent; replaceWith (if not empty) overrides it byte for byte.
    std::string identReply() const;
    void setIdentOverride(std::string replaceWith) { m_identOverride = std::move(replaceWith); }

    // --- socket
    // A name from chipNames() or "none"; false (and the socket unchanged) for unknown names.
    bool selectChip(std::string_view name);
    std::string chipName() const;
    Chip* chip() { return m_chip.get(); }
    const Chip* chip() const { return m_chip.get(); }
    // Memory of the chip in the socket. load() fills from address 0 and sets the rest to 0xFF.
    void load(const std::vector<std::uint8_t>& bytes);
    std::uint8_t peek(std::uint32_t address) const;
    void poke(std::uint32_t address, std::uint8_t value);
    std::vector<std::uint8_t> image() const;

    Faults& faults() { return m_faults; }
    const Faults& faults() const { return m_faults; }
    void setWriteProtect(bool on);
    void setProtect(Chip::Protect mode);
    void setWriteTimeScale(double factor);

    // --- serial line
    void feed(const std::uint8_t* data, std::size_t n);
    void feed(const std::vector<std::uint8_t>& bytes) { feed(bytes.data(), bytes.size()); }
    void feed(std::string_view bytes) {
        feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // Reply bytes produced so far and not yet taken.
    std::vector<std::uint8_t> takeOutput();
    // The same, appended to `into`; keeps the board's buffer (no allocation per reply).
    void takeOutputInto(std::vector<std::uint8_t>& into);
    std::size_t outputSize() const { return m_out.size(); }
    // Bytes the faults hold back (a copy, a held tail), in the order produced; the port that
    // carries the replies delivers each afterMs later.
    std::vector<LateByte> takeLate();
    bool hasLate() const { return !m_late.empty(); }
    // Reply bytes produced since the last identification reply (the faults count in these).
    long repliesSinceIdent() const { return m_replyIndex; }

    // --- virtual time
    double lineSeconds() const { return m_time; }
    // Idle time on the line (no bytes): lets write cycles run out.
    void advance(double seconds);
    // Off (default): every byte in either direction moves the clock by kByteTime, one direction
    // after the other. On: only advance() moves it, for a line that keeps full-duplex time itself.
    void setExternalClock(bool on) { m_externalClock = on; }

    // --- ports, directly (pin-level tests; no line time)
    void writeLatch(PortId p, std::uint8_t v);
    void writeDir(PortId p, std::uint8_t v);
    std::uint8_t readPins(PortId p);
    std::uint8_t latch(PortId p) const { return m_latch[idx(p)]; }
    std::uint8_t dir(PortId p) const { return m_dir[idx(p)]; }
    bool chipPowered() const { return m_powered; }
    const Lines& lines() const { return m_lines; }

    // --- statistics and observers
    const BoardStats& stats() const { return m_stats; }
    void resetStats() { m_stats = {}; }
    void setPinObserver(PinObserver* o);
    void setCommandObserver(std::function<void(const CommandEvent&)> f) {
        m_onCommand = std::move(f);
    }

private:
    static constexpr int idx(PortId p) { return static_cast<int>(p); }

    void consume(std::uint8_t b);
    void startCommand(std::uint8_t b);
    void execute();
    void finish(CommandKind kind, int reply);
    void reply(std::uint8_t v);
    std::uint8_t sendReplyFor(std::uint8_t letter, std::uint8_t sent);
    void replyText(const std::string& s);

    void setPort(int p, std::uint8_t latch, std::uint8_t dir);
    template <int P>
    void setPortOf(std::uint8_t latch, std::uint8_t dir);
    void powerChanged(bool powered);
    [[gnu::noinline]] void setLinesInOrder(int p, std::uint8_t latch, std::uint8_t dir,
                                           std::uint8_t lineBits);
    void refresh();
    Lines computeLines() const;
    std::uint8_t computeLineBits() const;
    std::uint8_t boardLineBits() const;
    void notePull();
    std::uint8_t pinsOf(int p) const;
    std::uint32_t pinWord() const;
    void notifyPins() {
        if (m_pinObserver) notifyPinsSlow();
    }
    void notifyPinsSlow();

    // Bus steps done inside the board, with the pin sequences of the PC's port-level routines.
    void i2cBit(bool one);
    bool i2cReadBit();
    void mwBit(bool one);
    bool mwReadBit();

    std::array<std::uint8_t, 3> m_latch{};
    std::array<std::uint8_t, 3> m_dir{0xFF, 0xFF, 0xFF};
    Lines m_lines;
    bool m_chipPull = false;  // the chip pulls SDA low
    bool m_powered = false;

    std::unique_ptr<Chip> m_chip;
    Chip::Protect m_protect = Chip::Protect::Off;
    double m_writeTimeScale = 1.0;

    std::string m_token = "MOXTEL";
    std::string m_fwText = "5.00";
    double m_fwValue = 5.0;
    std::string m_identOverride;
    Faults m_faults;

    std::array<std::uint8_t, 4> m_cmd{};
    std::size_t m_cmdLen = 0;
    std::size_t m_cmdNeed = 0;
    std::vector<std::uint8_t> m_out;
    std::vector<LateByte> m_late;
    long m_replyIndex = 0;                 // reply bytes since the last identification reply
    std::uint32_t m_random = 2463534242u;  // xorshift state of SendReply::Random

    double m_time = 0;
    bool m_externalClock = false;
    BoardStats m_stats;
    PinObserver* m_pinObserver = nullptr;
    std::uint32_t m_lastPins = 0;
    std::function<void(const CommandEvent&)> m_onCommand;
};

}  // namespace zanto::sim
