// zanto-cli program against zanto-board-sim boards: the chip's contents and serial number, the
// log's lines, failures with their reasons, continuing a log, a run killed at many points, and
// the question between chips on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/BoardSimProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"
#include "support/Images.h"

namespace zanto::test {
namespace {

namespace fs = std::filesystem;

std::vector<QJsonObject> logLines(const std::string& text) {
    std::vector<QJsonObject> v;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(l), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << l;
        v.push_back(doc.object());
    }
    return v;
}

std::uint64_t serialOf(const QJsonObject& o) {
    return static_cast<std::uint64_t>(o.value("serial").toInteger());
}

class ProgramCommand : public CliBoardTest {
protected:
    ProgramCommand() : CliBoardTest("zanto-cli-program") {}

    void SetUp() override {
        CliBoardTest::SetUp();
        if (IsSkipped()) return;
        image = randomBytes(256, 11);
        writeFile(dir / "image.bin", std::string(image.begin(), image.end()));
    }

    std::string path(const std::string& name) const { return "'" + (dir / name).string() + "'"; }
    std::string logText() const { return readFile(dir / "run.log"); }
    // A board on COM `com` whose chip is saved to chipN.bin when it stops.
    std::unique_ptr<BoardSimProcess> board(int com, std::vector<std::string> extra = {}) {
        std::vector<std::string> o{
            "--chip", "24C02",
            "--com",  std::to_string(com),
            "--save", (dir / ("chip" + std::to_string(com) + ".bin")).string()};
        o.insert(o.end(), extra.begin(), extra.end());
        auto b = std::make_unique<BoardSimProcess>(o, dir);
        EXPECT_TRUE(b->ok());
        return b;
    }
    std::vector<std::uint8_t> chip(int com) const {
        const std::string s = readFile(dir / ("chip" + std::to_string(com) + ".bin"));
        return {s.begin(), s.end()};
    }
    // zanto-cli program on COM1 with the test's image and log, for a process of its own.
    std::vector<std::string> programArgv(const std::vector<std::string>& more) const {
        std::vector<std::string> v = {cliPath(),
                                      "--port",
                                      "1",
                                      "--device",
                                      "24C02",
                                      "program",
                                      (dir / "image.bin").string(),
                                      "--log",
                                      (dir / "run.log").string()};
        v.insert(v.end(), more.begin(), more.end());
        return v;
    }
    std::string program(const std::string& more) {
        return "--device 24C02 program " + path("image.bin") + " --log " + path("run.log") + " " +
               more;
    }

