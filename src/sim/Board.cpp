/*
 * Simulates the programmer board: serial bytes enter through feed and act on three ports and the
 * chip in the socket, and replies collect in m_out, or in m_late when a fault holds them back.
 * consume and startCommand assemble a command in m_cmd, execute runs it, and finish counts and
 * reports it. Port writes and bus-step commands both end in setPortOf, which splits them into
 * single line edges; refresh shows each edge to the chip and picks up its pull on SDA. Line and
 * chip share one virtual clock, m_time.
 */
#include "sim/Board.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace zanto::sim {

namespace {

constexpr int kA = 0;
constexpr int kB = 1;
constexpr int kC = 2;

// Pins the socket is wired to (see Lines): A1 SCL, A2 SDA, B3 DI, B4 SK, B6 supply, C3 CS.
constexpr std::array<std::uint8_t, 3> kLineMask = {0x06, 0x58, 0x08};
// When one port write changes several of them, data lines settle before clock lines, and the
// supply last: SDA before SCL, DI before SK before the supply.
constexpr std::array<std::array<std::uint8_t, 3>, 3> kLineOrder = {{
    {0x04, 0x02, 0x00},
    {0x08, 0x10, 0x40},
    {0x08, 0x00, 0x00},
}};

// Masks within their own port's byte: kSda is A2 and kDo is B2, so their equal values do not
// clash.
constexpr std::uint8_t kScl = 0x02;
constexpr std::uint8_t kSda = 0x04;
constexpr std::uint8_t kDo = 0x04;
constexpr std::uint8_t kSupply = 0x40;

}  // namespace

namespace {

// Bits of the Lines byte, a different layout from the port masks above; boardLineBits converts
// from one to the other by shifting.
constexpr std::uint8_t kLineScl = Lines::kScl;
constexpr std::uint8_t kLineSda = Lines::kSda;
constexpr std::uint8_t kLineDi = Lines::kDi;
constexpr std::uint8_t kLineSk = Lines::kSk;
constexpr std::uint8_t kLineCs = Lines::kCs;

Lines toLines(std::uint8_t bits) {
    return Lines{bits};
}

}  // namespace

std::string_view commandKindName(CommandKind k) {
    // Indexed by the enum value, so the order must follow CommandKind. Count and values outside
    // the enum give "?".
    static constexpr std::string_view kNames[kCommandKinds] = {
        "port_write", "port_read", "port_dir",   "identify",    "bit1",    "bit0",    "get_bit",
        "send_byte",  "get_byte",  "get_byte93", "send_bits93", "ignored", "unknown",
    };
    const auto i = static_cast<std::size_t>(k);
    return i < kCommandKinds ? kNames[i] : "?";
}

Board::Board() = default;

Board::Board(std::string_view chipName) {
    selectChip(chipName);
}

Board::~Board() = default;

// ---------------------------------------------------------------- identification

void Board::setFirmware(std::string_view version) {
    const std::string text(version);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Only text that strtod consumed to its end is reformatted. The value is taken from a leading
    // number even when other text follows, and busCommands looks at that value alone.
    const bool numeric = !text.empty() && end && *end == '\0';
    m_fwValue = end != text.c_str() ? v : 0.0;
    if (numeric && v >= 0 && v < 9999.5) {
        char buf[32];
        // The version field has four characters, so decimals give way as the number grows: 5
        // becomes "5.00", 12.34 "12.3", and 120 "120" plus a blank from the resize. The limits
        // allow for rounding: 9.996 with two decimals would be the five characters "10.00", so it
        // is sent as "10.0".
        const char* fmt = v < 9.995 ? "%.2f" : (v < 99.95 ? "%.1f" : "%.0f");
        std::snprintf(buf, sizeof buf, fmt, v);
        m_fwText = buf;
    } else {
        m_fwText = text;
    }
    m_fwText.resize(4, ' ');
}

void Board::setToken(std::string_view token) {
    m_token = std::string(token);
    m_token.resize(6, ' ');
}

