// Host cost of the serial link through QSerialPort on a pseudo terminal: the time of one
// port-read exchange with a board that answers at once, and the CPU the 1-second reply time-out
// burns. With zanto-board-sim built beside this program it is the board; otherwise a minimal
// in-process responder on the pty's other end stands in.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/SettingsStore.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "serial/RealSerialPort.h"
#include "support/BoardSimProcess.h"
#include "support/RecordingHost.h"

namespace {

using namespace zanto;

// Stand-in board: answers a port read at once with one byte.
class PtyResponder {
public:
    PtyResponder() {
        int slave;
        if (::openpty(&m_master, &slave, nullptr, nullptr, nullptr) != 0) return;
        char name[128] = {};
        ::ttyname_r(slave, name, sizeof name);
        m_path = name;
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::close(slave);
        m_thread = std::thread([this] {
            std::string pending;
            pollfd p{m_master, POLLIN, 0};
            while (m_running) {
                if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
                char buf[64];
                ssize_t n = ::read(m_master, buf, sizeof buf);
                for (ssize_t i = 0; i < n; ++i) {
                    pending += buf[i];
                    if (pending.size() == 3 && pending[0] == 'm' && pending[1] == 'r') {
                        const char reply = 0x5A;
                        if (::write(m_master, &reply, 1) != 1) return;
                        pending.clear();
                    } else if (pending[0] != 'm' || pending.size() >= 4) {
                        pending.clear();
                    }
                }
            }
        });
    }
    ~PtyResponder() {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        if (m_master >= 0) ::close(m_master);
    }
    const std::string& path() const { return m_path; }

private:
    int m_master = -1;
    std::string m_path;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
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
    std::unique_ptr<test::BoardSimProcess> board;
    std::unique_ptr<PtyResponder> responder;
    std::string path;
    if (!sim.empty()) {
        board = std::make_unique<test::BoardSimProcess>(std::vector<std::string>{"--chip", "24C02"},
                                                        std::filesystem::path(), sim);
        path = board->path();
        state.SetLabel("zanto-board-sim");
    } else {
        responder = std::make_unique<PtyResponder>();
        path = responder->path();
        state.SetLabel("pty responder (no zanto-board-sim)");
    }
    if (path.empty()) {
        state.SkipWithError("no pty");
        return;
    }
    MemorySettings settings;
    settings.save("Ports", "COM1", path);
    RealSerialPort port(settings);
    SteadyClock clock;
    test::RecordingHost host;
    host.record = false;
    Link link(port, clock, host);
    port.setPortNumber(1);
    if (!port.open()) {
        state.SkipWithError(port.errorText().c_str());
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
    int master, slave;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        state.SkipWithError("no pty");
        return;
    }
    char name[128] = {};
    ::ttyname_r(slave, name, sizeof name);
    MemorySettings settings;
    settings.save("Ports", "COM1", name);
    RealSerialPort port(settings);
    SteadyClock clock;
    test::RecordingHost host;
    host.record = false;
    Link link(port, clock, host);
    port.setPortNumber(1);
    if (!port.open()) {
        state.SkipWithError(port.errorText().c_str());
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
    port.close();
    ::close(slave);
    ::close(master);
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