    std::vector<std::uint8_t> image;
};

TEST_F(ProgramCommand, EachChipGetsTheImageAndItsOwnNumberAndEveryFailureItsReason) {
    auto ok = board(1);
    auto protectedChip = board(2, {"--write-protect"});
    auto silent = board(3, {"--silent"});
    const CliRun r = cli("--port 1,2,3 " + program("--serial 0xF0:4 --serial-start 1000"));
    EXPECT_EQ(r.status, 1) << r.err;
    // Each port's line at the end, as for the other commands.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\n1 ok CheckSum:[0-9A-F]{4} [0-9.]+s\n")))
        << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\n2 failed - [0-9.]+s\n"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\n3 failed - [0-9.]+s\n"))) << r.out;
    // Each chip the board answered for: its number reserved before it was written, then its
    // result. The silent board's chip was never found, so it took no number.
    const auto lines = logLines(logText());
    ASSERT_EQ(lines.size(), 5u) << logText();
    const std::string sha =
        QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(image.data()),
                                            static_cast<qsizetype>(image.size())),
                                 QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    std::map<std::string, std::vector<QJsonObject>> byPort;
    for (const QJsonObject& o : lines) {
        EXPECT_TRUE(std::regex_match(o.value("time").toString().toStdString(),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
        EXPECT_FALSE(o.value("host").toString().isEmpty());
        EXPECT_EQ(o.value("device").toString(), "24C02");
        EXPECT_EQ(o.value("image_sha256").toString().toStdString(), sha);
        EXPECT_EQ(o.value("version").toString(), "zanto-cli " ZANTO_PROJECT_VERSION);
        byPort[o.value("port").toString().toStdString()].push_back(o);
    }
    std::set<std::uint64_t> numbers;
    for (const char* port : {"1", "2"}) {
        SCOPED_TRACE(port);
        ASSERT_EQ(byPort[port].size(), 2u);
        const QJsonObject& reserved = byPort[port][0];
        const QJsonObject& result = byPort[port][1];
        EXPECT_EQ(reserved.value("result").toString(), "reserved");
        EXPECT_EQ(serialOf(result), serialOf(reserved));
        EXPECT_EQ(result.value("serial_bytes"), reserved.value("serial_bytes"));
        EXPECT_GE(serialOf(reserved), 1000u);
        EXPECT_LE(serialOf(reserved), 1001u);
        numbers.insert(serialOf(reserved));
        EXPECT_GT(result.value("seconds").toDouble(), 0.0);
    }
    EXPECT_EQ(numbers.size(), 2u) << "two chips, two numbers";
    EXPECT_EQ(byPort["1"][1].value("result").toString(), "ok");
    const std::uint64_t n = serialOf(byPort["1"][1]);
    EXPECT_NE(r.out.find("1: chip 1 ok serial " + std::to_string(n) + " "), std::string::npos)
        << r.out;
    char bytes[16];
    std::snprintf(bytes, sizeof bytes, "00 00 03 %02X", static_cast<unsigned>(n & 0xFF));
    EXPECT_EQ(byPort["1"][1].value("serial_bytes").toString().toStdString(), bytes);
    EXPECT_EQ(byPort["1"][1].value("mismatches").toInt(-1), 0);
    EXPECT_FALSE(byPort["1"][1].contains("reason"));
    ok.reset();  // saves the chip: the image, and the number big-endian at 0xF0
    auto want = image;
    want[0xF0] = 0x00;
    want[0xF1] = 0x00;
    want[0xF2] = 0x03;
    want[0xF3] = static_cast<std::uint8_t>(n & 0xFF);
    EXPECT_EQ(chip(1), want);

    // The write-protected chip keeps its number as failed, named as write-protected.
    const QJsonObject& refused = byPort["2"][1];
    EXPECT_EQ(refused.value("result").toString(), "failed");
    EXPECT_NE(refused.value("reason").toString().toStdString().find("書き込み禁止"),
              std::string::npos)
        << refused.value("reason").toString().toStdString();
    // The silent board's chip: failed, no number, and why.
    ASSERT_EQ(byPort["3"].size(), 1u);
    EXPECT_EQ(byPort["3"][0].value("result").toString(), "failed");
    EXPECT_TRUE(byPort["3"][0].value("serial").isNull());
    EXPECT_FALSE(byPort["3"][0].value("reason").toString().isEmpty());
}

TEST_F(ProgramCommand, ARunContinuesAfterTheHighestNumberAndNeverGoesBack) {
    auto b = board(1);
    ASSERT_EQ(
        cli("--port 1 " + program("--serial 0:2:bcd --serial-start 41 --serial-step 7")).status, 0);
    const CliRun again = cli("--port 1 " + program("--serial 0:2:bcd --serial-step 7"));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("chip 1 ok serial 48 "), std::string::npos) << again.out;
    b.reset();
    EXPECT_EQ(chip(1)[0], 0x00);
    EXPECT_EQ(chip(1)[1], 0x48);

    // A start at or below the log's highest would give a number twice: refused before any chip.
    auto c = board(1);
    const std::string before = logText();
    const CliRun back = cli("--port 1 " + program("--serial 0:2:bcd --serial-start 48"));
    EXPECT_EQ(back.status, 2);
    EXPECT_NE(back.err.find("48"), std::string::npos) << back.err;
    EXPECT_EQ(logText(), before);
    // A number the field cannot hold is refused too, and a new log needs its first number.
    EXPECT_EQ(cli("--port 1 " + program("--serial 0:1 --serial-start 256")).status, 2);
    fs::remove(dir / "run.log");
    const CliRun fresh = cli("--port 1 " + program("--serial 0:2"));
    EXPECT_EQ(fresh.status, 2);
    EXPECT_NE(fresh.err.find("--serial-start"), std::string::npos) << fresh.err;
    EXPECT_EQ(cli("--port 1 --device 24C02 program " + path("image.bin") +
                  " --serial 0:2 "
                  "--serial-start 1")
                  .status,
              2)
        << "numbers without a log";
}

