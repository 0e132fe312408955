// The PC side of the link (connection check, bus primitives, block and byte transfers of both
// families) against the simulated board, with the board's replies lost, late, doubled, split or
// flipped as the input decides. Whatever the line does:
//  - a command that succeeds over replies that arrived unaltered, each taken as the answer to its
//    own command, leaves exactly the chip's bytes (a read: the buffer's range equals the chip; a
//    write: the chip's range equals the buffer);
//  - a failed block read leaves the buffer as it was;
//  - no chip byte outside the access range (outside the one address of a byte write) changes;
//  - every command ends with the port closed, within a bounded time on the line clock.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "FuzzInput.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "commands/ChipCommands.h"
#include "i2c/Access24.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "link/SerialPort.h"
#include "microwire/Access93.h"
#include "sim/Board.h"
#include "support/Chips24.h"
#include "support/Chips93.h"
#include "support/RecordingHost.h"

namespace zanto::fuzz {
namespace {

// The board's line time plus the idle time the PC spent waiting: one clock for both sides, so
// the chip's write cycles run out while the PC waits.
class SharedBoardClock final : public Clock {
public:
    explicit SharedBoardClock(sim::Board& board) : m_board(board) {}
    double now() override { return 1000.0 + m_board.lineSeconds(); }
    void sleepMs(int ms) override { m_board.advance(ms / 1000.0); }

private:
    sim::Board& m_board;
};

// A port to the board whose replies the input disturbs.
class DisturbedPort final : public SerialPort {
public:
    DisturbedPort(sim::Board& board, FuzzInput& in) : m_board(board), m_in(in) {}

    void setPortNumber(int) override {}
    bool open() override {
        if (m_vanished) return false;
        m_open = true;
        return true;
    }
    void close() override {
        m_open = false;
        m_arrived.clear();
        m_inFlight.clear();
    }
    bool isOpen() const override { return m_open; }
    void setDtr(bool) override {}
    void setRts(bool) override {}

    void discardInput() override {
        release();
        m_arrived.clear();
    }
    void write(const std::vector<std::uint8_t>& bytes) override {
        if (!m_open || m_vanished) return;
        if (m_trace) {
            std::fprintf(stderr, "%.4f write", now());
            for (auto b : bytes)
                std::fprintf(stderr, " %02X", b);
            std::fprintf(stderr, " (arrived %zu, in flight %zu)\n", m_arrived.size(),
                         m_inFlight.size());
        }
        ++m_command;
        m_board.feed(bytes);
        m_board.takeOutputInto(m_reply);
        disturb();
        m_reply.clear();
    }
    std::size_t bytesWaiting() override {
        release();
        return m_arrived.size();
    }
    std::vector<std::uint8_t> readAll() override {
        release();
        if (m_trace) std::fprintf(stderr, "%.4f read %zu\n", now(), m_arrived.size());
        std::vector<std::uint8_t> out;
        for (const Pending& p : m_arrived) {
            out.push_back(p.byte);
            if (p.command != m_command) staleRead = true;
        }
        m_arrived.clear();
        return out;
    }
    bool waitForBytes(int timeoutMs) override {
        release();
        if (!m_arrived.empty()) return true;
        const double limit = now() + timeoutMs / 1000.0;
        double next = limit;
        for (const auto& p : m_inFlight)
            next = std::min(next, p.at);
        if (next > now()) m_board.advance(next - now());
        release();
        return !m_arrived.empty();
    }
    PortError lastError() const override {
        return m_vanished ? PortError::Resource : PortError::None;
    }
    std::string errorText() const override { return m_vanished ? "gone" : ""; }
    std::string deviceName() const override { return "fuzz"; }

    // Some reply byte reached the PC altered (flipped, or a different second byte).
    bool altered = false;
    // Any reply byte was not delivered plainly (lost, late, doubled, flipped).
    bool disturbed = false;
    bool lateOrDoubled = false;
    double delays = 0;  // seconds of lateness put on the replies
    // A byte answering an earlier command was taken as (part of) a later command's reply. With
    // one command in flight and no framing, the link cannot tell such a byte from the reply it
    // waits for, so results read through one are not held to the chip's bytes.
    bool staleRead = false;

private:
    struct Pending {
        double at;
        std::uint8_t byte;
        std::uint64_t command;  // the write it answers
    };

