// Intel HEX and S-record load and save of a 128 KiB image (the 24C1024), against srec_cat doing
// the same conversions (read Intel HEX, write Intel HEX; read S-records, write S-records) in the
// same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "buffer/DeviceState.h"
#include "hexfile/IntelHex.h"
#include "hexfile/SRecord.h"

namespace {

namespace fs = std::filesystem;

// The size as a power of two: 1 << 17 = 131072 bytes. MemSize takes the exponent and DataBuf the
// byte count, so both must come from this one constant.
constexpr int kMemSize = 17;

struct Files {
    // One random image feeds every input here: the HEX text in memory, the HEX file and the
    // S-record file. The random directory name keeps runs at the same time apart, while the fixed
    // seed 1 gives the same bytes in each run, so times can be compared.
    Files() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("zanto-hexbench-" + std::to_string(rd()));
        fs::create_directories(dir);
        zanto::DeviceState s;
        s.MemSize = kMemSize;
        s.DataBuf.resize(std::size_t{1} << kMemSize);
        std::mt19937 rng(1);
        for (auto& b : s.DataBuf)
            b = static_cast<std::uint8_t>(rng());
        image = s.DataBuf;
        input = (dir / "in.hex").string();
        text = zanto::FormatHexText(s.DataBuf);
        zanto::SaveHexFile(input, s);
        srecInput = (dir / "in.s28").string();
        zanto::SaveSrecFile(srecInput, s);
    }
    ~Files() {
        // With an error code remove_all reports a file system error instead of throwing, which
        // would end the process from inside a destructor. A failed removal leaves the directory
        // behind.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::string input;
    std::string srecInput;
    std::string text;
    std::vector<std::uint8_t> image;
};

// Built on the first call and destroyed at normal exit, which removes the directory. A run
// filtered to BM_SrecCatStartOnly never calls it and writes no files.
Files& files() {
    static Files f;
    return f;
}

void BM_LoadText128K(benchmark::State& st) {
    zanto::DeviceState s;
    s.MemSize = kMemSize;
    for (auto _ : st) {
        auto r = zanto::LoadHexText(files().text, s);
        benchmark::DoNotOptimize(r);
    }
    // The rate counts characters of HEX text, not chip bytes. Each data byte takes two hex digits
    // plus its share of the record framing, so the figure is more than twice the image bytes per
    // second.
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * files().text.size()));
}
BENCHMARK(BM_LoadText128K)->Unit(benchmark::kMicrosecond);

void BM_FormatText128K(benchmark::State& st) {
    for (auto _ : st) {
        std::string t = zanto::FormatHexText(files().image);
        benchmark::DoNotOptimize(t);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * files().text.size()));
}
BENCHMARK(BM_FormatText128K)->Unit(benchmark::kMicrosecond);