// A run killed with SIGKILL at one point after another, each followed by the next run: no
// number ever reaches two chips, every number on a chip is in the log, and each number the log
// reserved has a result by the end.
TEST_F(ProgramCommand, AKilledRunNeverGivesANumberTwice) {
    // The image holds 0xEE where the number goes, and the numbers stay below 0xEE: a byte
    // there that is neither 0xEE nor erased was stamped.
    image[0xF0] = 0xEE;
    image[0xF1] = 0xEE;
    writeFile(dir / "image.bin", std::string(image.begin(), image.end()));
    std::map<std::uint64_t, int> onChips;  // serial -> how many chips carry it
    const auto serialOnChip = [](const std::vector<std::uint8_t>& c) -> std::optional<int> {
        const auto stamped = [](std::uint8_t b) { return b != 0xEE && b != 0xFF; };
        // A stamp cut short leaves part of a number, which no chip may share either.
        if (c.size() != 256 || !stamped(c[0xF0]) || !stamped(c[0xF1])) return std::nullopt;
        return (c[0xF0] << 8) | c[0xF1];
    };
    const std::vector<std::string> args =
        programArgv({"--serial", "0xF0:2", "--serial-start", "100"});
    std::vector<std::string> later = args;
    later.resize(args.size() - 2);  // from the second run on, the log says where to go on
    // The first run, whole, gives the span the cuts are spread over: from before its start to
    // past its end.
    double whole = 0;
    {
        auto b = board(1);
        const double start = ChildProcess::now();
        ASSERT_EQ(runProcess(args, {"XDG_RUNTIME_DIR=" + dir.string()}).status, 0);
        whole = ChildProcess::now() - start;
    }
    const int steps = 24;
    int cuts = 0;
    for (int step = 0; step <= steps; ++step, ++cuts) {
        const double seconds = whole * 1.1 * step / steps;
        SCOPED_TRACE(seconds);
        auto b = board(1);
        ChildProcess p(later, {"XDG_RUNTIME_DIR=" + dir.string()});
        ASSERT_TRUE(p.started());
        if (!p.wait(seconds)) {
            p.signal(SIGKILL);
            p.wait(5);
        }
        b.reset();
        if (const auto n = serialOnChip(chip(1))) ++onChips[static_cast<std::uint64_t>(*n)];
    }
    // One more run settles what the last one left open.
    auto b = board(1);
    const CliRun last = runProcess(later, {"XDG_RUNTIME_DIR=" + dir.string()});
    EXPECT_EQ(last.status, 0) << last.err;

    const std::string text = logText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::set<std::uint64_t> reserved;
    std::map<std::uint64_t, std::string> results;
    for (const QJsonObject& o : logLines(text)) {
        if (o.value("serial").isNull()) continue;
        const std::uint64_t n = serialOf(o);
        if (o.value("result").toString() == "reserved") {
            EXPECT_TRUE(reserved.insert(n).second) << n << " reserved twice";
        } else {
            EXPECT_TRUE(reserved.count(n)) << n << " has a result without a reservation";
            EXPECT_TRUE(results.emplace(n, o.value("result").toString().toStdString()).second)
                << n << " has two results";
        }
    }
    EXPECT_EQ(results.size(), reserved.size()) << "a reservation left without a result";
    for (const auto& [n, count] : onChips) {
        EXPECT_EQ(count, 1) << n << " on " << count << " chips";
        EXPECT_TRUE(reserved.count(n)) << n << " is on a chip but not in the log";
    }
    EXPECT_GT(cuts, 10);
    EXPECT_FALSE(onChips.empty()) << "no cut left a numbered chip: the cut points miss the run";
}

