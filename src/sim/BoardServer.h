#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace zanto::sim {

// Everything zanto-board-sim can be told on its command line.
struct ServerOptions {
    std::string chip = "24C02";
    std::string firmware = "5.00";
    std::string token = "MOXTEL";
    int com = 0;  // 0: no COM<n> link
    std::vector<std::string> links;
    std::string image;
    std::string save;
    std::string vcd;
    std::string log;
    std::string stats;
    bool pace = false;
    bool silent = false;
    bool sdaLow = false;
    bool writeProtect = false;     // data bytes not acknowledged
    bool writeProtectAck = false;  // every byte acknowledged, the page ignored
    bool noBusy = false;           // write cycles of no time
    bool doPullUp = false;         // a released DO reads high
    bool doubleReply = false;
    int replyDelayMs = 0;
    int latencyMs = 0;
    std::size_t rxBuffer = std::size_t{1} << 20;
    double writeTimeScale = 1.0;
    long dropWritesAt = -1;  // the first write cycle covering this address keeps the old data
    std::string sendReply = "letter";  // the byte answering "9" and "0": letter|echo|zero|random
    long copyReply = -1;               // reply byte (since the identification) sent twice
    int copyAfterMs = 1;               // how late its copy comes, in milliseconds
    long loseReply = -1;               // reply byte that never reaches the PC
    std::string identTail;             // bytes after the 17 of the identification reply
    int holdTailMs = 0;                // how late that tail comes, in milliseconds
};

enum class ParseOutcome { Run, Help, Error };

// Reads argv[1..]; on Error, `message` says what was wrong.
ParseOutcome parseServerOptions(const std::vector<std::string>& args, ServerOptions& out,
                                std::string& message);
std::string serverUsage();

// Where the COM<n> link lives: $XDG_RUNTIME_DIR/zanto, or ${TMPDIR:-/tmp}/runtime-<user>/zanto
// when XDG_RUNTIME_DIR is unset (the folder Qt falls back to as well).
std::string comLinkFolder();
// The per-user runtime folder that holds it.
std::string runtimeFolder();

// Serves the board on a new pty until SIGINT, SIGTERM or SIGHUP. The pty slave path is the
// first line on `out`; errors go to `err`. Returns the process exit status.
int runServer(const ServerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zanto::sim
