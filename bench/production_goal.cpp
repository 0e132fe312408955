// A production run end to end: zanto-cli program numbers 100 chips (default) on 3 simulated
// boards that take real 9600 bit/s line time, with faults on about one chip in ten: chips that
// refuse writes, a board silent from the start, a board that goes silent mid-run, a board killed
// with SIGKILL mid-run and started again, and a zanto-cli run killed with SIGKILL mid-run and
// run again. Prints what the log and the chips show, and the time of a round on every board
// against a chip on one board alone. Exit status 0 when the goal holds: no number on two chips,
// no torn or lost log line, every failed chip in the log with its reason, and the boards'
// round at most 1.1 times one board's chip. zanto-cli runs with its default (strict) link;
// --fast gives it --fast.
//
//   bench_production_goal [--chips N] [--boards N] [--unpaced] [--fast] [--integrity-only]
//                         [--keep DIR]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "production/ProductionLog.h"
#include "support/BoardSimProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"
#include "support/Images.h"

namespace zanto::test {
namespace {

namespace fs = std::filesystem;

// Where the number goes: six ASCII digits at 0xF0, which the image holds as 0xEE. A chip whose
// six bytes are all digits carries a number; some digits only, a stamp cut short.
constexpr std::size_t kSerialAt = 0xF0;
constexpr std::size_t kSerialBytes = 6;

enum class Fault { None, WriteProtect, SilentFromStart, GoesSilent, BoardKilled, RunKilled };

const char* faultName(Fault f) {
    switch (f) {
        case Fault::None:
            return "none";
        case Fault::WriteProtect:
            return "write-protected chip";
        case Fault::SilentFromStart:
            return "silent board";
        case Fault::GoesSilent:
            return "board goes silent mid-run";
        case Fault::BoardKilled:
            return "board killed (SIGKILL) mid-run";
        case Fault::RunKilled:
            return "zanto-cli killed (SIGKILL) mid-run";
    }
    return "";
}

struct Options {
    int chips = 100;
    int boards = 3;
    bool paced = true;
    bool fast = false;
    // Judge only what must hold on any machine (the numbers, the log, the reasons); the time
    // ratio and failures of a starved machine are shown, not judged (as a suite's test).
    bool integrityOnly = false;
    std::string keep;
};

struct ChipRecord {
    int round = 0;
    int port = 0;
    Fault fault = Fault::None;
    fs::path file;  // the board's saved chip; missing when the board was killed
};

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The number a chip carries, if it carries a whole one; `partial` when the stamp was cut short.
std::optional<std::uint64_t> serialOnChip(const std::string& chip, bool& partial) {
    partial = false;
    if (chip.size() < kSerialAt + kSerialBytes) return std::nullopt;
    std::uint64_t v = 0;
    int digits = 0;
    for (std::size_t i = 0; i < kSerialBytes; ++i) {
        const char c = chip[kSerialAt + i];
        if (c >= '0' && c <= '9') {
            v = v * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
        }
    }
    if (digits == 0) return std::nullopt;
    if (digits != static_cast<int>(kSerialBytes)) {
        partial = true;
        return std::nullopt;
    }
    return v;
}

int run(const Options& opt) {
    TempDir tmp("zanto-production-goal");
    const fs::path dir = opt.keep.empty() ? tmp.path() : fs::path(opt.keep);
    fs::create_directories(dir / "chips");
    auto image = randomBytes(256, 27);
    for (std::size_t i = 0; i < kSerialBytes; ++i)
        image[kSerialAt + i] = 0xEE;
    writeFile(dir / "image.bin", std::string(image.begin(), image.end()));
    const fs::path log = dir / "run.log";
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.string()};

