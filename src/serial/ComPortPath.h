#pragma once

#include <string>

namespace zanto {

class SettingsStore;

// The folder where zanto-board-sim (and anything else) may put COM<n> links: the per-user
// runtime folder ($XDG_RUNTIME_DIR, else ${TMPDIR:-/tmp}/runtime-<user>) + "/zanto".
std::string comLinkDir();

// The device path of COM port n, first match wins: the setting COM<n> in section "Ports", the
// link COM<n> in comLinkDir(), else /dev/ttyUSB<n-1>.
std::string resolveComPort(int n, const SettingsStore& settings);

}  // namespace zanto
