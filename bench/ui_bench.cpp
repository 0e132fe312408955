// The main window's costs: a full grid rebuild of the largest buffer, one edit in the data-modify
// panel, and the start routine up to the main window shown. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_ui
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "app/DeviceFile.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "ui/CompareWindow.h"
#include "ui/StartUp.h"
#include "ui/frmMain.h"

namespace {

// 24C1024: 131072 bytes, 8192 grid rows.
zanto::DeviceTable largestDevice() {
    // The fourth token, 17, is the address width: 2^17 = 131072 bytes, and at 16 bytes a row that
    // gives the 8192 rows.
    return zanto::ParseDeviceFile(
        "24C1024 (1Mbit) 2 17 256 2 0 note 1.8V 1M 131072x8 5ms 1MHz\r\n");
}

// The window is built from the state and the settings, so it is declared last: members are
// destroyed in reverse order, and it goes before them.
struct Window {
    zanto::MemorySettings settings;
    zanto::DeviceState state;
    std::unique_ptr<zanto::frmMain> w;
    Window() {
        w = std::make_unique<zanto::frmMain>(state, settings);
        w->LoadDeviceTable(largestDevice(), nullptr);
        w->show();
        // Since 37 is odd, 256 consecutive bytes all differ; index 7 gives 259, stored as 0x03.
        for (std::size_t i = 0; i < state.DataBuf.size(); ++i) {
            state.DataBuf[i] = static_cast<std::uint8_t>(i * 37);
        }
        // Events queued by show() are handled here, so that they do not fall into the first timed
        // iteration.
        QCoreApplication::processEvents();
    }
};

void BM_GridFill128KiB(benchmark::State& bench) {
    Window win;
    for (auto _ : bench) {
        win.w->GridFill();
        // Paint what the user then sees.
        win.w->MSFGrid1()->viewport()->repaint();
    }
    bench.SetLabel("8192 rows, rebuild + repaint");
}
BENCHMARK(BM_GridFill128KiB)->Unit(benchmark::kMillisecond);

// The difference from BM_GridFill128KiB is the cost of painting after a rebuild.
void BM_GridFill128KiBNoPaint(benchmark::State& bench) {
    Window win;
    for (auto _ : bench)
        win.w->GridFill();
    bench.SetLabel("8192 rows, rebuild only");
}
BENCHMARK(BM_GridFill128KiBNoPaint)->Unit(benchmark::kMillisecond);

// repaint() paints at once, where update() would only queue a paint event that this loop never
// processes.
void BM_GridRepaint(benchmark::State& bench) {
    Window win;
    for (auto _ : bench)
        win.w->MSFGrid1()->viewport()->repaint();
    bench.SetLabel("visible rows painted");
}
BENCHMARK(BM_GridRepaint)->Unit(benchmark::kMillisecond);

void BM_PanelEdit128KiB(benchmark::State& bench) {
    Window win;
    win.w->setGridCell(4096, 8);
    win.w->MSFGrid1_Click();
    // The index flips 1, 0, 1, so A5 and 5A alternate. Setting a line edit to the text it already
    // holds signals no change, and the edit would then cost almost nothing.
    const QString values[2] = {QStringLiteral("5A"), QStringLiteral("A5")};
    int i = 0;
    for (auto _ : bench) {
        // Byte, grid cell, the other three forms, the row's text and the checksum of the whole
        // buffer.
        win.w->Text_modify_hex()->setText(values[i ^= 1]);
    }
    bench.SetLabel("hex box edit, checksum over 131072 bytes");
}
BENCHMARK(BM_PanelEdit128KiB)->Unit(benchmark::kMicrosecond);

// The compare window's list of 1000 differing ranges in 128 KiB and the grid's marks, from a new
// other image (goal: ready in at most 20 ms), and again after an edit of the buffer.
void BM_CompareList128KiB(benchmark::State& bench) {
    Window win;
    std::vector<std::uint8_t> other = win.state.DataBuf;
    for (std::size_t k = 0; k < 1000; ++k)
        for (std::size_t i = 0; i < 1 + k % 16; ++i)
            other[k * 131 + i] = static_cast<std::uint8_t>(~other[k * 131 + i]);
    win.w->mnuFileCompare_Click();
    zanto::CompareWindow* compare = win.w->compareWindow();
    for (auto _ : bench) {
        compare->setOther(other, QStringLiteral("other.hex"));
        QCoreApplication::processEvents();
    }
    if (compare->ranges().size() != 1000) bench.SkipWithError("not 1000 ranges");
    bench.SetLabel("1000 ranges listed and marked");
}
BENCHMARK(BM_CompareList128KiB)->Unit(benchmark::kMillisecond);

void BM_StartUpToMainWindow(benchmark::State& bench) {
    QTemporaryDir lock;
    for (auto _ : bench) {
        zanto::MemorySettings settings;
        auto program = std::make_unique<zanto::Application>(
            settings, zanto::Application::Options{QStringLiteral(ZANTO_BIN_DIR), lock.path(),
                                                  [](const QString&, const QString&) {}, [] {}});
        if (!program->start()) bench.SkipWithError("start-up failed");
        // Tearing the program down and handling its leftover events stay out of the measured time.
        // The reset also destroys the program before the settings it was given.
        bench.PauseTiming();
        program.reset();
        QCoreApplication::processEvents();
        bench.ResumeTiming();
    }
    bench.SetLabel("splash, device file, window load, 24C01 grid, shown");
}
BENCHMARK(BM_StartUpToMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen while QApplication is constructed, so the variable has to be set
    // before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options out of argc and argv first, and the benchmark library parses what
    // remains.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
