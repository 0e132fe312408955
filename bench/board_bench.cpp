// Speed of the in-process simulated board: commands per second.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sim/Board.h"
#include "sim/InProcessPort.h"

namespace {

using zanto::sim::Board;

template <std::size_t N>
std::string raw(const char (&s)[N]) {
    return std::string(s, N - 1);
}

void powerOn24(Board& b) {
    b.feed(raw("mwa\x06mwb\x40mwc\x80mta\xf8mtb\xa3mtc\x77"));
}

// Alternating SCL edges, so every command reaches the chip model.
void BM_PortWrite(benchmark::State& state) {
    Board b("24C1024");
    powerOn24(b);
    const std::string cmds = raw("mwa\x04mwa\x06");
    for (auto _ : state) {
        b.feed(cmds);
        benchmark::DoNotOptimize(b.lineSeconds());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PortWrite);

void BM_PortRead(benchmark::State& state) {
    Board b("24C1024");
    powerOn24(b);
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        b.feed("mra");
        b.takeOutputInto(out);
        benchmark::DoNotOptimize(out.data());
        out.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortRead);

// "7" (read a byte) then "2" (acknowledge) inside a sequential read: the 24Cxx block read.
void BM_GetByte(benchmark::State& state) {
    Board b("24C1024");
    powerOn24(b);
    b.feed(
        raw("mwa\x06mwa\x02mwa\x00"
            "9\xa1"
            "3"));
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        b.feed("72");
        b.takeOutputInto(out);
        benchmark::DoNotOptimize(out.data());
        out.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetByte);

// The same through the in-process SerialPort, one write per command as the link does it.
void BM_GetByteThroughPort(benchmark::State& state) {
    Board b("24C1024");
    zanto::sim::InProcessPort port(b);
    port.open();
    powerOn24(b);
    b.feed(
        raw("mwa\x06mwa\x02mwa\x00"
            "9\xa1"
            "3"));
    const std::vector<std::uint8_t> get{'7'};
    const std::vector<std::uint8_t> ack{'2'};
    for (auto _ : state) {
        port.discardInput();
        port.write(get);
        benchmark::DoNotOptimize(port.waitForBytes(1));
        benchmark::DoNotOptimize(port.readAll());
        port.discardInput();
        port.write(ack);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetByteThroughPort);

// A whole 128 KiB 24C1024 read with the bus-step commands; also reports the line time a real
// 9600 bit/s line would take for it.
void BM_Read128KiB(benchmark::State& state) {
    double lineSeconds = 0;
    for (auto _ : state) {
        Board b("24C1024");
        powerOn24(b);
        b.feed(
            raw("mwa\x06mwa\x02mwa\x00"
                "9\xa0"
                "3"
                "9\x00"
                "3"
                "9\x00"
                "3"));
        b.feed(
            raw("mwa\x02mwa\x06mwa\x06mwa\x02mwa\x00"
                "9\xa1"
                "3"));
        for (int i = 0; i < 131071; ++i)
            b.feed("72");
        b.feed("71");
        benchmark::DoNotOptimize(b.takeOutput());
        lineSeconds = b.lineSeconds();
    }
    state.counters["line_seconds"] = lineSeconds;
    state.SetItemsProcessed(state.iterations() * 131072 * 2);
}
BENCHMARK(BM_Read128KiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
