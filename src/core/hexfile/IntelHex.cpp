#include "hexfile/IntelHex.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/Files.h"
#include "buffer/DeviceState.h"
#include "hexfile/TextRecords.h"

namespace zanto {

namespace {

using records::kHexDigits;
using records::kMaxLine;
using records::kNibble;
using records::kNotHex;

// Reads records line by line into `buf`, keeping the counts for the result.
class HexReader : public records::RecordCounts {
public:
    explicit HexReader(std::vector<std::uint8_t>& buf) : m_buf(buf) {}

    // One line of the file, cut at kMaxLine when `overlong`.
    void line(std::string_view text, bool overlong) {
        ++lines;
        record(text, overlong);
    }

private:
    // The field of `len` characters at 1-based position `pos`. Characters past the end of the
    // line are missing: the ones present are the low digits. Marks the record bad on a missing
    // character or one that is not a hexadecimal digit.
    std::uint32_t field(std::string_view line, std::size_t pos, std::size_t len) {
        std::uint32_t value = 0;
        for (std::size_t k = pos - 1; k < pos - 1 + len; ++k) {
            if (k >= line.size()) {
                m_bad = true;
                break;
            }
            const std::uint8_t d = kNibble[static_cast<unsigned char>(line[k])];
            if (d & kNotHex) m_bad = true;
            value = value * 16 + (d & 0xFu);
        }
        return value;
    }

    void record(std::string_view line, bool overlong) {
        if (line.empty() || line[0] != ':') return;
        m_bad = overlong;
        std::uint32_t n, addr, type;
        if (line.size() >= 9) {
            const auto* h = reinterpret_cast<const unsigned char*>(line.data());
            std::uint8_t d[8];
            std::uint8_t flags = 0;
            for (int k = 0; k < 8; ++k)
                flags |= d[k] = kNibble[h[k + 1]];
            if (flags & kNotHex) m_bad = true;
            n = (d[0] & 0xFu) << 4 | (d[1] & 0xFu);
            addr = (d[2] & 0xFu) << 12 | (d[3] & 0xFu) << 8 | (d[4] & 0xFu) << 4 | (d[5] & 0xFu);
            type = (d[6] & 0xFu) << 4 | (d[7] & 0xFu);
        } else {
            n = field(line, 2, 2);
            addr = field(line, 4, 4);
            type = field(line, 8, 2);
        }
        std::uint32_t sum = n + (addr >> 8) + (addr & 0xFF) + type;
        switch (type) {
            case 0x00: {
                const std::uint64_t start = std::uint64_t{m_base} + addr;
                if (!m_segmented && line.size() >= 9 + 2 * std::size_t{n} &&
                    start + n <= m_buf.size()) {
                    // The whole record is on the line and inside the buffer.
                    const auto* p = reinterpret_cast<const unsigned char*>(line.data()) + 9;
                    std::uint8_t* dst = m_buf.data() + start;
                    std::uint8_t flags = 0;
                    for (std::uint32_t i = 0; i < n; ++i, p += 2) {
                        const std::uint8_t hi = kNibble[p[0]], lo = kNibble[p[1]];
                        flags |= hi | lo;
                        const auto b = static_cast<std::uint8_t>(((hi & 0xF) << 4) | (lo & 0xF));
                        sum += b;
                        dst[i] = b;
                    }
                    if (flags & kNotHex) m_bad = true;
                    bytesStored += n;
                    if (n > 0) extent = std::max(extent, static_cast<std::size_t>(start + n));
                } else {
                    for (std::uint32_t i = 0; i < n; ++i) {
                        const std::uint32_t b = field(line, 10 + 2 * i, 2);
                        sum += b;
                        store(addr + i, static_cast<std::uint8_t>(b));
                    }
                }
                break;
            }
            case 0x02:
            case 0x04: {
                // The base is the record's first two bytes; a shorter record gives what it has.
                if (n != 2) m_bad = true;
                std::uint32_t base = 0;
                for (std::uint32_t i = 0; i < n; ++i) {
                    const std::uint32_t b = field(line, 10 + 2 * i, 2);
                    sum += b;
                    if (i < 2) base = (base << 8) | b;
                }
                m_segmented = (type == 0x02);
                m_base = m_segmented ? base << 4 : base << 16;
                break;
            }
            default:  // end of file, start addresses and unknown types: checked, not used
                for (std::uint32_t i = 0; i < n; ++i)
                    sum += field(line, 10 + 2 * i, 2);
                break;
        }
        const std::size_t checkPos = 10 + 2 * n;
        sum += field(line, checkPos, 2);
        if ((sum & 0xFF) != 0) m_bad = true;
        for (std::size_t k = checkPos + 1; k < line.size(); ++k)
            if (line[k] != ' ' && line[k] != '\t') m_bad = true;
        endRecord(m_bad, type == 0x00);
    }

