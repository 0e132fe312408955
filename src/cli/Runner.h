#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/Json.h"

namespace zanto::cli {

// How one port's run reports: alone it prints as the program always did; beside others its
// status lines carry the port and its results wait for the end.
struct PortContext {
    std::string prefix;  // before each status line ("" alone, "PORT: " beside others)
    bool several = false;
};

// What one command did on one port.
struct PortResult {
    std::string port;                   // as given
    int status = 1;                     // 0 ok, 1 failed, 130 stopped by SIGINT/SIGTERM
    std::string device;                 // field 0 of the device entry, empty when none
    std::optional<std::int64_t> bytes;  // bytes of the access range the command covered
    std::string checksum;               // the buffer's checksum after it, four hex digits
    double seconds = 0;
    std::optional<std::int64_t> mismatches;
    std::vector<std::string> lines;  // the results for stdout, a line each
    JsonObject extra;                // the command's own JSON members
};

using PortCommand =
    std::function<void(const CliOptions& opts, const PortContext& ctx, PortResult& result)>;

// Runs `body` on every port of opts.ports: alone on this thread, or with several ports each on
// a thread of its own (a failure on one never stops the others). Prints the results (as text,
// or as JSON with --json) and, with several ports, one line per port at the end. Returns the
// exit status: 130 after a stop by signal, else 1 when any port failed, else 0.
int runOnPorts(const CliOptions& opts, const std::string& command, const PortCommand& body);

// The JSON object of one port's result.
std::string resultJson(const std::string& command, const PortResult& r);

// "1 ok CheckSum:1A2B 3.25s": the line of one port at the end of a run on several.
std::string summaryLine(const PortResult& r);

}  // namespace zanto::cli