bool parseSendReply(std::string_view name, SendReply& out) {
    // sendReplyName holds the only spelling of each name; a new SendReply value must be added to
    // this list too, or it cannot be parsed. On failure out keeps its value.
    for (const SendReply s :
         {SendReply::Letter, SendReply::Echo, SendReply::Zero, SendReply::Random}) {
        if (name == sendReplyName(s)) {
            out = s;
            return true;
        }
    }
    return false;
}

std::string_view sendReplyName(SendReply s) {
    switch (s) {
        case SendReply::Letter:
            return "letter";
        case SendReply::Echo:
            return "echo";
        case SendReply::Zero:
            return "zero";
        case SendReply::Random:
            break;
    }
    return "random";
}

std::string Board::identReply() const {
    if (!m_identOverride.empty()) return m_identOverride;
    // Characters 7 to 11 are free text; the version takes 12 to 15; CR LF pads to 17.
    return m_token + " Ver " + m_fwText + "\r\n";
}

// ---------------------------------------------------------------- socket

bool Board::selectChip(std::string_view name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::unique_ptr<Chip> c;
    if (n != "none" && n != "") {
        c = makeChip(name);
        // An unknown name leaves before anything is touched, so the old chip stays in the socket
        // with its power and memory.
        if (!c) return false;
    }
    if (m_chip && m_powered) m_chip->powerDown();
    m_chip = std::move(c);
    if (m_chip) {
        // Protection and write timing are kept by the board and outlive a change of chip; they are
        // applied before powerUp so the chip starts with them.
        m_chip->setProtect(m_protect);
        m_chip->setWriteTimeScale(m_writeTimeScale);
        if (m_powered) m_chip->powerUp(toLines(boardLineBits()), m_time);
    }
    // m_chipPull still describes the previous chip here and must be renewed before refresh works
    // out the level of SDA from it.
    notePull();
    refresh();
    return true;
}

std::string Board::chipName() const {
    return m_chip ? m_chip->name() : "none";
}

void Board::load(const std::vector<std::uint8_t>& bytes) {
    if (!m_chip) return;
    auto& mem = m_chip->memory();
    // Bytes beyond the chip's size are dropped. The image goes straight into the memory, without
    // bus traffic or a write cycle.
    const std::size_t n = std::min(bytes.size(), mem.size());
    std::copy_n(bytes.begin(), n, mem.begin());
    std::fill(mem.begin() + static_cast<std::ptrdiff_t>(n), mem.end(), std::uint8_t{0xFF});
}

std::uint8_t Board::peek(std::uint32_t address) const {
    if (!m_chip || m_chip->size() == 0) return 0xFF;
    // Addresses wrap at the chip size: with 256 bytes, 0x105 reads 0x05.
    return m_chip->memory()[address % m_chip->size()];
}

void Board::poke(std::uint32_t address, std::uint8_t value) {
    if (!m_chip || m_chip->size() == 0) return;
    m_chip->memory()[address % m_chip->size()] = value;
}

std::vector<std::uint8_t> Board::image() const {
    return m_chip ? m_chip->memory() : std::vector<std::uint8_t>{};
}

void Board::setWriteProtect(bool on) {
    setProtect(on ? Chip::Protect::NackData : Chip::Protect::Off);
}

void Board::setProtect(Chip::Protect mode) {
    m_protect = mode;
    if (m_chip) m_chip->setProtect(mode);
}

void Board::setWriteTimeScale(double factor) {
    m_writeTimeScale = factor;
    if (m_chip) m_chip->setWriteTimeScale(factor);
}

void Board::advance(double seconds) {
    if (seconds > 0) m_time += seconds;
    if (m_chip && m_powered) {
        // The chip gets the new time first, so that a write cycle ending within this span is over
        // before its effect on SDA and DO is looked at.
        m_chip->tick(m_time);
        notePull();
        refresh();
    }
    notifyPins();
}

// ---------------------------------------------------------------- serial line

