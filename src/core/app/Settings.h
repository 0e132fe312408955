#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/SettingsStore.h"

namespace zanto {

// The program's keys in section "Settings" of the per-user store, read with their defaults and
// conversions. A stored text that does not convert to the key's number reads as the default;
// range checks against a list (device list, size list, port list) are the caller's.
class Settings {
public:
    static constexpr const char* kApplication = "zanto";
    static constexpr const char* kSection = "Settings";

    static constexpr float kMainLeftDefault = 1000.0f;
    static constexpr float kMainTopDefault = 1000.0f;
    static constexpr std::int16_t kDutDefault = 0;
    static constexpr std::int16_t kAccessSizeDefault = 0;
    static constexpr std::int16_t kComNoDefault = 0;
    static constexpr bool kRtsDefault = true;
    static constexpr bool kDtrDefault = false;

    explicit Settings(SettingsStore& store) : m_store(store) {}

    // "MainLeft" / "MainTop": main window position in twips.
    float mainLeft() const;
    float mainTop() const;
    void setMainLeft(float twips);
    void setMainTop(float twips);

    // "DUT": index of the selected device list line.
    std::int16_t dut() const;
    void setDut(int index);

    // "AccessSize": index of the selected size list line (block size 2^(index + 4) bytes).
    std::int16_t accessSize() const;
    void setAccessSize(int index);

    // "SAVE_DIR" / "OPEN_DIR0": folders of the last Intel HEX files, no trailing separator.
    std::string saveDir() const;
    std::string openDir0() const;
    void setSaveDir(const std::string& folder);
    void setOpenDir0(const std::string& folder);

    // "ComNo": index of the port list line; the port number is ComNo + 1.
    std::int16_t comNo() const;
    void setComNo(int index);

    // "RTS" / "DTR": "1" line on, "0" off.
    bool rts() const;
    bool dtr() const;
    void setRts(bool on);
    void setDtr(bool on);

    // The conversions, exposed for the callers that read a key themselves.
    // A 16-bit integer: optional blanks and sign, decimal digits, an optional fraction rounded
    // half to even; nothing else, and nothing outside -32768..32767.
    static std::optional<std::int16_t> toInt16(std::string_view text);
    // A finite single-precision number in decimal notation.
    static std::optional<float> toSingle(std::string_view text);
    // Shortest decimal text that reads back as the same single-precision number.
    static std::string singleText(float value);

private:
    std::string text(const char* key, const std::string& def) const;
    std::int16_t int16(const char* key, std::int16_t def) const;
    float single(const char* key, float def) const;
    bool level(const char* key, bool def) const;

    SettingsStore& m_store;
};

}  // namespace zanto
