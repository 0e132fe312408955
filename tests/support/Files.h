#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Images.h"

namespace zanto::test {

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh folder (mode 0700) under the temporary directory, removed again with everything in it,
// even what a test made unreadable.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "zanto-test") {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(name.data()) != nullptr) m_path = name;
    }
    ~TempDir() {
        if (m_path.empty()) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(m_path, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A temporary folder that is this process's XDG_RUNTIME_DIR while it lives, so "--com N" links
// never meet a user's; the variable is put back afterwards.
class RuntimeDir : public TempDir {
public:
    explicit RuntimeDir(const std::string& prefix = "zanto-runtime") : TempDir(prefix) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_hadOld = true;
            m_old = old;
        }
        ::setenv("XDG_RUNTIME_DIR", path().c_str(), 1);
    }
    ~RuntimeDir() {
        if (m_hadOld) {
            ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }

private:
    bool m_hadOld = false;
    std::string m_old;
};

}  // namespace zanto::test
