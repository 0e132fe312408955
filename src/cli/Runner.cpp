/*
 * Runs one command body for a list of ports, catches what it throws, and turns the results into
 * stdout text and one exit status. The results vector has a slot per port and a worker writes to
 * its own slot alone, so no lock is needed; the slots are read after the threads have been waited
 * for. Stdout is written in one go at the end, in the order of opts.ports whichever port finished
 * first.
 */
#include "cli/Runner.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

#include <QThread>

#include "cli/Interrupt.h"

namespace zanto::cli {

namespace {

const char* statusWord(int status) {
    if (status == 0) return "ok";
    if (status == 130) return "stopped";
    return "failed";
}

// Exceptions end here as a status, since one that left a worker thread's function would terminate
// the whole process.
void runOne(const CliOptions& all, const std::string& port, const PortContext& ctx,
            const PortCommand& body, PortResult& r) {
    CliOptions opts = all;
    opts.port = port;
    r.port = port;
    const auto start = std::chrono::steady_clock::now();
    try {
        body(opts, ctx, r);
    } catch (const UsageError& e) {
        // Settled before the ports are opened; left here only for a port's own set-up.
        std::fprintf(stderr, "%szanto-cli: %s\n", ctx.prefix.c_str(), e.message.c_str());
        r.status = 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%szanto-cli: %s\n", ctx.prefix.c_str(), e.what());
        r.status = 1;
    }
    // A failure after a signal counts as stopped, so 1 becomes 130; a run that had already
    // succeeded keeps its 0.
    if (r.status != 0 && r.status != 130 && interruptRequested()) r.status = 130;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The flush makes a full disk or closed pipe show up here, while it can still change the exit
// status.
bool printAll(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace

std::string resultJson(const std::string& command, const PortResult& r) {
    JsonObject o;
    o.add("command", command).add("port", r.port).add("status", statusWord(r.status));
    if (!r.device.empty()) o.add("device", r.device);
    if (r.bytes) o.add("bytes", *r.bytes);
    if (!r.checksum.empty()) o.add("checksum", r.checksum);  // four hex digits
    o.add("seconds", r.seconds);
    if (r.mismatches) o.add("mismatches", *r.mismatches);
    std::string text = o.text();
    const std::string extra = r.extra.text();
    // Joins two objects by dropping the first one's closing brace and the second one's opening
    // brace: {"a": 1} and {"b": 2} become {"a": 1, "b": 2}.
    if (extra != "{}") text = text.substr(0, text.size() - 1) + ", " + extra.substr(1);
    return text;
}

std::string summaryLine(const PortResult& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2fs", r.seconds);
    return r.port + " " + statusWord(r.status) + " " +
           (r.checksum.empty() ? std::string("-") : "CheckSum:" + r.checksum) + " " + seconds;
}

int runOnPorts(const CliOptions& opts, const std::string& command, const PortCommand& body) {
    // Sized before any thread starts, because the workers hold references into it that growth
    // would invalidate.
    std::vector<PortResult> results(opts.ports.size());
    if (opts.ports.size() == 1) {
        runOne(opts, opts.ports.front(), PortContext{}, body, results.front());
    } else {
        // QThreads, as the serial ports' socket notifiers need a thread Qt started.
        std::vector<std::unique_ptr<QThread>> threads;
        for (std::size_t i = 0; i < opts.ports.size(); ++i) {
            const PortContext ctx{opts.ports[i] + ": ", true};
            // i and ctx are copied because they change or end with each pass; the rest outlives
            // the threads, which are waited for below.
            threads.emplace_back(QThread::create(
                [&, i, ctx] { runOne(opts, opts.ports[i], ctx, body, results[i]); }));
            threads.back()->start();
        }
        for (auto& t : threads)
            t->wait();
    }

    std::string out;
    for (const PortResult& r : results) {
        if (opts.json) {
            out += resultJson(command, r) + "\n";
        } else {
            for (const std::string& line : r.lines)
                out += (results.size() > 1 ? r.port + ": " : std::string()) + line + "\n";
        }
    }
    if (results.size() > 1 && !opts.json) {
        for (const PortResult& r : results)
            out += summaryLine(r) + "\n";
    }
    const bool printed = printAll(out);

    bool failed = false;
    bool usage = false;
    bool refused = false;  // a write-protected chip (3)
    for (const PortResult& r : results) {
        // Precedence is 130, 1, 3, 2, 0: ports that ended with 3 and 1 give 1.
        if (r.status == 130) return 130;
        failed = failed || r.status == 1;
        usage = usage || r.status == 2;
        refused = refused || r.status == 3;
    }
    if (failed || !printed) return 1;
    if (refused) return 3;
    return usage ? 2 : 0;
}

}  // namespace zanto::cli
