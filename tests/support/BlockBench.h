#pragma once

// The measuring loop of the block-transfer benchmarks: bytes on the line per chip byte, the
// seconds a real 9600 bit/s line would take, and the host's own time for the same work.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "commands/ChipCommands.h"
#include "support/BoardRig.h"

namespace zanto::test {

// One whole block read or write of the device's range per iteration. `settleSeconds` of board
// time pass after each (outside the measurement), e.g. for a last page's write cycle to end.
inline void measureBlockTransfers(benchmark::State& st, SimBoardLink& rig, ChipCommands& commands,
                                  bool write, double settleSeconds = 0) {
    rig.host.record = false;
    const auto range = static_cast<double>(std::size_t{1} << rig.state.AccessSize);
    double lineSeconds = 0;
    double hostSeconds = 0;
    std::uint64_t lineBytes = 0;
    for (auto _ : st) {
        rig.board.resetStats();
        const double line0 = rig.board.lineSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (write)
            commands.blockWrite();
        else
            commands.blockRead();
        hostSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        lineSeconds += rig.board.lineSeconds() - line0;
        lineBytes += rig.board.stats().bytesIn + rig.board.stats().bytesOut;
        if (rig.link.ErrFlag != 0) {
            st.SkipWithError(("transfer failed: " + rig.host.panelText(1)).c_str());
            break;
        }
        if (settleSeconds > 0) rig.board.advance(settleSeconds);
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["line_bytes_per_chip_byte"] = static_cast<double>(lineBytes) / n / range;
    st.counters["line_s"] = lineSeconds / n;
    st.counters["host_s"] = hostSeconds / n;
    st.counters["host_over_line_pct"] = 100.0 * hostSeconds / lineSeconds;
    st.SetBytesProcessed(static_cast<std::int64_t>(static_cast<double>(st.iterations()) * range));
}

}  // namespace zanto::test
