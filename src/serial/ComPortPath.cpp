#include "serial/ComPortPath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <QStandardPaths>
#include <QString>

#include "app/SettingsStore.h"

namespace zanto {

std::string comLinkDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0')
        return (std::filesystem::path(runtime) / "zanto").string();
    // Without a session's runtime folder (a root shell, a plain ssh login) Qt's own fallback,
    // ${TMPDIR:-/tmp}/runtime-<user>, is the place zanto-board-sim uses as well.
    QString fallback = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (fallback.isEmpty()) return {};
    return (std::filesystem::path(fallback.toStdString()) / "zanto").string();
}

std::string resolveComPort(int n, const SettingsStore& settings) {
    const std::string name = "COM" + std::to_string(n);
    std::string configured = settings.read("Ports", name, "");
    if (!configured.empty()) return configured;

    std::string dir = comLinkDir();
    if (!dir.empty()) {
        std::filesystem::path link = std::filesystem::path(dir) / name;
        std::error_code ec;
        // A link whose target is gone (a simulator that died) still names the port; opening it
        // then fails with "not found", which is the truth.
        if (std::filesystem::is_symlink(link, ec) || std::filesystem::exists(link, ec))
            return link.string();
    }
    return "/dev/ttyUSB" + std::to_string(n - 1);
}

}  // namespace zanto