void Board::feed(const std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        ++m_stats.bytesIn;
        // A byte has arrived only after its ten bit times, so the clock moves before the command
        // it may complete acts on the chip.
        if (!m_externalClock) m_time += kByteTime;
        consume(data[i]);
    }
}

std::vector<std::uint8_t> Board::takeOutput() {
    std::vector<std::uint8_t> r;
    r.swap(m_out);
    return r;
}

void Board::takeOutputInto(std::vector<std::uint8_t>& into) {
    into.insert(into.end(), m_out.begin(), m_out.end());
    m_out.clear();
}

// Adds one byte to the command in progress and runs it once m_cmdNeed bytes are there. An "m"
// command is checked at its second and third byte; the value byte after them may be anything.
void Board::consume(std::uint8_t b) {
    if (m_cmdLen == 0) {
        startCommand(b);
        return;
    }
    m_cmd[m_cmdLen++] = b;
    if (m_cmd[0] == 'm') {
        bool valid = true;
        if (m_cmdLen == 2) {
            valid = b == 'w' || b == 'r' || b == 't';
            m_cmdNeed = b == 'r' ? 3 : 4;
        } else if (m_cmdLen == 3) {
            valid = b == 'a' || b == 'b' || b == 'c';
        }
        if (!valid) {
            // Not a port command after all: drop the "m" and read the rest afresh.
            const std::array<std::uint8_t, 4> rest = m_cmd;
            // Copy and length are taken first because the nested consume calls overwrite m_cmd and
            // m_cmdLen. With "mwm" the third byte is no port letter: "m" and "w" count as unknown
            // and the last "m" opens a new command, so a following "ra" completes a read of port
            // A.
            const std::size_t restLen = m_cmdLen;
            m_cmdLen = 0;
            finish(CommandKind::Unknown, -1);
            for (std::size_t i = 1; i < restLen; ++i)
                consume(rest[i]);
            return;
        }
    }
    if (m_cmdLen == m_cmdNeed) execute();
}

void Board::startCommand(std::uint8_t b) {
    m_cmd[0] = b;
    m_cmdLen = 1;
    switch (b) {
        case 'm':
            m_cmdNeed = 4;  // fixed once the second byte is known
            return;
        case '?':
            m_cmdNeed = 1;
            break;
        case '1':
        case '2':
        case '3':
        case '7':
        case '8':
        case '9':
        case '0':
            // Only the command byte is dropped. Its parameters are then parsed as commands of
            // their own: "9" followed by "?" makes such a board identify itself.
            if (!busCommands()) {
                // An older firmware does not know these bytes at all.
                m_cmdLen = 0;
                finish(CommandKind::Ignored, -1);
                return;
            }
            m_cmdNeed = b == '9' ? 2 : (b == '0' ? 4 : 1);
            break;
        default:
            m_cmdLen = 0;
            finish(CommandKind::Unknown, -1);
            return;
    }
    if (m_cmdLen == m_cmdNeed) execute();
}

