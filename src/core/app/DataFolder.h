#pragma once

#include <string>

namespace zanto {

// Where a shipped file of the program (zanto.ini, the manual) is: beside the program first (a
// build folder, an unpacked copy), then in the share/zanto folder of an installed tree
// (`programDir`/../share/zanto). When neither has it, the path beside the program, so that a
// missing file is reported where it was looked for first. `programDir` may end with a separator.
std::string DataFilePath(const std::string& programDir, const std::string& name);

// The folder of DataFilePath(programDir, "zanto.ini"), ending with exactly one separator.
std::string DataFolder(const std::string& programDir);

}  // namespace zanto
