#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zanto::cli {

// Options shared by every subcommand; each may appear before or after the subcommand's name.
struct CliOptions {
    std::string iniPath;            // --ini FILE; empty = zanto.ini in the program folder
    std::string port = "1";         // --port N|PATH
    bool dtr = false;               // --dtr / --no-dtr
    bool rts = true;                // --rts / --no-rts
    std::optional<long> sizeBytes;  // --size BYTES (power of two 16..131072)
    std::string device;             // --device NAME|INDEX
    std::string programDir;         // folder of the zanto-cli executable
    std::vector<std::string> args;  // the subcommand's positional arguments
};

// Thrown for a usage error; main prints the message and exits with status 2.
struct UsageError {
    std::string message;
};

// The ini path to use: --ini, else zanto.ini beside the program.
std::string iniPathFor(const CliOptions& opts);

int cmdDevices(const CliOptions& opts);
int cmdIdentify(const CliOptions& opts);
int cmdChecksum(const CliOptions& opts);
int cmdRead(const CliOptions& opts);
int cmdWrite(const CliOptions& opts);
int cmdReadByte(const CliOptions& opts);
int cmdWriteByte(const CliOptions& opts);

}  // namespace zanto::cli