void Board::execute() {
    const std::array<std::uint8_t, 4> c = m_cmd;
    // The parser is idle again before the command runs, so it can take a new command by the time
    // finish calls the observer. m_cmd itself stays filled, since finish reads it.
    m_cmdLen = 0;
    switch (c[0]) {
        case 'm': {
            const int p = c[2] - 'a';
            switch (c[1]) {
                case 'w':
                    setPort(p, c[3], m_dir[p]);
                    finish(CommandKind::PortWrite, -1);
                    return;
                case 't':
                    setPort(p, m_latch[p], c[3]);
                    finish(CommandKind::PortDir, -1);
                    return;
                default: {
                    const std::uint8_t v = readPins(static_cast<PortId>(p));
                    reply(v);
                    finish(CommandKind::PortRead, v);
                    return;
                }
            }
        }
        case '?':
            replyText(identReply());
            if (!m_faults.identTail.empty() && !m_faults.silent) {
                // The tail skips m_out, bytesOut and the clock; whoever collects m_late has to
                // apply the delay.
                for (const char t : m_faults.identTail)
                    m_late.push_back({static_cast<std::uint8_t>(t), m_faults.holdTailMs});
            }
            // replyText does not count its bytes, so the next one-byte reply gets index 0, the
            // base for copyReply and loseReply.
            m_replyIndex = 0;
            finish(CommandKind::Identify, -1);
            return;
        case '1':
        case '2':
            i2cBit(c[0] == '1');
            finish(c[0] == '1' ? CommandKind::Bit1 : CommandKind::Bit0, -1);
            return;
        case '3': {
            const std::uint8_t v = i2cReadBit() ? 1 : 0;
            reply(v);
            finish(CommandKind::GetBit, v);
            return;
        }
        case '9':
            // Most significant bit first, and just the eight data bits: the ninth clock, for the
            // acknowledge, needs a command of its own such as "3".
            for (int i = 7; i >= 0; --i)
                i2cBit((c[1] >> i) & 1);
            {
                const std::uint8_t r = sendReplyFor(c[0], c[1]);
                reply(r);
                finish(CommandKind::SendByte, r);
            }
            return;
        case '7': {
            std::uint8_t v = 0;
            for (int i = 0; i < 8; ++i)
                v = static_cast<std::uint8_t>((v << 1) | i2cReadBit());
            reply(v);
            finish(CommandKind::GetByte, v);
            return;
        }
        case '8': {
            std::uint8_t v = 0;
            for (int i = 0; i < 8; ++i)
                v = static_cast<std::uint8_t>((v << 1) | mwReadBit());
            reply(v);
            finish(CommandKind::GetByte93, v);
            return;
        }
        case '0': {
            // The low c[1] bits go out, highest first: count 10 with bytes 01 80 gives 0x0180 and
            // sends 0110000000. A count above 16 sends leading zeros, and the i < 16 test also
            // keeps the shift within the width of value. A count of 0 clocks nothing.
            const unsigned value = (static_cast<unsigned>(c[2]) << 8) | c[3];
            for (int i = c[1] - 1; i >= 0; --i)
                mwBit(i < 16 && ((value >> i) & 1));
            const std::uint8_t r = sendReplyFor(c[0], c[3]);
            reply(r);
            finish(CommandKind::SendBits93, r);
            return;
        }
        default:
            finish(CommandKind::Unknown, -1);
            return;
    }
}

void Board::finish(CommandKind kind, int replyByte) {
    ++m_stats.commands[static_cast<std::size_t>(kind)];
    if (m_onCommand) {
        CommandEvent e;
        e.time = m_time;
        e.kind = kind;
        e.bytes = m_cmd;
        // Bytes past this length in e.bytes may be left over from an earlier command, because
        // m_cmd is not cleared in between.
        e.length = (kind == CommandKind::Unknown || kind == CommandKind::Ignored)
                       ? 1
                       : (m_cmd[0] == 'm' ? (m_cmd[1] == 'r' ? 3 : 4)
                                          : (m_cmd[0] == '9' ? 2 : (m_cmd[0] == '0' ? 4 : 1)));
        e.reply = replyByte;
        m_onCommand(e);
    }
}

std::uint8_t Board::sendReplyFor(std::uint8_t letter, std::uint8_t sent) {
    switch (m_faults.sendReply) {
        case SendReply::Letter:
            return letter;
        case SendReply::Echo:
            return sent;
        case SendReply::Zero:
            return 0;
        case SendReply::Random:
            break;
    }
    // One xorshift step; the state starts nonzero and therefore never reaches zero. Each Board
    // starts from the same seed, so a run can be repeated.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return static_cast<std::uint8_t>(m_random >> 24);
}

std::vector<LateByte> Board::takeLate() {
    std::vector<LateByte> r;
    r.swap(m_late);
    return r;
}

