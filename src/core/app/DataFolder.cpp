/*
 * Finds a data file beside the program or, failing that, in the share/zanto/ folder next to the
 * program's own. The folder lookup reuses the file lookup, so the place where zanto.ini is found
 * decides the folder. Nothing is cached.
 */
#include "app/DataFolder.h"

#include "app/Files.h"

namespace zanto {

namespace {

// Leaves exactly one trailing slash: "/usr/bin//" becomes "/usr/bin/", while "/" stays as it is.
std::string withSeparator(std::string dir) {
    if (dir.empty()) return "./";
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir.back() != '/') dir += '/';
    return dir;
}

// programDir/../share/zanto/, taken lexically: /proc/self/exe already names the real folder.
std::string sharedFolder(const std::string& own) {
    // "/usr/bin/" loses its slash, then its last part, giving "/usr/share/zanto/".
    std::string parent = own.substr(0, own.size() - 1);
    const auto slash = parent.rfind('/');
    parent = slash == std::string::npos ? std::string("./") : parent.substr(0, slash + 1);
    return parent + "share/zanto/";
}

}  // namespace

std::string DataFilePath(const std::string& programDir, const std::string& name) {
    const std::string own = withSeparator(programDir);
    if (FileExists(own + name)) return own + name;
    const std::string shared = sharedFolder(own) + name;
    if (own != "/" && FileExists(shared)) return shared;
    // Found in neither place: the path beside the program is returned, though no file exists
    // there.
    return own + name;
}

std::string DataFolder(const std::string& programDir) {
    const std::string path = DataFilePath(programDir, "zanto.ini");
    return path.substr(0, path.size() - std::string("zanto.ini").size());
}

}  // namespace zanto
