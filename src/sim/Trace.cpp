/*
 * Turns simulator activity into text: a VCD trace of 24 pins, a log line for a command and a JSON
 * summary of the counters. The trace writer puts out header and starting levels in its
 * constructor, then pinsChanged() passes the differing pins to emit(). Timestamps count steps, so
 * the trace shows order, not duration.
 */
#include "sim/Trace.h"

#include <cstdio>

namespace zanto::sim {

namespace {

constexpr std::uint32_t kDoBit = 1u << (8 + 2);   // PB2
constexpr std::uint32_t kCsBit = 1u << (16 + 3);  // PC3

// Pins 0 to 23 map to the characters '!' to '8', all printable, as VCD identifiers must be.
char wireId(int pin) {
    return static_cast<char>('!' + pin);
}

std::string hex2(unsigned v) {
    // The mask limits the value to two digits, which fit the buffer with their terminating null.
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

}  // namespace

VcdWriter::VcdWriter(std::ostream& out, std::uint32_t initialPins) : m_out(out) {
    m_out << "$comment zanto-board-sim pin trace $end\n"
          << "$timescale 1 us $end\n"
          << "$scope module board $end\n";
    for (int pin = 0; pin < 24; ++pin) {
        m_out << "$var wire 1 " << wireId(pin) << " P" << static_cast<char>('A' + pin / 8)
              << pin % 8 << " $end\n";
    }
    m_out << "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
    for (int pin = 0; pin < 24; ++pin)
        m_out << ((initialPins >> pin) & 1) << wireId(pin) << '\n';
    m_out << "$end\n";
}

void VcdWriter::emit(std::uint32_t changed, std::uint32_t pins) {
    // The step is raised before it is written, so the first change is #1, after the #0 of the
    // initial levels.
    m_out << '#' << ++m_step << '\n';
    for (int pin = 0; pin < 24; ++pin) {
        if ((changed >> pin) & 1) m_out << ((pins >> pin) & 1) << wireId(pin) << '\n';
    }
}

void VcdWriter::pinsChanged(double, std::uint32_t pins, std::uint32_t previous) {
    // Bits above the 24 traced pins are dropped, so a change there alone writes no step.
    const std::uint32_t changed = (pins ^ previous) & 0xFFFFFF;
    if (!changed) return;
    // When CS falls and DO moves in the same call, the other pins are written first and DO gets
    // the following step; otherwise one step holds everything.
    const bool csFalls = (changed & kCsBit) && !(pins & kCsBit);
    if (csFalls && (changed & kDoBit)) {
        emit(changed & ~kDoBit, pins);
        emit(kDoBit, pins);
    } else {
        emit(changed, pins);
    }
}

std::string formatCommand(const CommandEvent& e, const std::string& identReply) {
    char time[32];
    std::snprintf(time, sizeof time, "%.6f ", e.time);
    std::string line = time;
    const auto printable = [](std::uint8_t c) { return c >= 0x20 && c < 0x7F && c != '"'; };
    switch (e.kind) {
        case CommandKind::Unknown:
        case CommandKind::Ignored:
            line += std::string(commandKindName(e.kind)) + " " + hex2(e.bytes[0]);
            return line;
        case CommandKind::Identify: {
            line += "? -> \"";
            for (unsigned char c : identReply) {
                if (printable(c)) {
                    line += static_cast<char>(c);
                } else {
                    line += "\\x" + hex2(c);
                }
            }
            line += '"';
            return line;
        }
        default:
            break;
    }
    // A command starting with 'm' has three letters, such as mra; the bytes after the letters are
    // printed in hex.
    std::size_t letters = e.bytes[0] == 'm' ? 3 : 1;
    for (std::size_t i = 0; i < letters; ++i)
        line += static_cast<char>(e.bytes[i]);
    for (std::size_t i = letters; i < e.length; ++i) {
        line += ' ';
        line += hex2(e.bytes[i]);
    }
    // A negative reply means there is none to show.
    if (e.reply >= 0) line += " -> " + hex2(static_cast<unsigned>(e.reply));
    return line;
}

std::string statsJson(const Board& board) {
    const BoardStats& s = board.stats();
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.6f", board.lineSeconds());
    std::string j = "{\n  \"bytes_in\": " + std::to_string(s.bytesIn) +
                    ",\n  \"bytes_out\": " + std::to_string(s.bytesOut) +
                    ",\n  \"virtual_seconds\": " + secs + ",\n  \"commands\": {";
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < kCommandKinds; ++k) {
        // The comma goes before each entry except the first, so none trails the last.
        j += (k ? ",\n    \"" : "\n    \"") +
             std::string(commandKindName(static_cast<CommandKind>(k))) +
             "\": " + std::to_string(s.commands[k]);
        total += s.commands[k];
    }
    j += "\n  },\n  \"commands_total\": " + std::to_string(total) + "\n}\n";
    return j;
}

}  // namespace zanto::sim
