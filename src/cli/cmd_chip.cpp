#include "cli/CliOptions.h"

namespace zanto::cli {

int cmdRead(const CliOptions&) { throw UsageError{"read: not built yet"}; }
int cmdWrite(const CliOptions&) { throw UsageError{"write: not built yet"}; }
int cmdReadByte(const CliOptions&) { throw UsageError{"read-byte: not built yet"}; }
int cmdWriteByte(const CliOptions&) { throw UsageError{"write-byte: not built yet"}; }

}  // namespace zanto::cli
