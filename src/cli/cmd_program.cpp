// zanto-cli program: production runs. The same image goes into chip after chip, on one board or
// several at once; each chip may get a serial number of its own, and every chip leaves a line
// in the log. The log decides the numbers: one is reserved by a synced line before it goes to a
// chip, so no number reaches two chips, whatever ends a run.
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/DeviceFile.h"
#include "app/TextHelpers.h"
#include "buffer/DeviceState.h"
#include "cli/ChipStack.h"
#include "cli/CliOptions.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DeviceLookup.h"
#include "cli/ImageInput.h"
#include "cli/Interrupt.h"
#include "cli/RunLog.h"
#include "cli/Runner.h"
#include "i18n/Language.h"
#include "production/ProductionLog.h"
#include "production/SerialNumber.h"
#include "transfer/TransferRules.h"

namespace zanto::cli {

namespace {

const char* const kNextChipPrompt = QT_TRANSLATE_NOOP("ProgramCommand", "次のチップを入れて Enter");

// What every port of the run shares, settled before any board is touched.
struct Run {
    DeviceState image;  // the device and the image loaded into its buffer
    std::string device;
    std::string imageSha256;
    std::optional<SerialField> serial;
    std::unique_ptr<RunLog> log;
    std::string host;
    int count = 1;
    bool blankCheck = false;
    bool askBetweenChips = false;  // stdin is a terminal
    std::mutex terminal;           // one port's question at a time
};

std::uint64_t parseCount(const std::string& text, const char* what, std::uint64_t least) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || v < least)
        throw UsageError{std::string(what) + " takes a whole number of at least " +
                         std::to_string(least) + " (decimal or 0x-hex): " + text};
    return v;
}

std::string fileSha256(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return hash.result().toHex().toStdString();
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// "2027-01-02T03:04:05.678Z"
std::string isoTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms.count()));
    return text;
}

std::string bytesText(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", b);
        if (!out.empty()) out += ' ';
        out += hex;
    }
    return out;
}

// Asks for the next chip on the terminal; false when the operator ends the input (Ctrl-D) or a
// signal stops the run.
bool askForNextChip(Run& run, const PortContext& ctx) {
    std::lock_guard lock(run.terminal);
    if (interruptRequested()) return false;
    const std::string prompt =
        ctx.prefix + i18n::Translate("ProgramCommand", kNextChipPrompt).toStdString() + " ";
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&p, 1, 200);  // a signal is seen within 0.2 s
        if (interruptRequested()) return false;
        if (ready <= 0) continue;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fputs("\n", stderr);
            return false;
        }
        if (c == '\n') return true;
    }
}

// The board, the link and the chip commands of one port, for all of its chips.
struct PortSession : ChipStack {
    PortSession(const CliOptions& opts, const PortContext& ctx, const Run& run)
        : ChipStack(opts, ctx, run.image) {
        commands.setVerifyAfterWrite(true);
    }

    bool failed() { return link.ErrFlag != 0 || commands.cancelled() || interruptRequested(); }

    // Why the last command failed, as the status line showed it.
    std::string reason() {
        if (commands.cancelled() || interruptRequested()) return "stopped by a signal";
        std::string text = i18n::CoreText(host.panelText(1));
        if (!setup.port().isOpen() && !setup.port().errorText().empty())
            text += (text.empty() ? "" : "; ") + setup.port().errorText();
        return text.empty() ? "the command failed" : text;
    }
};

// Whether a chip of the family answers in the socket (and is not plainly a smaller part), before
// it takes a number; `reason` says what was found when not.
bool chipPresent(PortSession& s, const CliOptions& opts, std::string& reason) {
    if (!opts.checkChip) return true;  // --no-check
    s.commands.BusyBegin();
    const PresenceResult found = s.familyAccess().checkPresence();
    s.commands.BusyEnd();
    if (found.presence == ChipPresence::Present) return true;
    reason = s.reason();
    return false;
}

struct ChipOutcome {
    std::string result = "ok";  // ok, failed, stopped
    std::string reason;
    std::optional<std::uint64_t> serial;
    std::string serialBytes;
    std::optional<std::int64_t> mismatches;
    double seconds = 0;
    bool logFailed = false;  // the log took no line: nothing more may be numbered
};