TEST_F(ProgramCommand, ATornLastLineIsIgnoredWithANoteAndAnOpenNumberMarkedFailed) {
    auto b = board(1);
    // A chip numbered 7 whose run ended without its result, then a line a power cut tore.
    writeFile(dir / "run.log",
              "{\"port\": \"1\", \"serial\": 7, \"result\": \"reserved\"}\n"
              "{\"port\": \"1\", \"serial\": 9, \"res");
    const CliRun r = cli("--port 1 " + program("--serial 0:1"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("torn"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("chip 1 ok serial 8 "), std::string::npos) << r.out;
    std::vector<std::string> lines;
    std::istringstream s(logText());
    for (std::string l; std::getline(s, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 5u) << logText();
    EXPECT_EQ(lines[1], "{\"port\": \"1\", \"serial\": 9, \"res") << "kept, on a line of its own";
    EXPECT_NE(lines[2].find("\"serial\": 7, \"result\": \"failed\""), std::string::npos)
        << lines[2];
    EXPECT_NE(lines[3].find("\"serial\": 8, \"serial_bytes\": \"08\", \"result\": \"reserved\""),
              std::string::npos)
        << lines[3];
    EXPECT_NE(lines[4].find("\"serial\": 8, \"serial_bytes\": \"08\", \"result\": \"ok\""),
              std::string::npos)
        << lines[4];

    // The next run notes the broken line and goes on; 7 stays failed.
    const CliRun next = cli("--port 1 " + program("--serial 0:1"));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find("line 2"), std::string::npos) << next.err;
    EXPECT_NE(next.out.find("chip 1 ok serial 9 "), std::string::npos) << next.out;
}

TEST_F(ProgramCommand, AnEmptySocketTakesNoNumber) {
    BoardSimProcess empty({"--chip", "none", "--com", "1"}, dir);
    ASSERT_TRUE(empty.ok());
    const CliRun r = cli("--port 1 --lang en " + program("--serial 0:2 --serial-start 1"));
    EXPECT_EQ(r.status, 1);
    const auto lines = logLines(logText());
    ASSERT_EQ(lines.size(), 1u) << logText();
    EXPECT_EQ(lines[0].value("result").toString(), "failed");
    EXPECT_TRUE(lines[0].value("serial").isNull());
    EXPECT_FALSE(lines[0].value("reason").toString().isEmpty());
    // The number is still the next chip's.
    auto b = board(2);
    const CliRun next = cli("--port 2 " + program("--serial 0:2 --serial-start 1"));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.out.find("chip 1 ok serial 1 "), std::string::npos) << next.out;
}

TEST_F(ProgramCommand, A93CxxChipGetsItsNumberToo) {
    BoardSimProcess b({"--chip", "93C46", "--com", "1", "--save", (dir / "chip.bin").string()},
                      dir);
    ASSERT_TRUE(b.ok());
    const auto small = randomBytes(128, 3);
    writeFile(dir / "small.bin", std::string(small.begin(), small.end()));
    const CliRun r = cli("--port 1 --device 93C46 program " + path("small.bin") + " --log " +
                         path("run.log") + " --serial 0x10:3:bcd:le --serial-start 123456");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(b.stop(), 0);
    auto want = small;
    want[0x10] = 0x56;
    want[0x11] = 0x34;
    want[0x12] = 0x12;
    const std::string chip = readFile(dir / "chip.bin");
    EXPECT_EQ(std::vector<std::uint8_t>(chip.begin(), chip.end()), want);
}

TEST_F(ProgramCommand, AStoppedChipKeepsItsNumberAndTheNextRunGoesOn) {
    auto b = board(1, {"--pace"});  // line time, so that the stop comes mid-write
    ChildProcess p(programArgv({"--serial", "0:2", "--serial-start", "20"}),
                   {"XDG_RUNTIME_DIR=" + dir.string()});
    ASSERT_TRUE(p.started());
    EXPECT_FALSE(p.wait(1.0));
    p.signal(SIGINT);
    ASSERT_TRUE(p.wait(30));
    EXPECT_EQ(p.result().status, 130) << p.result().err;
    const auto lines = logLines(logText());
    ASSERT_EQ(lines.size(), 2u) << logText();
    EXPECT_EQ(lines[1].value("result").toString(), "stopped");
    EXPECT_EQ(serialOf(lines[1]), 20u);
    EXPECT_FALSE(lines[1].value("reason").toString().isEmpty());

    auto c = board(2);
    const CliRun next = cli("--port 2 " + program("--serial 0:2"));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.out.find("chip 1 ok serial 21 "), std::string::npos) << next.out;
}