void Board::reply(std::uint8_t v) {
    if (m_faults.silent) return;
    // The index advances for a lost reply too, so later replies keep their numbers. With loseReply
    // 2, the third one-byte reply after an identification vanishes, taking no line time and
    // leaving no late copy even if copyReply is also 2.
    const long index = m_replyIndex++;
    if (index == m_faults.loseReply) return;
    if (index == m_faults.copyReply) m_late.push_back({v, m_faults.copyAfterMs});
    m_out.push_back(v);
    ++m_stats.bytesOut;
    if (!m_externalClock) m_time += kByteTime;
    if (m_faults.doubleReply) {
        // The complement differs from v whatever v is, 0x41 giving 0xBE. It takes line time but no
        // index of its own.
        m_out.push_back(static_cast<std::uint8_t>(~v));
        ++m_stats.bytesOut;
        if (!m_externalClock) m_time += kByteTime;
    }
}

void Board::replyText(const std::string& s) {
    // Of the reply faults only silent applies here; losing, copying and doubling are left to
    // reply().
    if (m_faults.silent) return;
    m_out.insert(m_out.end(), s.begin(), s.end());
    m_stats.bytesOut += s.size();
    if (!m_externalClock) m_time += kByteTime * static_cast<double>(s.size());
}

// ---------------------------------------------------------------- pins

void Board::writeLatch(PortId p, std::uint8_t v) {
    setPort(idx(p), v, m_dir[idx(p)]);
}

void Board::writeDir(PortId p, std::uint8_t v) {
    setPort(idx(p), m_latch[idx(p)], v);
}

std::uint8_t Board::readPins(PortId p) {
    // Bytes on the line move m_time without telling the chip, so a busy chip is brought up to date
    // before the read; otherwise a PC polling for the end of a write would see stale pins.
    if (m_chip && m_powered && m_chip->busy()) {
        m_chip->tick(m_time);
        notePull();
        refresh();  // DO may have changed with time (busy to ready)
    }
    return pinsOf(idx(p));
}

template <int P>
inline void Board::setPortOf(std::uint8_t latch, std::uint8_t dir) {
    // A direction bit of 0 makes the pin an output, 1 an input. Writing the values already held
    // returns at once, with no edge for the chip.
    const std::uint8_t oldLatch = m_latch[P];
    const std::uint8_t oldDir = m_dir[P];
    if (latch == oldLatch && dir == oldDir) return;
    // What a pin puts on its line: port A's SCL and SDA are open drain (only a low counts), the
    // socket lines of ports B and C push-pull (only a high counts; an undriven line reads low).
    constexpr unsigned invert = P == kA ? 0xFFu : 0x00u;
    // Compares what each pin put on its line before and after. On port A, turning SDA from input
    // to an output with latch 1 leaves lineBits at 0, because neither state pulls the line low.
    const auto lineBits = static_cast<std::uint8_t>(
        ((~oldDir & (oldLatch ^ invert)) ^ (~dir & (latch ^ invert))) & kLineMask[P]);
    // True when at most one line changes, so order does not matter. On port B with all pins
    // outputs, latch 0x48 to 0x50 drops DI and raises SK: lineBits is 0x18, two bits, and the
    // change has to be split.
    if (!(lineBits & (lineBits - 1))) {
        m_latch[P] = latch;
        m_dir[P] = dir;
        if (lineBits) {
            refresh();
        } else {
            notifyPins();
        }
        return;
    }
    // Bits that change nothing on a line take their new values at once.
    m_latch[P] = static_cast<std::uint8_t>((latch & ~lineBits) | (oldLatch & lineBits));
    m_dir[P] = static_cast<std::uint8_t>((dir & ~lineBits) | (oldDir & lineBits));
    setLinesInOrder(P, latch, dir, lineBits);
}

void Board::setPort(int p, std::uint8_t latch, std::uint8_t dir) {
    switch (p) {
        case kA:
            return setPortOf<kA>(latch, dir);
        case kB:
            return setPortOf<kB>(latch, dir);
        default:
            return setPortOf<kC>(latch, dir);
    }
}