LogEntry entryFor(const Run& run, const std::string& port, const ChipOutcome& c) {
    LogEntry e;
    e.time = isoTime();
    e.host = run.host;
    e.port = port;
    e.device = run.device;
    e.imageSha256 = run.imageSha256;
    e.serial = c.serial;
    e.serialBytes = c.serialBytes;
    e.version = versionText();
    return e;
}

// Byte Write of each serial byte, then Byte Read of each to compare. False on a failure, with
// the differing bytes counted.
bool stampSerial(PortSession& s, const CliOptions& opts, const SerialField& field,
                 const std::vector<std::uint8_t>& bytes, ChipOutcome& c) {
    // The chip was looked at before the image went in; the read-back below tells what took.
    struct NoLook {
        ChipCommands& commands;
        bool after;
        NoLook(ChipCommands& cc, bool on) : commands(cc), after(on) {
            commands.setCheckChip(false);
        }
        ~NoLook() { commands.setCheckChip(after); }
    } noLook(s.commands, opts.checkChip);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int address = static_cast<int>(field.address + i);
        s.state.DataBuf[static_cast<std::size_t>(address)] = bytes[i];
        const GridCell cell = AddressCell(address);
        s.host.setGridCell(cell.row, cell.col);
        s.commands.byteWrite();
        if (s.failed()) return false;
    }
    std::int64_t differing = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int address = static_cast<int>(field.address + i);
        const GridCell cell = AddressCell(address);
        s.host.setGridCell(cell.row, cell.col);
        // A byte the read does not reach shows as differing.
        s.state.DataBuf[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(~bytes[i]);
        s.commands.byteRead();
        if (s.failed()) return false;
        if (s.state.DataBuf[static_cast<std::size_t>(address)] != bytes[i]) ++differing;
    }
    c.mismatches = differing;
    if (differing != 0) {
        c.reason = "the serial number reads back different in " + std::to_string(differing) +
                   " of " + EnglishCount(static_cast<std::int64_t>(bytes.size()), "byte");
        return false;
    }
    return true;
}

// Reserves the chip's serial number: the next one, in a line synced to the log before anything
// is written to the chip. False when there is none or the log did not take the line; then the
// number goes nowhere.
bool reserveSerial(Run& run, const std::string& port, ChipOutcome& c,
                   std::vector<std::uint8_t>& bytes) {
    const auto number = run.log->nextSerial();
    const auto encoded = number ? EncodeSerial(*run.serial, *number) : std::nullopt;
    c.logFailed = true;  // no later chip can be numbered either
    if (!encoded) {
        c.reason = "no serial number left that fits " + EnglishCount(run.serial->bytes, "byte");
        return false;
    }
    c.serial = number;
    c.serialBytes = bytesText(*encoded);
    LogEntry reserved = entryFor(run, port, c);
    reserved.result = "reserved";
    if (!run.log->append(FormatLogLine(reserved))) {
        c.serial.reset();
        c.serialBytes.clear();
        c.reason = run.log->error();
        return false;
    }
    c.logFailed = false;
    bytes = *encoded;
    return true;
}

// One chip: presence and the blank check (nothing written yet), the serial number reserved,
// then write and verify, then the number stamped and read back.
ChipOutcome programChip(Run& run, PortSession& s, const CliOptions& opts) {
    const std::string& port = opts.port;
    ChipOutcome c;
    const auto start = std::chrono::steady_clock::now();
    // The outcome so far; `reason` unless an earlier step gave one.
    const auto ended = [&](bool ok, const std::string& reason = {}) {
        if (!ok) {
            c.result = s.commands.cancelled() || interruptRequested() ? "stopped" : "failed";
            if (c.reason.empty()) c.reason = reason;
        }
        c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return c;
    };

    s.state.DataBuf = run.image.DataBuf;
    std::string reason;
    if (!chipPresent(s, opts, reason)) return ended(false, reason);
    if (run.blankCheck) {
        s.commands.blankCheck();
        if (s.failed()) return ended(false, s.reason());
    }
    std::vector<std::uint8_t> serialBytes;
    if (run.serial && !reserveSerial(run, port, c, serialBytes)) return ended(false);
    s.commands.blockWrite();
    // The verify's count; a write that failed or stopped before its verify found none.
    const auto differing = static_cast<std::int64_t>(s.state.VerifyMismatches.size());
    if (!s.failed() || differing != 0) c.mismatches = differing;
    if (s.failed()) return ended(false, s.reason());
    if (run.serial && !stampSerial(s, opts, *run.serial, serialBytes, c))
        return ended(false, s.reason());
    return ended(true);
}

