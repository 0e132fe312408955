#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zanto {

// True when `path` names a regular file that can be opened for reading. A folder, a missing file,
// a file without read permission, an invalid path and anything that is not a regular file (a
// named pipe, a device, a socket) give false; nothing is reported. Never blocks: what is not a
// regular file is never opened.
bool FileExists(const std::string& path);

// What a path names, after symbolic links; found without opening it.
enum class PathKind { Missing, Regular, Folder, Special };
PathKind KindOfPath(const std::string& path);

// Why a path that names something other than a regular file is refused, such as
// "通常のファイルではありません (名前付きパイプ)"; empty for a regular file and a missing path.
std::string NotRegularFileReason(const std::string& path);

// Opens a regular file for reading ("rb"). What is not a regular file is refused without being
// opened for long, so a pipe or a device never blocks the caller. On failure returns nullptr
// with `reason` set (the OS text, or NotRegularFileReason) and `err` the error number.
std::FILE* OpenRegularFile(const std::string& path, std::string& reason, int& err);

// Puts `contents` into the file `path`, replacing what it held, and returns an empty text, or the
// reason (OS text) it could not. The contents go to a new file in the same folder that is then
// renamed over the target, so a failure leaves any old file as it was; an existing target's
// permissions, owner and group go to the new file. When the target has other hard links, or its
// owner or group cannot be given to a new file, the contents are written into the existing file
// instead (once they are complete in memory), so the links and the owner stay. Through a symbolic
// link the file it names is replaced; the link stays. A folder, a pipe or a device is refused.
std::string WriteWholeFile(const std::string& path, std::string_view contents);

}  // namespace zanto
