#pragma once

#include <string>

#include "cli/CliOptions.h"

namespace zanto {
struct DeviceState;
}

namespace zanto::cli {

// The line that says why a file could not be read or written, naming the file as given:
// "zanto-cli: PATH: reason". Empty when `shown`, the status text printed before it, already
// names the reason.
std::string FileReasonLine(const std::string& shown, const std::string& path,
                           const std::string& osError);

// Loads the image a command sends to the chips (once, for every port), its load report on
// stderr (held back by --quiet unless something is wrong). False when nothing may be sent:
// the file could not be read, or `forWriting` and the loader counted malformed records (bad
// digits, missing fields, wrong record checksums) while --force was not given.
bool LoadInputImage(const CliOptions& opts, const std::string& path, DeviceState& state,
                    bool forWriting);

}  // namespace zanto::cli
