// Device file reading, checksum and grid text: the work behind start-up and a grid rebuild.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/DeviceFile.h"
#include "buffer/CharRules.h"
#include "buffer/DeviceState.h"

namespace {

std::string shippedFile() {
    std::ifstream in(ZANTO_SOURCE_DIR "/data/zanto.ini", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_ParseShippedDeviceFile(benchmark::State& state) {
    const std::string bytes = shippedFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(zanto::ParseDeviceFile(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseShippedDeviceFile);

// One megabyte of random bytes with many line ends, commas and quotes: the worst outside input.
void BM_ParseJunk(benchmark::State& state) {
    std::mt19937 rng(7);
    std::string bytes(1 << 20, '\0');
    const std::string special = "\r\n,\" ;=\t";
    for (char& c : bytes) {
        unsigned r = rng();
        c = (r & 7) == 0 ? special[(r >> 3) % special.size()] : static_cast<char>(r >> 8);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(zanto::ParseDeviceFile(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseJunk)->Unit(benchmark::kMillisecond);

void BM_CheckSumText128K(benchmark::State& state) {
    zanto::DeviceState s;
    s.MemSize = 17;
    s.resetBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.CheckSumText());
}
BENCHMARK(BM_CheckSumText128K)->Unit(benchmark::kMicrosecond);

// The text column of all 8192 rows of a 128 KiB buffer, as a full grid rebuild makes it.
void BM_GridRowTexts128K(benchmark::State& state) {
    std::vector<std::uint8_t> buf(1 << 17);
    for (std::size_t i = 0; i < buf.size(); ++i)
        buf[i] = static_cast<std::uint8_t>(i * 7);
    for (auto _ : state) {
        for (std::size_t row = 0; row < buf.size(); row += 16)
            benchmark::DoNotOptimize(zanto::rowText(zanto::CharRule::GridRebuild,
                                                    std::span<const std::uint8_t>(&buf[row], 16)));
    }
}
BENCHMARK(BM_GridRowTexts128K)->Unit(benchmark::kMillisecond);

}  // namespace