    double now() const { return 1000.0 + m_board.lineSeconds(); }

    void release() {
        const double t = now();
        while (!m_inFlight.empty() && m_inFlight.front().at <= t) {
            m_arrived.push_back(m_inFlight.front());
            m_inFlight.pop_front();
        }
    }
    void deliver(double at, std::uint8_t b) {
        // In order, as on a serial line: a byte cannot overtake one sent before it.
        if (!m_inFlight.empty()) at = std::max(at, m_inFlight.back().at);
        m_inFlight.push_back({at, b, m_command});
        if (m_trace) std::fprintf(stderr, "    reply %02X at %.4f\n", b, at);
    }

    void disturb() {
        double at = now();
        for (std::size_t i = 0; i < m_reply.size(); ++i) {
            const std::uint8_t b = m_reply[i];
            at += sim::Board::kByteTime;
            const std::uint8_t d = m_in.next();
            if (d >= 0x60) disturbed = true;
            switch (d >> 5) {
                case 0:  // 0x00-0x1F, and every decision once the input has run out
                case 1:
                case 2:
                    deliver(at, b);
                    break;
                case 3:  // lost
                    break;
                case 4:  // late, by up to 2.5 s; the rest of the reply follows it (a split)
                    lateOrDoubled = true;
                    {
                        const double delay = (d & 0x1F) * 0.08 + 0.001 * m_in.next();
                        at += delay;
                        delays += delay;
                    }
                    deliver(at, b);
                    break;
                case 5: {  // doubled: the byte and another, waiting together
                    // A second byte that comes later than the reply is taken by the one-command
                    // link as the next command's reply (it cannot tell it from one); the line
                    // protocol has no way to catch it, so it is not modelled.
                    lateOrDoubled = true;
                    deliver(at, b);
                    const std::uint8_t second = (d & 1) ? b : m_in.next();
                    if (second != b) altered = true;
                    deliver(at, second);
                    break;
                }
                case 6: {  // flipped bits
                    const std::uint8_t mask = static_cast<std::uint8_t>(m_in.next() | 1);
                    deliver(at, static_cast<std::uint8_t>(b ^ mask));
                    altered = true;
                    break;
                }
                default:  // the port goes away (rarely)
                    if (d == 0xFF) {
                        m_vanished = true;
                        m_inFlight.clear();
                        m_arrived.clear();
                        return;
                    }
                    deliver(at, b);
                    break;
            }
        }
    }

