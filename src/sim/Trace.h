#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "sim/Board.h"

namespace zanto::sim {

// Writes the board's resolved pin levels as a VCD trace: one 1-bit wire per pin (PA0 … PC7),
// one timestamp step per change. A DO change that comes with other pin changes is written one
// step later, as a real chip's output follows the edge that caused it.
class VcdWriter final : public PinObserver {
public:
    // Writes the header and the initial levels.
    VcdWriter(std::ostream& out, std::uint32_t initialPins);
    void pinsChanged(double time, std::uint32_t pins, std::uint32_t previous) override;
    std::uint64_t steps() const { return m_step; }

private:
    void emit(std::uint32_t changed, std::uint32_t pins);

    std::ostream& m_out;
    std::uint64_t m_step = 0;
};

// One log line for a command, e.g. "0.008333 mra -> 06" or "0.001042 ? -> \"MOXTEL Ver 5.00\"".
std::string formatCommand(const CommandEvent& e, const std::string& identReply);

// The board's counters as a JSON object: bytes both ways, commands by kind, virtual seconds.
std::string statsJson(const Board& board);

}  // namespace zanto::sim
