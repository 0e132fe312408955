#include "buffer/DeviceGeometry.h"

#include <charconv>
#include <cstdint>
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
    const DevRow& row = table.DevTable[static_cast<std::size_t>(index)];
    std::int32_t values[5] = {};
    static const char* const kNames[5] = {"DevFamily", "MemSize", "PageSize", "AddrMode24",
                                          "AddrBits93"};
    for (int f = 0; f < 5; ++f) {
        auto v = wholeNumber(row[static_cast<std::size_t>(f + 2)]);
        if (!v) {
            why = QuotedName(row[0]) + ": デバイス定義の " + kNames[f] + " (項目 " +
                  std::to_string(f + 2) +
                  ") が数値ではありません: " + QuotedName(row[static_cast<std::size_t>(f + 2)]);
            return false;
        }
        values[f] = *v;
    }
    const auto [family, memSize, pageSize, addrMode24, addrBits93] = values;
    if (memSize < 4 || memSize > 17) {
        why = QuotedName(row[0]) +
              ": デバイス定義の MemSize が範囲外です (4～17): " + QuotedName(row[3]);
        return false;
    }
    // The 24Cxx page write steps through the block page by page; a page of 0 bytes would never
    // end it.
    if (family == kFamily24Cxx && (pageSize < 1 || pageSize > (1 << 17))) {
        why = QuotedName(row[0]) + ": デバイス定義の PageSize が不正です: " + QuotedName(row[4]);
        return false;
    }
    // 93Cxx addresses are shifted out bit by bit from an int; a negative or huge count would
    // shift past its width.
    if (family == kFamily93Cxx && (addrBits93 < 0 || addrBits93 > 24)) {
        why = QuotedName(row[0]) + ": デバイス定義の AddrBits93 が不正です: " + QuotedName(row[6]);
        return false;
    }
    state.DevFamily = family;
    state.MemSize = memSize;
    state.PageSize = pageSize;
    state.AddrMode24 = addrMode24;
    state.AddrBits93 = addrBits93;
    state.DevNote = row[7];
    return true;
}

}  // namespace zanto
