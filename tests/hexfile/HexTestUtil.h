#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zanto::test {

// A well-formed record, its checksum computed here from the bytes (independently of the code
// under test).
inline std::string rec(int type, unsigned addr, std::initializer_list<int> data) {
    static const char* hex = "0123456789ABCDEF";
    std::vector<int> bytes{static_cast<int>(data.size()), static_cast<int>((addr >> 8) & 0xFF),
                           static_cast<int>(addr & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    int sum = 0;
    std::string out = ":";
    for (int b : bytes) {
        sum += b;
        out += hex[(b >> 4) & 0xF];
        out += hex[b & 0xF];
    }
    const int check = (0x100 - (sum & 0xFF)) & 0xFF;
    out += hex[check >> 4];
    out += hex[check & 0xF];
    return out;
}

inline std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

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

// A fresh folder under the temporary directory, removed again at the end of the test.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("zanto-hexfile-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        for (auto& e : std::filesystem::recursive_directory_iterator(m_path, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

}  // namespace zanto::test