TEST_F(ProgramCommand, ALogInUseByAnotherRunIsRefused) {
    const int fd = ::open((dir / "run.log").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    auto b = board(1);
    const CliRun r = cli("--port 1 " + program("--serial 0:2 --serial-start 1"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("in use by another run"), std::string::npos) << r.err;
    ::close(fd);
    EXPECT_EQ(logText(), "") << "nothing written, no chip numbered";
}

TEST_F(ProgramCommand, WithoutATerminalEachPortProgramsOneChip) {
    auto b = board(1);
    const CliRun r = cli("--port 1 --json " + program("--count 3 --blank-check"));
    EXPECT_EQ(r.status, 0) << r.err;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    EXPECT_EQ(o.value("command").toString(), "program");
    EXPECT_EQ(o.value("chips").toInt(), 1);
    EXPECT_EQ(o.value("ok").toInt(), 1);
    // The chip is no longer blank: a second run with the blank check refuses it, unwritten.
    const CliRun second = cli("--port 1 " + program("--blank-check"));
    EXPECT_EQ(second.status, 1);
    const auto lines = logLines(logText());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].value("result").toString(), "failed");
    EXPECT_NE(lines[1].value("reason").toString().toStdString().find("ブランクではありません"),
              std::string::npos);
}

// zanto-cli with a terminal as stdin, stdout and stderr; returns what it printed.
struct TerminalRun {
    int status = -1;
    std::string output;
};

TerminalRun runOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& env,
                          const std::string& waitFor, const std::vector<std::string>& answers) {
    TerminalRun result;
    int master = -1;
    const std::vector<std::string> envStrings = environmentWith(env);
    std::vector<char*> argv = cStrings(args);
    std::vector<char*> envp = cStrings(envStrings);
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) return result;
    std::size_t answered = 0;
    std::size_t seen = 0;
    const double end = ChildProcess::now() + 60;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;  // the child ended
            result.output.append(buf, static_cast<std::size_t>(n));
        }
        // Each prompt gets the next answer.
        const std::size_t at = result.output.find(waitFor, seen);
        if (at != std::string::npos && answered < answers.size()) {
            seen = at + waitFor.size();
            const std::string& a = answers[answered++];
            if (::write(master, a.data(), a.size()) < 0) break;
        }
        if (ChildProcess::now() > end) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    ::close(master);
    result.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return result;
}

TEST_F(ProgramCommand, OnATerminalItAsksForEachNextChip) {
    auto b = board(1);
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.string(),
                                          "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                          "ZANTO_LANG="};
    const std::vector<std::string> base =
        programArgv({"--serial", "0:1", "--serial-start", "1", "--count"});
    auto args = base;
    args.push_back("3");
    // Enter twice: three chips, numbered one after the other.
    const TerminalRun ja = runOnTerminal(args, env, "次のチップを入れて Enter", {"\n", "\n"});
    EXPECT_EQ(ja.status, 0) << ja.output;
    for (const char* want : {"chip 1 ok serial 1 ", "chip 2 ok serial 2 ", "chip 3 ok serial 3 "})
        EXPECT_NE(ja.output.find(want), std::string::npos) << want << "\n" << ja.output;

    // In English; the end of the input (Ctrl-D) ends the run after the chips done so far.
    args = base;
    args.resize(base.size() - 3);
    args.insert(args.end(), {"--count", "5", "--lang", "en"});
    const TerminalRun en =
        runOnTerminal(args, env, "Insert the next chip and press Enter", {"\n", "\x04"});
    EXPECT_EQ(en.status, 0) << en.output;
    EXPECT_NE(en.output.find("chip 2 ok serial 5 "), std::string::npos) << en.output;
    EXPECT_EQ(en.output.find("chip 3 "), std::string::npos) << en.output;
}

}  // namespace
}  // namespace zanto::test
