// The editing goals on two 128 KiB images with 1000 differing ranges: the difference list
// (DiffRanges) ready in at most 20 ms, a find over 128 KiB in at most 5 ms; also an undo step of
// a whole-buffer change. Prints each against its goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "buffer/ByteSearch.h"
#include "buffer/EditHistory.h"
#include "buffer/ImageDiff.h"

namespace {

constexpr std::size_t kSize = std::size_t{1} << 17;

struct Images {
    Images() : a(kSize), b(kSize) {
        std::mt19937 rng(2);
        for (auto& v : a)
            v = static_cast<std::uint8_t>(rng());
        b = a;
        // 1000 ranges of 1 to 16 bytes, apart from each other.
        const std::size_t stride = kSize / 1000;
        for (std::size_t k = 0; k < 1000; ++k) {
            const std::size_t len = 1 + rng() % 16;
            for (std::size_t i = 0; i < len; ++i)
                b[k * stride + i] = static_cast<std::uint8_t>(~b[k * stride + i]);
        }
    }
    std::vector<std::uint8_t> a, b;
};

const Images& images() {
    static const Images im;
    return im;
}

void BM_DiffRanges128K(benchmark::State& st) {
    std::size_t n = 0;
    for (auto _ : st) {
        const auto r = zanto::DiffRanges(images().a, images().b);
        n = r.size();
        benchmark::DoNotOptimize(r);
    }
    st.counters["ranges"] = static_cast<double>(n);
}
BENCHMARK(BM_DiffRanges128K)->Unit(benchmark::kMicrosecond);

// The list as the compare window and zanto-cli diff print it: the ranges and their lines.
void BM_DiffList128K(benchmark::State& st) {
    for (auto _ : st) {
        std::string out;
        for (const auto& r : zanto::DiffRanges(images().a, images().b))
            out += zanto::DiffRangeText(r) + "\n";
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DiffList128K)->Unit(benchmark::kMicrosecond);

// The worst case of a find: no match, every start looked at. A pattern whose first byte is
// common (random data: 1 in 256) and one that starts with a wildcard (no first-byte skip).
void BM_FindNoMatch128K(benchmark::State& st) {
    const auto p = zanto::ParseHexPattern("5A 00 FF 00 FF 00 FF 00");
    for (auto _ : st) {
        auto hit = zanto::FindPattern(images().a, *p, 0, true);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_FindNoMatch128K)->Unit(benchmark::kMicrosecond);

void BM_FindWildcardFirst128K(benchmark::State& st) {
    const auto p = zanto::ParseHexPattern("?? 00 FF 00 FF 00 FF 00");
    for (auto _ : st) {
        auto hit = zanto::FindPattern(images().a, *p, 0, false);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_FindWildcardFirst128K)->Unit(benchmark::kMicrosecond);

void BM_FindTextWithDots128K(benchmark::State& st) {
    const auto p = zanto::ParseTextPattern("\xEF\xBD\xA5\xEF\xBD\xA5ZANTO");
    for (auto _ : st) {
        auto hit = zanto::FindPattern(images().a, *p, 0, true);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_FindTextWithDots128K)->Unit(benchmark::kMicrosecond);

// A load over the whole buffer recorded, undone and redone.
void BM_UndoRedoWholeBuffer128K(benchmark::State& st) {
    for (auto _ : st) {
        zanto::EditHistory h;
        std::vector<std::uint8_t> buffer = images().b;
        h.recordImages(images().a, images().b, "load");
        h.undo(buffer);
        h.redo(buffer);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_UndoRedoWholeBuffer128K)->Unit(benchmark::kMicrosecond);

class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.iterations > 0 && !r.error_occurred && r.run_type == Run::RT_Iteration)
                m_us[r.run_name.function_name] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double at(const std::string& name) const {
        auto it = m_us.find(name);
        return it == m_us.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_us;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double list = reporter.at("BM_DiffList128K");
    double find = 0;
    for (const char* name :
         {"BM_FindNoMatch128K", "BM_FindWildcardFirst128K", "BM_FindTextWithDots128K"})
        find = std::max(find, reporter.at(name));
    if (list > 0)
        std::printf("difference list of 1000 ranges in 128 KiB: %.2f ms (goal <= 20 ms)\n",
                    list / 1000);
    if (find > 0) std::printf("slowest find over 128 KiB: %.2f ms (goal <= 5 ms)\n", find / 1000);
    benchmark::Shutdown();
    return 0;
}
