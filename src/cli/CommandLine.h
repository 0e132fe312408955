#pragma once

#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace zanto::cli {

// What the command line asks for.
struct CommandLine {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::string command;  // the subcommand's name
    CliOptions opts;
    std::string text;  // the help or version text for Help and Version
};

// Parses `args` (args[0] is the program): every option before or after the subcommand's name,
// `--opt value` and `--opt=value`, `-h`/`--help` for the program or a subcommand. Throws
// UsageError with a message naming what was wrong (and which help to read).
CommandLine parseCommandLine(const std::vector<std::string>& args);

// A number as zanto-cli takes one: decimal digits, or hexadecimal after "0x". A leading 0 is no
// octal mark ("010" is ten). False for anything else, a sign included, or one out of range.
bool parseDecimalOrHex(const std::string& text, long& value);

// "zanto-cli 1.2.10": the project's version.
std::string versionText();

}  // namespace zanto::cli
