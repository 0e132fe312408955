#pragma once

#include <string>

#include "cli/CliOptions.h"
#include "hexfile/BinImage.h"

namespace zanto::cli {

// The format of an image file: --format when given, else by the file's extension.
inline ImageFormat formatFor(const CliOptions& opts, const std::string& path) {
    if (opts.format == "bin") return ImageFormat::Bin;
    if (opts.format == "hex") return ImageFormat::Hex;
    if (opts.format == "srec") return ImageFormat::Srec;
    return FormatForPath(path);
}

}  // namespace zanto::cli
