#pragma once

#include <map>
#include <string>
#include <utility>

namespace zanto {

// The per-user store of text values (application "zanto"). The Qt side keeps them in QSettings;
// tests and zanto-cli use MemorySettings.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string read(const std::string& section, const std::string& key,
                             const std::string& def) const = 0;
    virtual void save(const std::string& section, const std::string& key,
                      const std::string& value) = 0;
};

class MemorySettings final : public SettingsStore {
public:
    std::string read(const std::string& section, const std::string& key,
                     const std::string& def) const override {
        auto it = m_values.find({section, key});
        return it == m_values.end() ? def : it->second;
    }
    void save(const std::string& section, const std::string& key,
              const std::string& value) override {
        m_values[{section, key}] = value;
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> m_values;
};

}  // namespace zanto