    sim::Board& m_board;
    FuzzInput& m_in;
    bool m_open = false;
    bool m_vanished = false;
    // ZANTO_FUZZ_TRACE set: every write, reply byte and read on stderr, to follow a finding.
    bool m_trace = std::getenv("ZANTO_FUZZ_TRACE") != nullptr;
    std::vector<std::uint8_t> m_reply;
    std::deque<Pending> m_inFlight;
    std::deque<Pending> m_arrived;
    std::uint64_t m_command = 0;
};

struct ChipChoice {
    const char* name;
    int family;
    int memSize;
};
constexpr ChipChoice kChips[] = {
    {"24C01", 2, 7}, {"24C02", 2, 8}, {"24C16", 2, 11}, {"24C64", 2, 13},
    {"93C46", 3, 7}, {"93C56", 3, 8}, {"93C66", 3, 9},
};

// A range from 16 bytes to the whole chip, at most 256 bytes: longer ranges only repeat the same
// steps more slowly.
int accessSizeFor(unsigned chip, std::uint8_t choice) {
    return 4 + choice % (std::min(kChips[chip].memSize, 8) - 3);
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace
}  // namespace zanto::fuzz

namespace zanto::fuzz {
namespace {

// What the input's first bytes choose; the rest decides the fate of each reply byte.
struct Config {
    unsigned chip;
    bool newFirmware;
    unsigned command;
    std::uint8_t modes;  // bit 0 verify after write, bit 1 fast link, the rest its window
    std::uint8_t sizeChoice;
    std::uint8_t addressChoice;
    std::uint8_t seed;
    // What the undisturbed time of a run depends on, for the slowest path (see referenceSeconds).
    auto key() const {
        return std::tuple(chip, command, modes & 1, accessSizeFor(chip, sizeChoice));
    }
};

// Board, disturbed port, window and commands of one run.
struct Rig {
    // `longest`: the chip holds what makes the command run to its end (an erased chip for a blank
    // check, the buffer's bytes for a verify).
    Rig(const Config& c, FuzzInput& decisions, bool longest = false)
        : config(c), board(kChips[c.chip].name), port(board, decisions), clock(board) {
        board.setFirmware(c.newFirmware ? "5.00" : "4.10");
        std::vector<std::uint8_t> image(board.image().size());
        for (std::size_t a = 0; a < image.size(); ++a)
            image[a] = static_cast<std::uint8_t>(!longest         ? a * 37 + c.seed
                                                 : c.command == 7 ? 0xFF
                                                                  : a * 11 + c.seed + 1);
        board.load(image);
        if (kChips[c.chip].family == 2)
            test::selectDevice24(state, test::chip24(kChips[c.chip].name));
        else
            test::selectDevice93(state, kChips[c.chip].name);
        state.resetBuffer();
        state.AccessSize = accessSizeFor(c.chip, c.sizeChoice);
        if (state.MemSize != kChips[c.chip].memSize) fail("the chip table is out of step");
        range = std::size_t{1} << state.AccessSize;
        for (std::size_t a = 0; a < state.DataBuf.size(); ++a)
            state.DataBuf[a] = static_cast<std::uint8_t>(a * 11 + c.seed + 1);
        address = (c.addressChoice * 7u) % state.DataBuf.size();
        host.row = static_cast<int>(address / 16 + 1);
        host.col = static_cast<int>(address % 16 + 1);
        commands.setVerifyAfterWrite((c.modes & 1) != 0);
        // The fast link sends ahead within a window of outstanding bytes; its replies are matched
        // in order, so a byte taken for a later command is no sign of trouble there.
        fast = (c.modes & 2) != 0;
        link.setFastMode(fast, 8 + (c.modes >> 2) % 57);
    }

    // Runs the command; the line seconds it took.
    double execute() {
        const double start = clock.now();
        switch (config.command) {
            case 0:
                commands.blockRead();
                break;
            case 1:
                commands.blockWrite();
                break;
            case 2:
                commands.byteRead();
                break;
            case 3:
                commands.byteWrite();
                break;
            case 5:
                commands.verify();
                break;
            case 6:
                commands.erase();
                break;
            case 7:
                commands.blankCheck();
                break;
            default:
                Read_Version(link, settings);
                // Only a reply that came as sent can be held to naming the board: a lost,
                // doubled or late byte shifts the text the check parses, and it takes what it
                // is given.
                if (link.ErrFlag == 0 && !port.disturbed &&
                    (link.FwIdent.find("MOXTEL") == std::string::npos ||
                     (link.FwVersion >= 5.0f) != config.newFirmware))
                    fail("a connection check over clean replies found another board");
                port.close();
                break;
        }
        return clock.now() - start;
    }

    Config config;
    sim::Board board;
    DisturbedPort port;
    SharedBoardClock clock;
    DeviceState state;
    MemorySettings settings;
    test::RecordingHost host{state, settings};
    Link link{port, clock, host};
    Access24 access24{link, state, host, settings};
    Access93 access93{link, state, host, settings};
    ChipCommands commands{link, state, host, &access24, &access93};
    std::size_t range = 0;
    std::size_t address = 0;
    bool fast = false;
};

// The line time of the same command over an undisturbed line by its slowest path, measured once
// per setting: a fast link that meets trouble goes on in strict mode, and an identification reply
// that came garbled leaves the version unknown, so the port-level steps of the older firmware
// are used.
double referenceSeconds(const Config& c) {
    static std::map<decltype(c.key()), double> known;
    auto it = known.find(c.key());
    if (it != known.end()) return it->second;
    Config slowest = c;
    slowest.newFirmware = false;
    slowest.modes = static_cast<std::uint8_t>(c.modes & 1);
    FuzzInput none(nullptr, 0);
    Rig rig(slowest, none, true);
    return known[c.key()] = rig.execute();
}

}  // namespace
}  // namespace zanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zanto;
    using namespace zanto::fuzz;
    FuzzInput in(data, size);
    Config c{};
    c.chip = in.pick(std::size(kChips));
    c.newFirmware = (in.next() & 1) == 0;
    c.command = in.pick(8);
    c.modes = in.next();
    c.sizeChoice = in.next();
    c.addressChoice = in.next();
    c.seed = in.next();
    const double reference = referenceSeconds(c);