    // The rounds: first one board alone (its time per chip), then every board at once with the
    // faults spread over the run.
    const int alone = 3;
    std::vector<std::vector<Fault>> rounds;
    for (int i = 0; i < alone; ++i)
        rounds.push_back({Fault::None});
    // Round of the all-board part -> (board index, fault); a killed run strikes every board.
    std::map<int, std::pair<int, Fault>> faults = {
        {1, {1, Fault::WriteProtect}},    {3, {2, Fault::WriteProtect}},
        {5, {0, Fault::SilentFromStart}}, {6, {-1, Fault::RunKilled}},
        {8, {1, Fault::GoesSilent}},      {11, {2, Fault::BoardKilled}},
        {14, {0, Fault::WriteProtect}},   {22, {1, Fault::WriteProtect}},
    };

    int planned = alone;
    for (int r = 0; planned < opt.chips; ++r) {
        const int n = std::min(opt.boards, opt.chips - planned);
        std::vector<Fault> round(static_cast<std::size_t>(n), Fault::None);
        if (auto it = faults.find(r); it != faults.end()) {
            if (it->second.second == Fault::RunKilled) {
                std::fill(round.begin(), round.end(), Fault::RunKilled);
            } else if (it->second.first < n) {
                round[static_cast<std::size_t>(it->second.first)] = it->second.second;
            }
        }
        rounds.push_back(round);
        planned += n;
    }
    // A killed run must not be the last: the next one settles what it left open.
    if (std::find(rounds.back().begin(), rounds.back().end(), Fault::RunKilled) !=
        rounds.back().end())
        std::fill(rounds.back().begin(), rounds.back().end(), Fault::None);

    std::vector<ChipRecord> chips;
    std::vector<double> aloneTimes;
    std::vector<double> allTimes;
    bool first = true;
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        const std::vector<Fault>& round = rounds[r];
        std::vector<std::unique_ptr<BoardSimProcess>> boards;
        std::string ports;
        for (std::size_t p = 0; p < round.size(); ++p) {
            const int com = static_cast<int>(p) + 1;
            ChipRecord c{
                static_cast<int>(r), com, round[p],
                dir / "chips" / ("r" + std::to_string(r) + "p" + std::to_string(com) + ".bin")};
            std::vector<std::string> o{"--chip", "24C02",        "--com", std::to_string(com),
                                       "--save", c.file.string()};
            if (opt.paced) o.push_back("--pace");
            if (c.fault == Fault::WriteProtect) o.push_back("--write-protect");
            if (c.fault == Fault::SilentFromStart) o.push_back("--silent");
            boards.push_back(std::make_unique<BoardSimProcess>(o, dir));
            if (!boards.back()->ok()) {
                std::fprintf(stderr, "production_goal: zanto-board-sim did not start\n");
                return 2;
            }
            chips.push_back(c);
            ports += (ports.empty() ? "" : ",") + std::to_string(com);
        }
        std::vector<std::string> args = {
            cliPath(),  "--port",       ports,     "--device",
            "24C02",    "-q",           "program", (dir / "image.bin").string(),
            "--serial", "0xF0:6:ascii", "--log",   log.string()};
        // The link as zanto-cli sets it by default (strict); --fast adds it in fast mode.
        if (opt.fast) args.push_back("--fast");
        if (first) args.insert(args.end(), {"--serial-start", "1000"});
        first = false;
        const double start = now();
        ChildProcess cli(args, env);
        // The mid-run faults strike while the image is being written.
        const double strikeAt = opt.paced ? 1.5 : 0.15;
        bool struck = false;
        std::vector<pid_t> stopped;
        while (!cli.wait(0.02)) {
            if (struck || now() - start < strikeAt) continue;
            struck = true;
            for (std::size_t p = 0; p < round.size(); ++p) {
                if (round[p] == Fault::GoesSilent) boards[p]->stop(SIGSTOP, 0);
                if (round[p] == Fault::BoardKilled) boards[p]->stop(SIGKILL, 0);
            }
            if (round.front() == Fault::RunKilled) cli.signal(SIGKILL);
        }
        const double seconds = now() - start;
        const bool faultless =
            std::all_of(round.begin(), round.end(), [](Fault f) { return f == Fault::None; });
        if (faultless) (round.size() == 1 && r < alone ? aloneTimes : allTimes).push_back(seconds);
        for (std::size_t p = 0; p < round.size(); ++p) {
            if (round[p] == Fault::GoesSilent) boards[p]->stop(SIGCONT, 0);
            if (round[p] == Fault::BoardKilled) boards[p]->wait(5);
        }
        boards.clear();  // SIGTERM: each board saves its chip
        std::fprintf(stderr, "round %zu: %zu chips, %.2fs, exit %d\n", r + 1, round.size(), seconds,
                     cli.result().status);
    }

