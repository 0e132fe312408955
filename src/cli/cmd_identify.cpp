#include "cli/CliOptions.h"

namespace zanto::cli {

int cmdIdentify(const CliOptions&) { throw UsageError{"identify: not built yet"}; }

}  // namespace zanto::cli
