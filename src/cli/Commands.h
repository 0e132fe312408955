#pragma once

#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace zanto::cli {

// A positional argument of a command, as its help shows it.
struct Positional {
    const char* name;  // "IN.hex"
    const char* help;  // the line beside it in the command's help
};

// One zanto-cli command: what the command line accepts for it and what runs it. A new command is
// a row of commands() and its function.
struct Command {
    const char* name;                     // the word after the options: "read"
    std::vector<Positional> positionals;  // in the order given, every one required
    const char* description;              // its line in the program's help
    std::vector<const char*> options;     // the program's options that matter to it
    int (*run)(const CliOptions& opts);   // its exit status
};

// Every command, in the order the help lists them.
const std::vector<Command>& commands();

// The command named `name`, or nullptr.
const Command* findCommand(const std::string& name);

int cmdDevices(const CliOptions& opts);
int cmdIdentify(const CliOptions& opts);
int cmdProbe(const CliOptions& opts);
int cmdChecksum(const CliOptions& opts);
int cmdDiff(const CliOptions& opts);
int cmdRead(const CliOptions& opts);
int cmdWrite(const CliOptions& opts);
int cmdVerify(const CliOptions& opts);
int cmdErase(const CliOptions& opts);
int cmdBlankCheck(const CliOptions& opts);
int cmdReadByte(const CliOptions& opts);
int cmdWriteByte(const CliOptions& opts);
int cmdProgram(const CliOptions& opts);

}  // namespace zanto::cli
