// 24Cxx block transfers against the in-process simulated board: bytes on the line per chip
// byte, the seconds a real 9600 bit/s line would take, and the host's own time for the same
// work. The ratio host/line shows how little of a transfer the PC side costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "commands/ChipCommands.h"
#include "i2c/Access24.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "sim/Board.h"
#include "sim/InProcessPort.h"
#include "support/RecordingHost.h"

namespace {

using namespace zanto;

// Time as the line sees it; the connection check's pause costs nothing here.
class LineClock : public Clock {
public:
    explicit LineClock(const sim::Board& board) : m_board(board) {}
    double now() override { return m_board.lineSeconds() + m_slept; }
    void sleepMs(int ms) override { m_slept += ms / 1000.0; }

private:
    const sim::Board& m_board;
    double m_slept = 0;
};

// args: range bytes, firmware (0 = port level 4.10, 1 = bus commands 5.00), write (0/1)
void BM_Block24(benchmark::State& st) {
    const int range = static_cast<int>(st.range(0));
    const bool busCommands = st.range(1) != 0;
    const bool write = st.range(2) != 0;

    sim::Board board("24C32");
    board.setFirmware(busCommands ? "5.00" : "4.10");
    sim::InProcessPort port(board);
    LineClock clock(board);
    DeviceState state;
    state.DevFamily = 2;
    state.MemSize = 12;
    state.PageSize = 32;
    state.AddrMode24 = 2;
    state.AccessSize = range == 4096 ? 12 : 8;
    state.resetBuffer();
    for (std::size_t i = 0; i < state.DataBuf.size(); ++i)
        state.DataBuf[i] = static_cast<std::uint8_t>(i * 37 + 11);
    MemorySettings settings;
    test::RecordingHost host(state);
    host.record = false;
    Link link(port, clock, host);
    Access24 access(link, state, host, settings);
    ChipCommands commands(link, state, host, &access, nullptr);

    double lineSeconds = 0;
    double hostSeconds = 0;
    std::uint64_t lineBytes = 0;
    for (auto _ : st) {
        board.resetStats();
        const double line0 = board.lineSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (write)
            commands.blockWrite();
        else
            commands.blockRead();
        hostSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        lineSeconds += board.lineSeconds() - line0;
        lineBytes += board.stats().bytesIn + board.stats().bytesOut;
        if (link.ErrFlag != 0) {
            st.SkipWithError(("transfer failed: " + host.panelText(1)).c_str());
            break;
        }
        board.advance(0.01);  // let the last page's write cycle end
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["line_bytes_per_chip_byte"] = static_cast<double>(lineBytes) / n / range;
    st.counters["line_s"] = lineSeconds / n;
    st.counters["host_s"] = hostSeconds / n;
    st.counters["host_over_line_pct"] = 100.0 * hostSeconds / lineSeconds;
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * range);
}

BENCHMARK(BM_Block24)
    ->ArgNames({"bytes", "buscmd", "write"})
    ->ArgsProduct({{256, 4096}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
