#include "cli/CliOptions.h"

namespace zanto::cli {

int cmdDevices(const CliOptions&) { throw UsageError{"devices: not built yet"}; }

}  // namespace zanto::cli
