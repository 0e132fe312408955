#pragma once

#include <string>

namespace zanto {

// True when `path` names a file that can be opened for reading. A folder, a missing file, a file
// without read permission and an invalid path all give false; nothing is reported.
bool FileExists(const std::string& path);

}  // namespace zanto
