#include "app/DeviceFile.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <system_error>
#include <tuple>
#include <utility>

#include "app/Files.h"
#include "app/TextHelpers.h"

namespace zanto {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Code page 932 to UTF-8. A byte sequence the table does not know becomes U+FFFD and decoding
// goes on with the next byte, so junk never stops or breaks the reading.
std::string decodeCp932(std::string_view bytes) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without the converter keep ASCII and mark everything else as unreadable.
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x80)
                out.push_back(c);
            else
                out.append(kReplacement);
        }
        return out;
    }
    // Every input byte gives at most three output bytes (a kana or U+FFFD).
    out.resize(bytes.size() * 3 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t used = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // EILSEQ (no such character) or EINVAL (cut-off sequence at the end): one byte is lost.
        if (out.size() - used < kReplacement.size()) out.resize(out.size() * 2 + 16);
        out.replace(used, kReplacement.size(), kReplacement);
        used += kReplacement.size();
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Skips one line end (CR LF, LF or a lone CR) at `pos`.
std::size_t skipLineEnd(std::string_view text, std::size_t pos) {
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    return pos;
}

// Splits the decoded file into items the way delimited-field input reads them: an item ends at a
// comma or a line end; leading blanks are skipped; a quoted item runs to the closing quote with
// commas included and the quotes dropped. A quote left open ends at the line end, so one stray
// quote cannot swallow the rest of the file.
template <typename Fn>
void forEachItem(std::string_view text, Fn&& handle) {
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n) {
        while (pos < n && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        if (pos < n && text[pos] == '"') {
            std::size_t start = pos + 1;
            std::size_t end = start;
            while (end < n && text[end] != '"' && !isLineEnd(text[end]))
                ++end;
            handle(text.substr(start, end - start));
            pos = end;
            if (pos < n && text[pos] == '"') ++pos;
            // Whatever follows the closing quote up to the delimiter belongs to no item.
            while (pos < n && text[pos] != ',' && !isLineEnd(text[pos]))
                ++pos;
        } else {
            std::size_t start = pos;
            while (pos < n && text[pos] != ',' && !isLineEnd(text[pos]))
                ++pos;
            handle(text.substr(start, pos - start));
        }
        if (pos < n) {
            if (text[pos] == ',') {
                ++pos;
                // A comma right before a line end closes the line without an extra item.
                if (pos < n && isLineEnd(text[pos])) pos = skipLineEnd(text, pos);
            } else {
                pos = skipLineEnd(text, pos);
            }
        }
    }
}

std::string_view trimBlanks(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::size_t countChars(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::string ExpandTabs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            out.append(8, ' ');
        else
            out.push_back(c);
    }
    return out;
}

std::array<std::string, DeviceTable::kTokenSlots> SplitEntryLine(std::string_view text) {
    std::array<std::string, DeviceTable::kTokenSlots> slots;
    std::string work(text);
    if (std::size_t eq = work.find('='); eq != std::string::npos) work.replace(eq, 1, " = ");
    std::string_view rest = trimBlanks(work);
    std::size_t slot = 0;
    // Tokens past the last slot are dropped; stopping there keeps a huge line cheap.
    while (!rest.empty() && slot < slots.size()) {
        std::size_t blank = rest.find(' ');
        slots[slot++] = std::string(rest.substr(0, blank));
        if (blank == std::string_view::npos) break;
        rest = rest.substr(blank);
        std::size_t next = rest.find_first_not_of(' ');
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next);
    }
    return slots;
}

std::string& DeviceEntry::field(std::size_t i) {
    return const_cast<std::string&>(std::as_const(*this).field(i));
}

const std::string& DeviceEntry::field(std::size_t i) const {
    constexpr std::size_t kNamed = std::size(kDeviceFields);
    static_assert(kNamed + std::tuple_size_v<decltype(Unused)> == kFields);
    return i < kNamed ? this->*kDeviceFields[i].text : Unused.at(i - kNamed);
}

