#include "app/Files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace zanto {

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // Opening a folder for reading succeeds on this platform, so rule folders out first.
    if (std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

}  // namespace zanto
