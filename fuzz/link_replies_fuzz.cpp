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
#include <string>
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
class LineClock final : public Clock {
public:
    explicit LineClock(sim::Board& board) : m_board(board) {}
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
                    at += (d & 0x1F) * 0.08 + 0.001 * m_in.next();
                    deliver(at, b);
                    break;
                case 5: {  // doubled: the byte and another, waiting together
                    // A second byte that comes later than the reply is taken by the one-command
                    // link as the next command's reply (it cannot tell it from one); the line
                    // protocol has no way to catch it, so it is not modelled.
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
};
constexpr ChipChoice kChips[] = {
    {"24C01", 2}, {"24C02", 2}, {"24C16", 2}, {"24C64", 2},
    {"93C46", 3}, {"93C56", 3}, {"93C66", 3},
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace
}  // namespace zanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zanto;
    using namespace zanto::fuzz;
    FuzzInput in(data, size);
    const ChipChoice& chip = kChips[in.pick(std::size(kChips))];
    const bool newFirmware = (in.next() & 1) == 0;
    const unsigned command = in.pick(5);
    const std::uint8_t sizeChoice = in.next();
    const std::uint8_t addressChoice = in.next();
    const std::uint8_t seed = in.next();

    sim::Board board(chip.name);
    board.setFirmware(newFirmware ? "5.00" : "4.10");
    {
        std::vector<std::uint8_t> image(board.image().size());
        for (std::size_t a = 0; a < image.size(); ++a)
            image[a] = static_cast<std::uint8_t>(a * 37 + seed);
        board.load(image);
    }
    DisturbedPort port(board, in);
    LineClock clock(board);
    DeviceState state;
    MemorySettings settings;
    test::RecordingHost host(state, settings);
    Link link(port, clock, host);
    if (chip.family == 2)
        test::selectDevice24(state, test::chip24(chip.name));
    else
        test::selectDevice93(state, chip.name);
    state.resetBuffer();
    // A range from 16 bytes to the whole chip, at most 256 bytes: longer ranges only repeat the
    // same steps more slowly.
    state.AccessSize = 4 + static_cast<int>(sizeChoice % (std::min(state.MemSize, 8) - 3));
    const std::size_t range = std::size_t{1} << state.AccessSize;
    for (std::size_t a = 0; a < state.DataBuf.size(); ++a)
        state.DataBuf[a] = static_cast<std::uint8_t>(a * 11 + seed + 1);
    const std::size_t address = (addressChoice * 7u) % state.DataBuf.size();
    host.row = static_cast<int>(address / 16 + 1);
    host.col = static_cast<int>(address % 16 + 1);

    Access24 access24(link, state, host, settings);
    Access93 access93(link, state, host, settings);
    ChipCommands commands(link, state, host, &access24, &access93);

    const std::vector<std::uint8_t> chipBefore = board.image();
    const std::vector<std::uint8_t> bufBefore = state.DataBuf;
    const double start = clock.now();
    switch (command) {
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
        default:
            Read_Version(link, settings);
            // Only a reply that came as sent can be held to naming the board: a lost, doubled or
            // late byte shifts the text the check parses, and it takes what it is given.
            if (link.ErrFlag == 0 && !port.disturbed &&
                (link.FwIdent.find("MOXTEL") == std::string::npos ||
                 (link.FwVersion >= 5.0f) != newFirmware))
                fail("a connection check over clean replies found another board");
            port.close();
            break;
    }
    const double spent = clock.now() - start;
    const std::vector<std::uint8_t> chipAfter = board.image();
    const bool ok = link.ErrFlag == 0;
    const bool clean = !port.altered && !port.staleRead;

    if (port.isOpen()) fail("the port stayed open after the command");
    // The fault-free transfer of a whole 24C64 or 93C66 takes well under a minute of line time;
    // a stalled one must give up, not wait out every byte.
    if (spent > 120.0) fail("the command did not end within bounded line time");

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
        default:
            if (chipAfter != chipBefore) fail("a connection check changed the chip");
            break;
    }
    return 0;
}
