#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zanto::cli {

// Options shared by every subcommand; each may appear before or after the subcommand's name.
struct CliOptions {
    std::string iniPath;                  // --ini FILE; empty = zanto.ini in the program folder
    std::vector<std::string> ports{"1"};  // every --port N|PATH, as given (commas split)
    std::string port = "1";               // the one port a single run uses
    bool dtr = false;                     // --dtr / --no-dtr
    bool rts = true;                      // --rts / --no-rts
    std::optional<long> sizeBytes;        // --size BYTES (power of two 16..131072)
    std::string device;                   // --device NAME|INDEX
    bool json = false;                    // --json: results as one JSON object
    bool quiet = false;                   // --quiet: no progress, status texts only on failure
    bool verify = true;                   // write verifies; --no-verify
    bool force = false;                   // --force: write an image the loader found damaged
    bool checkChip = true;                // the chip checks before writes; --no-check
    bool fast = false;                    // --fast: the fast link mode
    int fastWindow = 32;                  // --fast-window: its window, bytes
    int i2cKHz = 400;                     // --i2c-khz: the USB adapter's I2C clock
    std::string format;                   // --format hex|bin|srec; empty = by the file's extension
    std::string lang;                     // --lang: status texts' language; empty = ZANTO_LANG
    // program: production runs (checked by the command).
    bool blankCheck = false;  // --blank-check: each chip must be blank before it is written
    std::string serial;       // --serial ADDR:BYTES[:bin|bcd|ascii][:be|le]
    std::string serialStart;  // --serial-start N
    std::string serialStep;   // --serial-step K
    std::string logPath;      // --log FILE
    std::string count;        // --count N: chips per port
    std::map<int, std::string> portPaths;  // COM number -> device path from [Ports] of the
                                           // window's settings file
    std::string programDir;                // folder of the zanto-cli executable
    std::vector<std::string> args;         // the subcommand's positional arguments
};

// Thrown for a usage error; main prints the message and exits with status 2.
struct UsageError {
    explicit UsageError(std::string text, std::string cmd = {})
        : message(std::move(text)), command(std::move(cmd)) {}
    std::string message;
    std::string command;  // the subcommand whose help to point at, empty for the program's
};

// The ini path to use: --ini, else zanto.ini beside the program.
std::string iniPathFor(const CliOptions& opts);

}  // namespace zanto::cli
