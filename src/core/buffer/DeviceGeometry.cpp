#include "buffer/DeviceGeometry.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>
#include <system_error>

#include "app/TextHelpers.h"

namespace zanto {

namespace {

// A whole-number field: decimal digits with an optional sign; empty counts as 0.
std::optional<std::int32_t> wholeNumber(const std::string& field) {
    if (field.empty()) return 0;
    const char* first = field.data();
    const char* last = field.data() + field.size();
    if (*first == '+') ++first;
    std::int32_t v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    return v;
}

}  // namespace

bool ApplyDeviceRow(const DeviceTable& table, int index, DeviceState& state, std::string& why) {
    if (index < 0 || index >= table.entryCount()) {
        why = "デバイス番号 " + std::to_string(index) + " はデバイス定義ファイルにありません。";
        return false;
    }
    const DeviceEntry& entry = table.DevTable[static_cast<std::size_t>(index)];
    // The whole-number fields 2..6, DevFamily to AddrBits93; a refusal names the field.
    constexpr std::size_t kFirst = 2;
    std::int32_t values[5] = {};
    for (std::size_t f = 0; f < std::size(values); ++f) {
        const DeviceField& field = kDeviceFields[kFirst + f];
        const std::string& text = entry.*field.text;
        auto v = wholeNumber(text);
        if (!v) {
            why = QuotedName(entry.Name) + ": デバイス定義の " + field.name + " (項目 " +
                  std::to_string(kFirst + f) + ") が数値ではありません: " + QuotedName(text);
            return false;
        }
        values[f] = *v;
    }
    const auto [family, memSize, pageSize, addrMode24, addrBits93] = values;
    if (memSize < 4 || memSize > 17) {
        why = QuotedName(entry.Name) +
              ": デバイス定義の MemSize が範囲外です (4～17): " + QuotedName(entry.MemSize);
        return false;
    }
    // The 24Cxx page write steps through the block page by page; a page of 0 bytes would never
    // end it.
    if (family == kFamily24Cxx && (pageSize < 1 || pageSize > (1 << 17))) {
        why = QuotedName(entry.Name) +
              ": デバイス定義の PageSize が不正です: " + QuotedName(entry.PageSize);
        return false;
    }
    // 93Cxx addresses are shifted out bit by bit from an int; a negative or huge count would
    // shift past its width.
    if (family == kFamily93Cxx && (addrBits93 < 0 || addrBits93 > 24)) {
        why = QuotedName(entry.Name) +
              ": デバイス定義の AddrBits93 が不正です: " + QuotedName(entry.AddrBits93);
        return false;
    }
    state.DevFamily = family;
    state.MemSize = memSize;
    state.PageSize = pageSize;
    state.AddrMode24 = addrMode24;
    state.AddrBits93 = addrBits93;
    state.DevNote = entry.DevNote;
    return true;
}

}  // namespace zanto