void Board::setLinesInOrder(int p, std::uint8_t latch, std::uint8_t dir, std::uint8_t lineBits) {
    // Several lines change: the chip sees one edge at a time.
    for (const std::uint8_t m : kLineOrder[p]) {
        // Zero entries in the order table match nothing and are skipped. Latch and direction of a
        // line move together, and refresh runs after each line, so the chip and the pin observer
        // see every intermediate state.
        if (!(lineBits & m)) continue;
        m_latch[p] = static_cast<std::uint8_t>((m_latch[p] & ~m) | (latch & m));
        m_dir[p] = static_cast<std::uint8_t>((m_dir[p] & ~m) | (dir & m));
        refresh();
    }
}

inline std::uint8_t Board::boardLineBits() const {
    const unsigned highB = ~m_dir[kB] & m_latch[kB];
    const unsigned highC = ~m_dir[kC] & m_latch[kC];
    // A port A pin lets go of its line when it is an input or its latch is 1.
    const unsigned releasedA = ~(~m_dir[kA] & ~m_latch[kA]);
    // SCL and SDA: open drain with pull-ups to the chip supply (B6), so high only when powered
    // and not pulled low by the board.
    unsigned i2c = (releasedA >> 1) & (m_faults.holdSdaLow ? kLineScl : kLineScl | kLineSda);
    // The pull-ups hang on the chip supply, so without it both lines read low even when released.
    if (!(highB & kSupply)) i2c = 0;
    static_assert(kLineDi == 0x08 >> 1 && kLineSk == 0x10 >> 1 && kLineCs == 0x08 << 1);
    return static_cast<std::uint8_t>(i2c | ((highB >> 1) & (kLineDi | kLineSk)) |
                                     ((highC << 1) & kLineCs));
}

std::uint8_t Board::computeLineBits() const {
    // Adds the chip's own pull to what the board drives; SDA is high only if neither side holds it
    // low.
    const std::uint8_t bits = boardLineBits();
    return m_chipPull ? static_cast<std::uint8_t>(bits & ~kLineSda) : bits;
}

Lines Board::computeLines() const {
    return toLines(computeLineBits());
}

void Board::notePull() {
    m_chipPull = m_powered && m_chip && m_chip->pullsSdaLow();
}

void Board::powerChanged(bool powered) {
    // Set before notePull, which reports no pull from an unpowered chip. m_lines is then written
    // directly: the chip has received the present levels through powerUp and needs no update for
    // them.
    m_powered = powered;
    if (m_chip) {
        if (powered) {
            m_chip->powerUp(toLines(boardLineBits()), m_time);
        } else {
            // A write cycle that has run out by now is complete; one still running is cut.
            m_chip->tick(m_time);
            m_chip->powerDown();
        }
    }
    notePull();
    m_lines.bits = computeLineBits();
    notifyPins();
}

inline void Board::refresh() {
    const bool powered = (~m_dir[kB] & m_latch[kB] & kSupply) != 0;
    // A supply change is handled apart from line edges; powerChanged brings the lines and the
    // observer up to date itself.
    if (powered != m_powered) return powerChanged(powered);
    const std::uint8_t board = boardLineBits();
    // The chip may answer a line change by driving SDA; it sees that change too.
    for (int i = 0; i < 4; ++i) {
        // If SCL falls and the chip answers by pulling SDA low, the first pass reports the SCL
        // edge, the second the new SDA level, and the third finds nothing changed and stops. The
        // limit of four passes ends the loop even if the chip keeps changing its pull.
        const std::uint8_t bits = m_chipPull ? static_cast<std::uint8_t>(board & ~kLineSda) : board;
        if (bits == m_lines.bits) break;
        m_lines.bits = bits;
        if (m_powered && m_chip) {
            m_chip->update(m_lines, m_time);
            m_chipPull = m_chip->pullsSdaLow();
        }
    }
    notifyPins();
}