    void store(std::uint32_t offset, std::uint8_t value) {
        // A segment address (02) reaches 64 KiB above its base and wraps inside it; a linear base
        // (04, and 0 before any address record) simply adds to the offset.
        const std::uint64_t at = m_segmented ? m_base + (offset & 0xFFFFu)
                                             : (std::uint64_t{m_base} + offset) & 0xFFFFFFFFu;
        put(m_buf, at, value);
    }

    std::vector<std::uint8_t>& m_buf;
    bool m_bad = false;
    bool m_segmented = false;
    std::uint32_t m_base = 0;
};

HexSaveResult saveResult(const std::string& path, std::string why) {
    HexSaveResult r;
    if (why.empty()) {
        r.saved = true;
        r.message = kHexSaveDone;
        return r;
    }
    r.osError = std::move(why);
    r.message = "ファイルを保存できませんでした: " + path + " (" + r.osError + ")";
    return r;
}

}  // namespace

std::string LoadReportText(std::size_t bufferSize, std::size_t bytesBeyond, std::size_t badLines,
                           std::size_t firstBadLine) {
    std::string text = kHexOpenDone;
    if (bytesBeyond > 0)
        text += "。デバイスの容量 (" + std::to_string(bufferSize) + " バイト) を超えるデータ " +
                std::to_string(bytesBeyond) + " バイトを無視しました";
    if (badLines > 0)
        text += "。チェックサムまたは書式に誤りのある行が " + std::to_string(badLines) +
                " 行あります (最初は " + std::to_string(firstBadLine) + " 行目)";
    if (bytesBeyond > 0 || badLines > 0) text += "。";
    return text;
}

std::string NoHexRecordsText(std::string_view name) {
    return "ファイルに有効な Intel HEX のデータレコードがありません: " + std::string(name);
}

std::string OpenRefusedText(const std::string& path) {
    const std::string why = NotRegularFileReason(path);
    if (why.empty() || KindOfPath(path) == PathKind::Folder) return kHexOpenFailed;
    return "ファイルをオープンできませんでした: " + path + " (" + why + ")";
}

HexLoadResult LoadHexText(std::string_view text, DeviceState& state, std::string_view name) {
    std::vector<std::uint8_t> fresh = records::FreshBuffer(state);
    HexReader reader(fresh);
    records::LineSplitter lines(reader);
    lines.feed(text);
    lines.finish();
    return records::FinishLoad(reader, fresh, state, NoHexRecordsText(name));
}

HexLoadResult LoadHexFile(const std::string& path, DeviceState& state) {
    std::vector<std::uint8_t> fresh = records::FreshBuffer(state);
    HexReader reader(fresh);
    records::LineSplitter lines(reader);
    if (auto refused = records::ReadFileChunks(path, [&](std::string_view c) { lines.feed(c); }))
        return *refused;
    lines.finish();
    return records::FinishLoad(reader, fresh, state, NoHexRecordsText(path));
}

std::string FormatHexText(std::span<const std::uint8_t> data) {
    // Records of up to 45 characters with CR LF, an address record of 17 per 64 KiB, the end.
    std::string out((data.size() + 15) / 16 * 45 + data.size() / 0x10000 * 17 + 13, '\0');
    char* o = out.data();
    std::uint32_t sum = 0;
    auto put = [&](std::uint32_t byte) {
        sum += byte;
        *o++ = kHexDigits[(byte >> 4) & 0xF];
        *o++ = kHexDigits[byte & 0xF];
    };
    // The checksum is the one AddRecordChecksum appends, computed from the bytes directly.
    auto endRecord = [&] {
        put((0x100 - (sum & 0xFF)) & 0xFF);
        *o++ = '\r';
        *o++ = '\n';
    };
    for (std::size_t addr = 0; addr < data.size(); addr += 16) {
        if (addr > 0 && addr % 0x10000 == 0) {
            // Extended linear address: the upper 16 bits of the following records' addresses.
            *o++ = ':';
            sum = 0;
            put(0x02), put(0x00), put(0x00), put(0x04);
            put(static_cast<std::uint32_t>(addr >> 24) & 0xFF);
            put(static_cast<std::uint32_t>(addr >> 16) & 0xFF);
            endRecord();
        }
        const std::size_t n = std::min<std::size_t>(16, data.size() - addr);
        *o++ = ':';
        sum = 0;
        put(static_cast<std::uint32_t>(n));
        put(static_cast<std::uint32_t>(addr >> 8) & 0xFF);
        put(static_cast<std::uint32_t>(addr) & 0xFF);
        put(0x00);
        for (std::size_t i = 0; i < n; ++i)
            put(data[addr + i]);
        endRecord();
    }
    static constexpr std::string_view kEnd = ":00000001FF\r\n";
    o = std::copy(kEnd.begin(), kEnd.end(), o);
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

HexSaveResult SaveHexFile(const std::string& path, const DeviceState& state) {
    return saveResult(path, WriteWholeFile(path, FormatHexText(state.DataBuf)));
}

HexSaveResult SaveBytesFile(const std::string& path, std::string_view contents) {
    return saveResult(path, WriteWholeFile(path, contents));
}

}  // namespace zanto