void BM_LoadFile128K(benchmark::State& st) {
    zanto::DeviceState s;
    s.MemSize = kMemSize;
    for (auto _ : st) {
        auto r = zanto::LoadHexFile(files().input, s);
        if (!r.loaded) st.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadFile128K)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveFile128K(benchmark::State& st) {
    zanto::DeviceState s;
    s.MemSize = kMemSize;
    // The image is copied before the loop, so the timed part is the save alone. Each iteration
    // rewrites the same output file.
    s.DataBuf = files().image;
    const std::string out = (files().dir / "ours.hex").string();
    for (auto _ : st) {
        auto r = zanto::SaveHexFile(out, s);
        if (!r.saved) st.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveFile128K)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same conversion as one load plus one save: file in, file out.
void BM_ZantoConvert128K(benchmark::State& st) {
    zanto::DeviceState s;
    s.MemSize = kMemSize;
    const std::string out = (files().dir / "ours.hex").string();
    for (auto _ : st) {
        // The load fills s and the save writes that same s, so the order matters; || skips the
        // save when the load has failed.
        if (!zanto::LoadHexFile(files().input, s).loaded || !zanto::SaveHexFile(out, s).saved)
            st.SkipWithError("convert failed");
    }
}
BENCHMARK(BM_ZantoConvert128K)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SrecCatConvert128K(benchmark::State& st) {
    // std::system hands this to a shell, and the single quotes keep a temporary path with spaces
    // in one piece. The measured time therefore includes starting the shell as well as srec_cat.
    const std::string cmd = "srec_cat '" + files().input + "' -intel -o '" +
                            (files().dir / "theirs.hex").string() + "' -intel";
    for (auto _ : st) {
        if (std::system(cmd.c_str()) != 0) st.SkipWithError("srec_cat failed (package srecord)");
    }
}
// The child process runs outside this one: only the wall clock sees it.
BENCHMARK(BM_SrecCatConvert128K)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What srec_cat costs before it converts anything: process start and exit.
void BM_SrecCatStartOnly(benchmark::State& st) {
    // Goes through the shell like the conversions do, so main can subtract this time from theirs.
    for (auto _ : st) {
        if (std::system("srec_cat -VERSion >/dev/null") != 0)
            st.SkipWithError("srec_cat failed (package srecord)");
    }
}
BENCHMARK(BM_SrecCatStartOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SrecLoadFile128K(benchmark::State& st) {
    zanto::DeviceState s;
    s.MemSize = kMemSize;
    for (auto _ : st) {
        auto r = zanto::LoadSrecFile(files().srecInput, s);
        if (!r.loaded) st.SkipWithError("load failed");
    }
}
BENCHMARK(BM_SrecLoadFile128K)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ZantoSrecConvert128K(benchmark::State& st) {
    zanto::DeviceState s;
    s.MemSize = kMemSize;
    const std::string out = (files().dir / "ours.s28").string();
    for (auto _ : st) {
        if (!zanto::LoadSrecFile(files().srecInput, s).loaded || !zanto::SaveSrecFile(out, s).saved)
            st.SkipWithError("convert failed");
    }
}
BENCHMARK(BM_ZantoSrecConvert128K)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SrecCatSrecConvert128K(benchmark::State& st) {
    const std::string cmd = "srec_cat '" + files().srecInput + "' -motorola -o '" +
                            (files().dir / "theirs.s28").string() + "' -motorola";
    for (auto _ : st) {
        if (std::system(cmd.c_str()) != 0) st.SkipWithError("srec_cat failed (package srecord)");
    }
}
BENCHMARK(BM_SrecCatSrecConvert128K)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps the time per iteration of every benchmark to print the ratios at the end. With
// --benchmark_repetitions the runs come with aggregate rows (mean, median, stddev, cv) of the
// same name: the median counts then, and never a spread row read as a time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Collects the times first, then passes the runs on unchanged so that the usual console table
    // still appears.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.iterations <= 0 || r.error_occurred) continue;
            // The bare function name, without suffixes such as "/real_time" that UseRealTime adds
            // to the full name; main looks the results up by it.
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate) {
                // Adjusted times are in each benchmark's own unit. All those compared in main use
                // microseconds, so they can be divided directly and printed as us.
                if (r.aggregate_name == "median") m_median[name] = r.GetAdjustedRealTime();
            } else {
                m_sum[name] += r.GetAdjustedRealTime();
                ++m_count[name];
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median if there is one, otherwise the mean of the plain runs, and 0 for a benchmark that
    // was filtered out or failed. Runs of 900, 1000 and 1400 us give 1000 with a median row and
    // 1100 without. m_sum and m_count are filled together, so at(name) finds its entry.
    double at(const std::string& name) const {
        if (auto it = m_median.find(name); it != m_median.end()) return it->second;
        auto it = m_sum.find(name);
        return it == m_sum.end() ? 0 : it->second / m_count.at(name);
    }

private:
    std::map<std::string, double> m_median;
    std::map<std::string, double> m_sum;
    std::map<std::string, int> m_count;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.at("BM_ZantoConvert128K");
    const double theirs = reporter.at("BM_SrecCatConvert128K");
    const double start = reporter.at("BM_SrecCatStartOnly");
    // A zero means no result, so this also guards the division. With ours 2000, theirs 10000 and
    // start 4000 us, the ratios printed are 5.0 and then (10000 - 4000) / 2000 = 3.0.
    if (ours > 0 && theirs > 0) {
        std::printf(
            "128 KiB Intel HEX -> Intel HEX: zanto %.0f us, srec_cat %.0f us: srec_cat/zanto = "
            "%.1f\n",
            ours, theirs, theirs / ours);
        // Noise can make the bare start look as long as a conversion; the difference would then be
        // zero or negative and the ratio meaningless.
        if (start > 0 && theirs > start)
            std::printf("without srec_cat's process start (%.0f us): srec_cat/zanto = %.1f\n",
                        start, (theirs - start) / ours);
    }
    const double srecLoad = reporter.at("BM_SrecLoadFile128K");
    const double srecOurs = reporter.at("BM_ZantoSrecConvert128K");
    const double srecTheirs = reporter.at("BM_SrecCatSrecConvert128K");
    // Only the load counts towards the goal: 1500 us against 6000 us for srec_cat gives 0.250.
    if (srecLoad > 0 && srecTheirs > 0) {
        // The goal: a load in at most half of srec_cat's whole run on the same file.
        std::printf(
            "128 KiB S-records: zanto load %.0f us, load + save %.0f us, srec_cat %.0f us: "
            "load/srec_cat = %.3f (goal <= 0.5)\n",
            srecLoad, srecOurs, srecTheirs, srecLoad / srecTheirs);
    }
    benchmark::Shutdown();
    // The goal is printed but not enforced: the exit code is 0 even when the ratio is above 0.5.
    return 0;
}
