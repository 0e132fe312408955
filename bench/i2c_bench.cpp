// 24Cxx block transfers against the in-process simulated board: bytes on the line per chip
// byte, the seconds a real 9600 bit/s line would take, and the host's own time for the same
// work. The ratio host/line shows how little of a transfer the PC side costs.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "support/BlockBench.h"
#include "support/BoardRig.h"

namespace {

using namespace zanto;

// args: range bytes, firmware (0 = port level 4.10, 1 = bus commands 5.00), write (0/1)
void BM_Block24(benchmark::State& st) {
    const int range = static_cast<int>(st.range(0));
    const bool busCommands = st.range(1) != 0;
    const bool write = st.range(2) != 0;

    test::BoardRig24 rig("24C32", busCommands ? "5.00" : "4.10");
    rig.setAccessBytes(range);
    for (std::size_t i = 0; i < rig.state.DataBuf.size(); ++i)
        rig.state.DataBuf[i] = static_cast<std::uint8_t>(i * 37 + 11);
    // Between runs the last page's write cycle ends.
    test::measureBlockTransfers(st, rig, rig.commands, write, 0.01);
}

BENCHMARK(BM_Block24)
    ->ArgNames({"bytes", "buscmd", "write"})
    ->ArgsProduct({{256, 4096}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
