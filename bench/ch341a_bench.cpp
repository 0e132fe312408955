// Whole-chip transfers on the CH341A back end against the simulated adapter, with a 1 ms USB
// round trip per bulk OUT transfer: the adapter's seconds (USB round trips, bus time, write
// cycles) against the goal, the round trips per chip byte, and the host's own time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "support/AdapterRig.h"
#include "support/Images.h"

namespace {

using namespace zanto;

enum Op { kRead = 0, kWriteVerify = 1 };

// args: part (0 = 24C256, 1 = 93C86), operation, I2C kHz
void BM_Ch341a(benchmark::State& st) {
    const std::string part = st.range(0) == 0 ? "24C256" : "93C86";
    const bool write = st.range(1) == kWriteVerify;
    double seconds = 0;
    double trips = 0;
    std::size_t bytes = 0;
    bool ok = true;
    for (auto _ : st) {
        st.PauseTiming();
        test::AdapterRig rig(part);
        rig.settings.save("CH341A", "I2cKHz", std::to_string(st.range(2)));
        rig.adapter.setRoundTrip(0.001);
        const std::vector<std::uint8_t> image = test::randomBytes(rig.size(), 3);
        if (write) {
            rig.state.DataBuf = image;
            rig.commands.setVerifyAfterWrite(true);
        } else {
            rig.memory() = image;
        }
        const double start = rig.clock.now();
        const std::uint64_t before = rig.adapter.transfers();
        st.ResumeTiming();
        if (write)
            rig.commands.blockWrite();
        else
            rig.commands.blockRead();
        st.PauseTiming();
        ok = ok && rig.link.ErrFlag == 0 && (write ? rig.memory() : rig.state.DataBuf) == image;
        seconds = rig.clock.now() - start;
        trips = static_cast<double>(rig.adapter.transfers() - before);
        bytes = rig.size();
        st.ResumeTiming();
    }
    if (!ok) st.SkipWithError("the transfer failed or the data differ");
    // The goal: 24C256 read 2 s, write + verify 6 s; 93C86 read 2 s, write + verify 10 s.
    const double goal = write ? (st.range(0) == 0 ? 6.0 : 10.0) : 2.0;
    st.counters["adapter_s"] = seconds;
    st.counters["goal_s"] = goal;
    st.counters["round_trips"] = trips;
    st.counters["trips_per_byte"] = trips / static_cast<double>(bytes);
}

BENCHMARK(BM_Ch341a)
    ->ArgNames({"part", "write", "kHz"})
    ->Args({0, kRead, 400})
    ->Args({0, kWriteVerify, 400})
    ->Args({0, kRead, 100})
    ->Args({1, kRead, 400})
    ->Args({1, kWriteVerify, 400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