    Rig rig(c, in);
    sim::Board& board = rig.board;
    DisturbedPort& port = rig.port;
    DeviceState& state = rig.state;
    const unsigned command = c.command;
    const std::size_t range = rig.range;
    const std::size_t address = rig.address;
    const bool fast = rig.fast;
    const std::vector<std::uint8_t> chipBefore = board.image();
    const std::vector<std::uint8_t> bufBefore = state.DataBuf;
    const double spent = rig.execute();
    if (std::getenv("ZANTO_FUZZ_TRACE"))
        std::fprintf(stderr, "command %u: ErrFlag %d after %.3f s (undisturbed %.3f s)\n", command,
                     rig.link.ErrFlag, spent, reference);
    const std::vector<std::uint8_t> chipAfter = board.image();
    const bool ok = rig.link.ErrFlag == 0;
    // Strict: every reply as sent and each taken for its own command. Fast: as sent, and none
    // late or doubled (one lost must end the command with a failure).
    const bool clean = !port.altered && (fast ? !port.lateOrDoubled : !port.staleRead);

    if (port.isOpen()) fail("the port stayed open after the command");
    // Against the same command on a quiet line: a few time-outs, a retry of what failed and the
    // lateness the line put on the replies are fair, waiting out every byte of a stalled transfer
    // is not.
    if (spent > 4 * reference + 15.0 + port.delays)
        fail("the command did not end within bounded line time");

    switch (command) {
        case 0:  // block read
            if (ok && clean) {
                if (!std::equal(state.DataBuf.begin(), state.DataBuf.begin() + range,
                                chipAfter.begin()))
                    fail("a successful block read does not hold the chip's bytes");
            }
            if (!ok && state.DataBuf != bufBefore) fail("a failed block read changed the buffer");
            if (chipAfter != chipBefore) fail("a block read changed the chip");
            break;
        case 1:  // block write
            if (!std::equal(chipAfter.begin() + range, chipAfter.end(), chipBefore.begin() + range))
                fail("a block write changed the chip beyond its range");
            if (ok && clean &&
                !std::equal(chipAfter.begin(), chipAfter.begin() + range, state.DataBuf.begin()))
                fail("a successful block write left other bytes in the chip");
            if (state.DataBuf != bufBefore) fail("a block write changed the buffer");
            break;
        case 2:  // byte read
            if (chipAfter != chipBefore) fail("a byte read changed the chip");
            for (std::size_t a = 0; a < state.DataBuf.size(); ++a)
                if (a != address && state.DataBuf[a] != bufBefore[a])
                    fail("a byte read changed another byte of the buffer");
            if (ok && clean && state.DataBuf[address] != chipAfter[address])
                fail("a successful byte read does not hold the chip's byte");
            break;
        case 3:  // byte write
            for (std::size_t a = 0; a < chipAfter.size(); ++a)
                if (a != address && chipAfter[a] != chipBefore[a])
                    fail("a byte write changed another byte of the chip");
            if (ok && clean && chipAfter[address] != state.DataBuf[address])
                fail("a successful byte write did not reach the chip");
            break;
        case 5:  // verify
        case 7:  // blank check
            if (chipAfter != chipBefore) fail("a verify or blank check changed the chip");
            if (state.DataBuf != bufBefore) fail("a verify or blank check changed the buffer");
            break;
        case 6:  // erase
            if (!std::equal(chipAfter.begin() + range, chipAfter.end(), chipBefore.begin() + range))
                fail("an erase changed the chip beyond its range");
            if (ok && clean &&
                std::any_of(chipAfter.begin(), chipAfter.begin() + range,
                            [](std::uint8_t b) { return b != 0xFF; }))
                fail("a successful erase left bytes that are not 0xFF");
            break;
        default:
            if (chipAfter != chipBefore) fail("a connection check changed the chip");
            break;
    }
    return 0;
}
