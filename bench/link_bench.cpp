// Host cost of the serial link through QSerialPort on a pseudo terminal: the time of one
// port-read exchange with a board that answers at once, and the CPU the 1-second reply time-out
// burns. With zanto-board-sim built beside this program it is the board; otherwise a minimal
// in-process responder on the pty's other end stands in.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "serial/RealSerialPort.h"
#include "support/BoardSimProcess.h"
#include "support/PtyPeer.h"
#include "support/RecordingHost.h"

namespace {

using namespace zanto;

// Stand-in board: answers a port read at once with one byte.
std::vector<std::uint8_t> answerPortRead(std::uint8_t byte, std::string& pending) {
    pending += static_cast<char>(byte);
    if (pending.size() == 3 && pending[0] == 'm' && pending[1] == 'r') {
        pending.clear();
        return {0x5A};
    }
    if (pending[0] != 'm' || pending.size() >= 4) pending.clear();
    return {};
}

// The link through the real port to the terminal at `path`, opened as COM1.
struct PortLink {
    explicit PortLink(const std::string& path) {
        settings.save("Ports", "COM1", path);
        host.record = false;
        port.setPortNumber(1);
    }

    MemorySettings settings;
    RealSerialPort port{settings};
    SteadyClock clock;
    test::RecordingHost host;
    Link link{port, clock, host};
};

std::string boardSimExe() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto exe = self.parent_path() / "zanto-board-sim";
    if (std::filesystem::exists(exe, ec)) return exe.string();
    exe = std::filesystem::path(ZANTO_BIN_DIR) / "zanto-board-sim";
    return std::filesystem::exists(exe, ec) ? exe.string() : std::string();
}

double threadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_PortReadExchange(benchmark::State& state) {
    const std::string sim = boardSimExe();
    std::string pending;  // outlives the responder's thread
    std::unique_ptr<test::BoardSimProcess> board;
    std::unique_ptr<test::PtyPeer> responder;
    std::string path;
    if (!sim.empty()) {
        board = std::make_unique<test::BoardSimProcess>(std::vector<std::string>{"--chip", "24C02"},
                                                        std::filesystem::path(), sim);
        path = board->path();
        state.SetLabel("zanto-board-sim");
    } else {
        responder = std::make_unique<test::PtyPeer>();
        if (responder->ok())
            responder->serve([&pending](std::uint8_t b) { return answerPortRead(b, pending); });
        path = responder->path();
        state.SetLabel("pty responder (no zanto-board-sim)");
    }
    if (path.empty()) {
        state.SkipWithError("no pty");
        return;
    }
    PortLink pl(path);
    Link& link = pl.link;
    if (!pl.port.open()) {
        state.SkipWithError(pl.port.errorText().c_str());
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(link.Read_PortA());
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    if (link.ErrFlag != 0) state.SkipWithError("a port read failed");
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_us"] = times[times.size() / 2];
        state.counters["p95_us"] = times[times.size() * 95 / 100];
    }
}
BENCHMARK(BM_PortReadExchange)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TimeoutCpu(benchmark::State& state) {
    // A board that never answers: a pty nobody serves.
    test::PtyPeer silent;
    if (!silent.ok()) {
        state.SkipWithError("no pty");
        return;
    }
    PortLink pl(silent.path());
    Link& link = pl.link;
    if (!pl.port.open()) {
        state.SkipWithError(pl.port.errorText().c_str());
        return;
    }
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = threadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        link.Read_PortA();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += threadCpuSeconds() - c0;
    }
    state.counters["wait_s"] = wall / static_cast<double>(state.iterations());
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
    pl.port.close();
}
BENCHMARK(BM_TimeoutCpu)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
