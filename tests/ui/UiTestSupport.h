#pragma once

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "app/DeviceFile.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "ui/HexGridModel.h"
#include "ui/frmMain.h"

// Test failures show a QString as its text (gtest finds this next to QString's namespace).
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << c.name().toStdString();
}

namespace zanto::test {

// The QApplication every widget test needs (created once, offscreen).
QApplication& app();

// A settings store that also counts its saves.
class RecordingSettings final : public SettingsStore {
public:
    std::string read(const std::string& section, const std::string& key,
                     const std::string& def) const override {
        auto it = values.find({section, key});
        return it == values.end() ? def : it->second;
    }
    void save(const std::string& section, const std::string& key,
              const std::string& value) override {
        values[{section, key}] = value;
        ++saves;
    }
    bool has(const std::string& key) const { return values.count({"Settings", key}) > 0; }
    std::string get(const std::string& key) const { return read("Settings", key, "<none>"); }
    void set(const std::string& key, const std::string& value) {
        values[{"Settings", key}] = value;
    }

    std::map<std::pair<std::string, std::string>, std::string> values;
    int saves = 0;
};

// Device file lines used by the window tests: index 0 a 128-byte 24Cxx, 1 a 4096-byte 24Cxx,
// 2 a 93Cxx of 128 bytes, 3 the 131072-byte 24Cxx.
DeviceTable testTable();
DeviceTable tableOf(const std::string& text);

// A main window over its own state and settings, with the test table loaded.
struct MainWindowRig {
    explicit MainWindowRig(const DeviceTable& table = testTable(), bool show = true);
    ~MainWindowRig();

    // Clicks a grid cell with the mouse (grid numbering: row 1 = address 0).
    void clickCell(int row, int col);

    RecordingSettings settings;
    DeviceState state;
    std::unique_ptr<frmMain> window;
};

}  // namespace zanto::test