    // What the log says.
    const std::string text = readFile(log);
    const LogScan scan = ScanLog(text);
    struct Number {
        int reservations = 0;
        int results = 0;
        std::string result;
        std::string reason;
    };
    std::map<std::uint64_t, Number> numbers;
    std::size_t start = 0;
    int failuresWithoutReason = 0;
    int failedUnnumbered = 0;
    std::vector<std::string> unnumberedReasons;
    while (start < scan.completeBytes) {
        const std::size_t end = text.find('\n', start);
        const auto e = ParseLogLine(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (!e) continue;
        if (!e->serial) {
            // A chip found wanting before it took a number (no chip, no board).
            ++failedUnnumbered;
            if (e->result == "ok" || e->reason.empty()) ++failuresWithoutReason;
            unnumberedReasons.push_back(e->reason);
            continue;
        }
        Number& n = numbers[*e->serial];
        if (e->result == "reserved") {
            ++n.reservations;
        } else {
            ++n.results;
            n.result = e->result;
            n.reason = e->reason;
            if (e->result != "ok" && e->reason.empty()) ++failuresWithoutReason;
        }
    }
    int reservedTwice = 0;
    int lost = 0;
    int ok = 0;
    int failed = 0;
    for (const auto& [serial, n] : numbers) {
        reservedTwice += n.reservations > 1;
        lost += n.reservations != 1 || n.results != 1;
        ok += n.result == "ok";
        failed += n.results == 1 && n.result != "ok";
    }

    // What the chips say.
    std::map<std::uint64_t, int> onChips;
    int partialStamps = 0;
    int okChipsWrong = 0;
    int notInLog = 0;
    std::map<Fault, int> faultCount;
    for (const ChipRecord& c : chips) {
        const std::string chip = readFile(c.file);  // empty when the board was killed
        bool partial = false;
        const auto serial = serialOnChip(chip, partial);
        partialStamps += partial;
        if (c.fault != Fault::None) ++faultCount[c.fault];
        if (!serial) continue;
        ++onChips[*serial];
        auto it = numbers.find(*serial);
        if (it == numbers.end()) {
            ++notInLog;
            continue;
        }
        if (it->second.result == "ok") {
            auto want = image;
            std::string digits = std::to_string(*serial);
            digits.insert(0, kSerialBytes - digits.size(), '0');
            for (std::size_t i = 0; i < kSerialBytes; ++i)
                want[kSerialAt + i] = static_cast<std::uint8_t>(digits[i]);
            okChipsWrong += chip != std::string(want.begin(), want.end());
        }
    }
    int duplicates = 0;
    for (const auto& [serial, count] : onChips)
        duplicates += count > 1;
    // Every chip of the run is one number of the log (a failed chip whose stamp never came is
    // found through the count).
    const int attempted = static_cast<int>(chips.size());
    const int faulty = static_cast<int>(std::count_if(
        chips.begin(), chips.end(), [](const ChipRecord& c) { return c.fault != Fault::None; }));
    // Without line time a run can end before a mid-run fault strikes: those chips may end ok.
    const int sureToFail =
        static_cast<int>(std::count_if(chips.begin(), chips.end(), [&opt](const ChipRecord& c) {
            return c.fault == Fault::WriteProtect || c.fault == Fault::SilentFromStart ||
                   (opt.paced && c.fault != Fault::None);
        }));

    std::printf(
        "chips %d on %d boards (%s line): %d ok, %d failed (%d before taking a number), "
        "%d log numbers\n",
        attempted, opt.boards, opt.paced ? "9600 bit/s" : "unpaced", ok, failed + failedUnnumbered,
        failedUnnumbered, static_cast<int>(numbers.size()));
    std::printf("faults injected on %d chips:", faulty);
    for (const auto& [f, n] : faultCount)
        std::printf(" %s %d;", faultName(f), n);
    std::printf("\n");
    std::printf("numbers on two chips %d, reserved twice %d, on a chip but not in the log %d\n",
                duplicates, reservedTwice, notInLog);
    std::printf(
        "log lines %zu: torn %s, not log lines %zu, numbers without exactly one result %d, "
        "failures without a reason %d\n",
        scan.lines, scan.tornBytes != 0 ? "1" : "0", scan.badLines, lost, failuresWithoutReason);
    std::printf("chips logged ok but not image + number %d, stamps cut short %d\n", okChipsWrong,
                partialStamps);
    for (const auto& [serial, n] : numbers)
        if (n.result != "ok")
            std::printf("  failed %llu: %s\n", static_cast<unsigned long long>(serial),
                        n.reason.c_str());
    for (const std::string& reason : unnumberedReasons)
        std::printf("  failed without a number: %s\n", reason.c_str());
    const double one = median(aloneTimes);
    const double all = median(allTimes);
    const double ratio = one > 0 ? all / one : 0;
    // Without line time the ratio measures the machine, not the boards: shown, not judged.
    std::printf("one board %.2f s a chip, %d boards %.2f s a round: ratio %.3f (%s)\n", one,
                opt.boards, all, ratio, opt.paced ? "goal <= 1.10" : "unpaced, not judged");

    // A zanto-cli killed before its chip took a number leaves no line for it, rightly: no
    // number was used. Only those chips may be missing from the log.
    const int killedUnlogged =
        static_cast<int>(std::count_if(chips.begin(), chips.end(), [](const ChipRecord& c) {
            return c.fault == Fault::RunKilled;
        }));
    // Chips that failed without a fault of their own (a link time-out on a loaded machine):
    // each is in the log with its reason like any other, and its number is not used again.
    const int unexpected = std::max(0, attempted - faulty - ok);
    std::printf("failed without an injected fault %d%s\n", unexpected,
                opt.paced ? "" : " (unpaced: counted, not judged)");
    const bool goal =
        duplicates == 0 && reservedTwice == 0 && notInLog == 0 && lost == 0 &&
        scan.tornBytes == 0 && scan.badLines == 0 && failuresWithoutReason == 0 &&
        okChipsWrong == 0 && ok + failed + failedUnnumbered <= attempted &&
        ok + failed + failedUnnumbered + killedUnlogged >= attempted &&
        ok <= attempted - sureToFail &&
        (!opt.paced || opt.integrityOnly || (unexpected == 0 && ratio > 0 && ratio <= 1.10));
    std::printf("goal %s\n", goal ? "met" : "NOT met");
    return goal ? 0 : 1;
}

}  // namespace
}  // namespace zanto::test

int main(int argc, char** argv) {
    zanto::test::Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--chips" && i + 1 < argc) {
            opt.chips = std::atoi(argv[++i]);
        } else if (a == "--boards" && i + 1 < argc) {
            opt.boards = std::atoi(argv[++i]);
        } else if (a == "--unpaced") {
            opt.paced = false;
        } else if (a == "--fast") {
            opt.fast = true;
        } else if (a == "--integrity-only") {
            opt.integrityOnly = true;
        } else if (a == "--keep" && i + 1 < argc) {
            opt.keep = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench_production_goal [--chips N] [--boards N] [--unpaced] "
                         "[--fast] [--integrity-only] [--keep DIR]\n");
            return 2;
        }
    }
    if (opt.chips < 4 || opt.boards < 1 || opt.boards > 20) return 2;
    return zanto::test::run(opt);
}