std::string chipLine(int index, const ChipOutcome& c) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2fs", c.seconds);
    std::string line = "chip " + std::to_string(index) + " " + c.result + " serial " +
                       (c.serial ? std::to_string(*c.serial) : std::string("-")) + " " + seconds;
    if (!c.reason.empty()) line += " " + c.reason;
    return line;
}

std::string chipJson(int index, const ChipOutcome& c) {
    JsonObject o;
    o.add("chip", std::int64_t{index}).add("result", c.result);
    if (c.serial) o.raw("serial", std::to_string(*c.serial)).add("serial_bytes", c.serialBytes);
    if (!c.reason.empty()) o.add("reason", c.reason);
    if (c.mismatches) o.add("mismatches", *c.mismatches);
    return o.add("seconds", c.seconds).text();
}

void programOnPort(Run& run, const CliOptions& o, const PortContext& ctx, PortResult& r) {
    PortSession s(o, ctx, run);
    r.device = run.device;
    r.bytes = std::int64_t{1} << std::min(run.image.AccessSize, run.image.MemSize);
    std::string chips;
    int ok = 0;
    int done = 0;
    bool stopped = false;
    for (int index = 1; index <= run.count && !stopped; ++index) {
        // Without a terminal nobody can change the chip: one chip per port.
        if (index > 1 && (!run.askBetweenChips || !askForNextChip(run, ctx))) break;
        ChipOutcome c = programChip(run, s, o);
        s.host.finish();
        if (c.result != "ok") s.host.showHeldLines();
        if (run.log) {
            LogEntry e = entryFor(run, o.port, c);
            e.result = c.result;
            e.reason = c.reason;
            e.mismatches = c.mismatches;
            e.seconds = c.seconds;
            if (!run.log->append(FormatLogLine(e))) {
                s.host.error("zanto-cli: " + run.log->error());
                c.logFailed = true;
            }
        }
        ++done;
        if (c.result == "ok") ++ok;
        r.lines.push_back(chipLine(index, c));
        // At once too, for whoever changes the chips; the results follow at the end.
        if (c.result == "ok")
            s.host.status(r.lines.back());
        else
            s.host.error(r.lines.back());
        chips += (chips.empty() ? "" : ", ") + chipJson(index, c);
        stopped = c.result == "stopped" || c.logFailed || interruptRequested();
        if (c.result == "stopped") r.status = 130;
    }
    if (r.status != 130) r.status = ok == done ? 0 : 1;
    if (interruptRequested()) r.status = 130;  // also when stopped at the question
    if (r.status == 0) r.checksum = run.image.CheckSumDigits();
    r.extra.add("file", o.args[0])
        .add("chips", std::int64_t{done})
        .add("ok", std::int64_t{ok})
        .raw("results", "[" + chips + "]");
}

