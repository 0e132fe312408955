#pragma once

#include <QSettings>

#include "app/SettingsStore.h"

namespace zanto {

// The per-user settings of application "zanto" in QSettings (on Linux
// ~/.config/zanto/zanto.conf). Every save is written through at once, so a program that ends
// abnormally keeps what was saved until then.
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    // For tests: a store kept in the given file.
    explicit QtSettingsStore(const QString& fileName);

    std::string read(const std::string& section, const std::string& key,
                     const std::string& def) const override;
    void save(const std::string& section, const std::string& key,
              const std::string& value) override;

private:
    mutable QSettings m_settings;
};

}  // namespace zanto
