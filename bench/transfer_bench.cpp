// Block Write alone against Block Write with its verify, in line time on the simulated board's
// clock (what a real 9600 bit/s line would take), for both firmware generations.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "support/BlockBench.h"
#include "support/BoardRig.h"

namespace {

using namespace zanto;

// args: chip (0 = 24C02, 1 = 24C256, 2 = 93C46), firmware (0 = port level 4.10, 1 = bus
// commands 5.00), verify (0/1)
void BM_WriteVerify(benchmark::State& st) {
    const char* chips[] = {"24C02", "24C256", "93C46"};
    const char* chip = chips[st.range(0)];
    const char* fw = st.range(1) != 0 ? "5.00" : "4.10";
    const bool verify = st.range(2) != 0;
    auto [rig, commands, access] = test::MakeEitherRig(chip, fw);
    for (std::size_t i = 0; i < rig->state.DataBuf.size(); ++i)
        rig->state.DataBuf[i] = static_cast<std::uint8_t>(i * 37 + 11);
    commands->setVerifyAfterWrite(verify);
    test::measureBlockTransfers(st, *rig, *commands, true, 0.01);
}

BENCHMARK(BM_WriteVerify)
    ->ArgNames({"chip", "buscmd", "verify"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
