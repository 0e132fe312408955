// The window's own CPU while a paced Block Read waits on the line: zanto-board-sim --pace on a
// pseudo terminal takes each byte's real 9600 bit/s time, the main window reads through the real
// serial port as the program does. Prints the process's CPU seconds over the wall seconds of a
// few seconds in the middle of the read, in percent of one core (the goal is 5 % at most), for
// bus commands (firmware 5) and port commands (firmware 4).
//   QT_QPA_PLATFORM=offscreen bench_window_cpu
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <string>

#include "app/DeviceFile.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "support/BoardSimProcess.h"
#include "ui/frmMain.h"

namespace {

double cpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// args: firmware (0 = 4.10, 1 = 5.00)
void BM_WindowCpuDuringPacedRead(benchmark::State& st) {
    const char* fw = st.range(0) != 0 ? "5.00" : "4.10";
    QTemporaryDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    zanto::test::BoardSimProcess board({"--chip", "24C64", "--fw", fw, "--pace", "--com", "1"},
                                       runtime.path().toStdString());
    if (!board.ok()) {
        st.SkipWithError("zanto-board-sim did not start");
        return;
    }
    zanto::MemorySettings settings;
    zanto::Settings(settings).setComNo(0);
    zanto::DeviceState state;
    zanto::frmMain w(state, settings);
    w.LoadDeviceTable(zanto::LoadDeviceFile(ZANTO_BIN_DIR "/zanto.ini"), nullptr);
    w.show();
    const auto& rows = w.deviceTable().DevTable;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Name == "24C64") w.selectDevice(static_cast<int>(i));
    w.CmbSize()->setCurrentIndex(w.CmbSize()->count() - 1);
    w.CmbSize_Click();

    constexpr double kSettle = 1.0;   // port open, connection check, the first bytes
    constexpr double kMeasure = 4.0;  // well inside the read (26 s at firmware 5)
    double cpu = 0;
    double wall = 0;
    for (auto _ : st) {
        double cpu0 = 0;
        QElapsedTimer clock;
        // Runs inside the read, from the events its waits let through.
        QTimer::singleShot(static_cast<int>(kSettle * 1000), &w, [&] {
            cpu0 = cpuSeconds();
            clock.start();
        });
        QTimer::singleShot(static_cast<int>((kSettle + kMeasure) * 1000), &w, [&] {
            cpu += cpuSeconds() - cpu0;
            wall += static_cast<double>(clock.nsecsElapsed()) * 1e-9;
            w.Cmd_Cancel_Click();
        });
        w.Cmd_READ_all_Click();
    }
    st.counters["cpu_pct_of_core"] = wall > 0 ? 100.0 * cpu / wall : 0;
    st.counters["wall_s"] = wall;
}
BENCHMARK(BM_WindowCpuDuringPacedRead)
    ->ArgName("buscmd")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
