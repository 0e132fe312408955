#include "cli/CliOptions.h"

namespace zanto::cli {

int cmdChecksum(const CliOptions&) { throw UsageError{"checksum: not built yet"}; }

}  // namespace zanto::cli