std::uint8_t Board::pinsOf(int p) const {
    const auto outputs = static_cast<std::uint8_t>(~m_dir[p]);
    auto v = static_cast<std::uint8_t>(m_latch[p] & outputs);
    if (p == kA) {
        // SCL and SDA read the real line level even where the board drives them, so a latch of 1
        // reads 0 while the chip holds SDA low. Other inputs, apart from DO, read 0.
        v = static_cast<std::uint8_t>((v & ~(kScl | kSda)) | (m_lines.scl() ? kScl : 0) |
                                      (m_lines.sda() ? kSda : 0));
    } else if (p == kB && (m_dir[kB] & kDo) && m_powered) {
        // 1 is a driven high, 0 a driven low, and a negative value means nobody drives DO, as with
        // an empty socket; only then does doPullUp decide.
        const int driven = m_chip ? m_chip->drivesDo() : -1;
        if (driven == 1 || (driven < 0 && m_faults.doPullUp)) v |= kDo;
    }
    return v;
}

std::uint32_t Board::pinWord() const {
    return pinsOf(kA) | (static_cast<std::uint32_t>(pinsOf(kB)) << 8) |
           (static_cast<std::uint32_t>(pinsOf(kC)) << 16);
}

void Board::setPinObserver(PinObserver* o) {
    m_pinObserver = o;
    // m_lastPins is not kept up while no observer is set, so it is sampled here and the first call
    // reports a real change. The board does not own the observer, which must stay alive until it
    // is replaced or set to null.
    m_lastPins = pinWord();
}

void Board::notifyPinsSlow() {
    const std::uint32_t w = pinWord();
    if (w == m_lastPins) return;
    const std::uint32_t prev = m_lastPins;
    // Stored before the call, so an observer that touches the board does not get the same change
    // again.
    m_lastPins = w;
    m_pinObserver->pinsChanged(m_time, w, prev);
}

// ---------------------------------------------------------------- bus steps

void Board::i2cBit(bool one) {
    // Expects A1 and A2 to be outputs and SCL low. SDA is set while SCL is low, then SCL pulses;
    // were SCL still high, SDA would move first, which I2C takes as a start or stop. The whole
    // latch of port A is overwritten.
    const std::uint8_t sda = one ? kSda : 0;
    setPortOf<kA>(sda, m_dir[kA]);
    setPortOf<kA>(static_cast<std::uint8_t>(sda | kScl), m_dir[kA]);
    setPortOf<kA>(sda, m_dir[kA]);
}

bool Board::i2cReadBit() {
    setPortOf<kA>(kSda, m_dir[kA]);    // release SDA, SCL low
    setPortOf<kA>(m_latch[kA], 0xFD);  // only SCL is an output
    setPortOf<kA>(kScl, m_dir[kA]);    // SCL high
    const bool bit = readPins(PortId::A) & kSda;
    // SCL falls while SDA is still an input; only then does the next line make SDA an output,
    // driven low. The other way round, SDA could fall with SCL high, a start condition.
    setPortOf<kA>(0x00, m_dir[kA]);
    setPortOf<kA>(m_latch[kA], 0xF9);
    return bit;
}

void Board::mwBit(bool one) {
    // 0x40 keeps the supply on through the pulse. DI is in place before SK rises and holds until
    // SK is low again. B3, B4 and B6 must already be outputs, or the latch values reach no line.
    const std::uint8_t di = one ? 0x08 : 0x00;
    setPortOf<kB>(static_cast<std::uint8_t>(0x40 | di), m_dir[kB]);
    setPortOf<kB>(static_cast<std::uint8_t>(0x50 | di), m_dir[kB]);
    setPortOf<kB>(static_cast<std::uint8_t>(0x40 | di), m_dir[kB]);
}

bool Board::mwReadBit() {
    setPortOf<kB>(0x50, m_dir[kB]);  // SK high, DI low
    // DO is sampled after the rising edge of SK, while the clock is still high.
    const bool bit = readPins(PortId::B) & kDo;
    setPortOf<kB>(0x40, m_dir[kB]);
    return bit;
}

}  // namespace zanto::sim