std::vector<std::string> DeviceTable::listLines() const {
    std::vector<std::string> lines;
    lines.reserve(DevTable.size());
    for (const DeviceEntry& entry : DevTable) {
        std::string line = entry.Name;
        std::size_t chars = countChars(line);
        if (chars < 9) line.append(9 - chars, ' ');
        line += entry.ListText;
        lines.push_back(std::move(line));
    }
    return lines;
}

DeviceTable ParseDeviceFile(std::string_view cp932Bytes) {
    DeviceTable table;
    const std::string text = decodeCp932(cp932Bytes);
    forEachItem(text, [&](std::string_view item) {
        const std::string expanded = ExpandTabs(item);
        const std::string_view line = trimBlanks(expanded);
        if (line.find("Ver") != std::string_view::npos) {
            table.IniVersion = std::string(line);
            return;
        }
        if (line.empty() || line.find(';') != std::string_view::npos) return;
        if (table.entryCount() >= DeviceTable::kMaxRows) {
            ++table.IgnoredRows;
            return;
        }
        auto tokens = SplitEntryLine(line);
        DeviceEntry entry;
        for (std::size_t i = 0; i < DeviceEntry::kFields; ++i)
            entry.field(i) = std::move(tokens[i]);
        table.DevTable.push_back(std::move(entry));
    });
    return table;
}

std::string DeviceTable::ignoredNote() const {
    std::string note;
    if (IgnoredRows > 0)
        note = "デバイス定義ファイルの " + std::to_string(kMaxRows) + " 件を超える " +
               std::to_string(IgnoredRows) + " 行を無視しました。";
    if (IgnoredBytes > 0)
        note += "デバイス定義ファイルの " + std::to_string(kMaxDeviceFileBytes) +
                " バイトを超える " + std::to_string(IgnoredBytes) + " バイトを無視しました。";
    return note;
}

std::string DeviceFileRefusal(const std::string& path) {
    std::string why;
    int err = 0;
    std::FILE* f = OpenRegularFile(path, why, err);
    if (f) {
        std::fclose(f);
        return {};
    }
    return "デバイス定義ファイルを読み込めません: " + QuotedName(path, 200) + " (" + why + ")";
}

DeviceTable LoadDeviceFile(const std::string& path) {
    std::string why;
    int err = 0;
    std::FILE* f = OpenRegularFile(path, why, err);
    if (!f) {
        DeviceTable refused;
        refused.LoadError = DeviceFileRefusal(path);
        return refused;
    }
    // A device table is a few kilobytes; the cap keeps a huge file from filling memory.
    std::string bytes;
    char chunk[65536];
    bool failed = false;
    while (bytes.size() < kMaxDeviceFileBytes) {
        const std::size_t got =
            std::fread(chunk, 1, std::min(sizeof chunk, kMaxDeviceFileBytes - bytes.size()), f);
        bytes.append(chunk, got);
        if (got == 0) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::uint64_t ignored = 0;
    if (!failed && bytes.size() == kMaxDeviceFileBytes && std::fgetc(f) != EOF) {
        // Only how much is left matters, not what it holds.
        ignored = 1;
        if (std::fseek(f, 0, SEEK_END) == 0) {
            const long end = std::ftell(f);
            if (end > static_cast<long>(kMaxDeviceFileBytes))
                ignored = static_cast<std::uint64_t>(end) - kMaxDeviceFileBytes;
        }
    }
    const int readErr = errno;
    std::fclose(f);
    if (failed) {
        DeviceTable refused;
        refused.LoadError = "デバイス定義ファイルを読み込めません: " + QuotedName(path, 200) +
                            " (" + std::generic_category().message(readErr ? readErr : EIO) + ")";
        return refused;
    }
    DeviceTable table = ParseDeviceFile(bytes);
    table.IgnoredBytes = ignored;
    return table;
}

}  // namespace zanto