// Notes what the log holds that this run will not take for a log line, and closes what the
// last run left open: a number reserved without a result is marked failed, never reused.
bool settleLog(Run& run, const std::string& port) {
    const LogScan& scan = run.log->scan();
    const std::string& path = run.log->path();
    if (scan.tornBytes != 0)
        std::fprintf(stderr,
                     "zanto-cli: %s: the last line is torn (%s without a line end, as a "
                     "power cut leaves it); it is ignored\n",
                     path.c_str(),
                     EnglishCount(static_cast<std::int64_t>(scan.tornBytes), "byte").c_str());
    if (scan.badLines != 0)
        std::fprintf(stderr, "zanto-cli: %s: %s no log %s and %s ignored (the first is line %zu)\n",
                     path.c_str(),
                     EnglishCount(static_cast<std::int64_t>(scan.badLines), "line")
                         .append(scan.badLines == 1 ? " is" : " are")
                         .c_str(),
                     scan.badLines == 1 ? "line" : "lines", scan.badLines == 1 ? "is" : "are",
                     scan.firstBadLine);
    for (const LogEntry& open : scan.unfinished) {
        LogEntry e = open;
        e.time = isoTime();
        e.host = run.host;
        e.version = versionText();
        e.result = "failed";
        e.reason = "no result logged: the run ended before the chip was done";
        if (e.port.empty()) e.port = port;
        if (!run.log->append(FormatLogLine(e))) {
            std::fprintf(stderr, "zanto-cli: %s\n", run.log->error().c_str());
            return false;
        }
        std::fprintf(stderr,
                     "zanto-cli: serial %llu was reserved on port %s without a result; "
                     "it is marked failed and not used again\n",
                     static_cast<unsigned long long>(*e.serial), open.port.c_str());
    }
    return true;
}

}  // namespace

int cmdProgram(const CliOptions& opts) {
    if (opts.args.size() != 1) throw UsageError{"usage: zanto-cli --device NAME program IMAGE"};
    Run run;
    const DeviceTable table = loadDeviceTable(opts);
    const int index = setupDevice(opts, table, run.image);
    run.device = table.DevTable[static_cast<std::size_t>(index)].Name;
    if (run.image.DevFamily != kFamily24Cxx && run.image.DevFamily != kFamily93Cxx)
        throw UsageError{"--device " + opts.device + ": no chip access for its family (" +
                         std::to_string(run.image.DevFamily) + ")"};
    run.count = static_cast<int>(std::min<std::uint64_t>(
        parseCount(opts.count.empty() ? "1" : opts.count, "--count", 1), 1000000));
    run.blankCheck = opts.blankCheck;
    const std::uint64_t step =
        parseCount(opts.serialStep.empty() ? "1" : opts.serialStep, "--serial-step", 1);
    std::optional<std::uint64_t> start;
    if (!opts.serialStart.empty()) start = parseCount(opts.serialStart, "--serial-start", 0);
    if (!opts.serial.empty()) {
        std::string error;
        run.serial = ParseSerialField(opts.serial, error);
        if (!run.serial) throw UsageError{error};
        if (std::uint64_t{run.serial->address} + static_cast<std::uint64_t>(run.serial->bytes) >
            run.image.DataBuf.size())
            throw UsageError{"--serial " + opts.serial + " lies outside the device (" +
                             std::to_string(run.image.DataBuf.size()) + " bytes)"};
        if (opts.logPath.empty())
            throw UsageError{"--serial needs --log FILE: the log keeps the numbers used"};
        if (start && *start > SerialFieldMax(*run.serial))
            throw UsageError{"--serial-start " + opts.serialStart + " does not fit " +
                             std::to_string(run.serial->bytes) + " bytes"};
    } else if (start || !opts.serialStep.empty()) {
        throw UsageError{"--serial-start and --serial-step need --serial ADDR:BYTES"};
    }

    // The image, once for every port.
    const std::string& file = opts.args[0];
    if (!LoadInputImage(opts, file, run.image, true)) return 1;
    run.imageSha256 = fileSha256(file);
    run.host = hostName();
    run.askBetweenChips = run.count > 1 && ::isatty(STDIN_FILENO) != 0;

    if (!opts.logPath.empty()) {
        try {
            run.log = std::make_unique<RunLog>(opts.logPath);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zanto-cli: %s\n", e.what());
            return 1;
        }
        if (!settleLog(run, opts.port)) return 1;
        if (run.serial) {
            std::string error;
            const auto first = FirstSerial(run.log->scan().highest, start, step, error);
            if (!first) throw UsageError{error};
            run.log->startSerials(*first, step);
        }
    }
    return runOnPorts(opts, "program",
                      [&](const CliOptions& o, const PortContext& ctx, PortResult& r) {
                          programOnPort(run, o, ctx, r);
                      });
}

}  // namespace zanto::cli
