#include "hexfile/IntelHex.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "app/TextHelpers.h"
#include "buffer/DeviceState.h"

namespace zanto {

namespace {

// Digit values for the record fields; -1 marks a character that is not a hexadecimal digit
// (it still counts as 0, the way HexToValue reads it).
constexpr std::array<std::int8_t, 256> makeDigitTable() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int c = '0'; c <= '9'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
        t[static_cast<std::size_t>(c + 'a' - 'A')] = static_cast<std::int8_t>(c - 'A' + 10);
    }
    return t;
}
constexpr std::array<std::int8_t, 256> kDigit = makeDigitTable();

// The longest record is 1 + 2 + 4 + 2 + 2 * 255 + 2 = 521 characters; of a longer line only this
// much is kept, the rest only makes the line malformed.
constexpr std::size_t kMaxLine = 1024;

std::string osReason(int err) {
    return std::generic_category().message(err);
}

// Reads records line by line into `buf`, keeping the counts for the result.
class HexReader {
public:
    explicit HexReader(std::vector<std::uint8_t>& buf) : m_buf(buf) {}

    void feed(std::string_view chunk) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            const char c = chunk[i];
            if (c != '\r' && c != '\n') {
                m_afterCr = false;
                continue;
            }
            if (c == '\n' && m_afterCr) {  // the LF of a CR LF pair
                m_afterCr = false;
                start = i + 1;
                continue;
            }
            endLine(chunk.substr(start, i - start));
            m_afterCr = (c == '\r');
            start = i + 1;
        }
        keep(chunk.substr(start));
    }

    // The last line may lack its line end.
    void finish() {
        if (!m_pending.empty() || m_pendingLong) endLine({});
    }

    std::size_t lines = 0;
    std::size_t bytesStored = 0;
    std::size_t bytesBeyond = 0;
    std::size_t badLines = 0;
    std::size_t firstBadLine = 0;

private:
    void keep(std::string_view part) {
        const std::size_t room = kMaxLine - m_pending.size();
        if (part.size() > room) {
            m_pendingLong = true;
            part = part.substr(0, room);
        }
        m_pending.append(part);
    }

    void endLine(std::string_view tail) {
        ++lines;
        if (m_pending.empty() && !m_pendingLong) {
            const bool overlong = tail.size() > kMaxLine;
            record(overlong ? tail.substr(0, kMaxLine) : tail, overlong);
            return;
        }
        keep(tail);
        record(m_pending, m_pendingLong);
        m_pending.clear();
        m_pendingLong = false;
    }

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
            const std::int8_t d = kDigit[static_cast<unsigned char>(line[k])];
            if (d < 0) m_bad = true;
            value = value * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
        }
        return value;
    }

    void record(std::string_view line, bool overlong) {
        if (line.empty() || line[0] != ':') return;
        m_bad = overlong;
        const std::uint32_t n = field(line, 2, 2);
        const std::uint32_t addr = field(line, 4, 4);
        const std::uint32_t type = field(line, 8, 2);
        std::uint32_t sum = n + (addr >> 8) + (addr & 0xFF) + type;
        switch (type) {
            case 0x00:
                for (std::uint32_t i = 0; i < n; ++i) {
                    const std::uint32_t b = field(line, 10 + 2 * i, 2);
                    sum += b;
                    store(addr + i, static_cast<std::uint8_t>(b));
                }
                break;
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
        if (m_bad) {
            if (badLines == 0) firstBadLine = lines;
            ++badLines;
        }
    }

    void store(std::uint32_t offset, std::uint8_t value) {
        // A segment address (02) reaches 64 KiB above its base and wraps inside it; a linear base
        // (04, and 0 before any address record) simply adds to the offset.
        const std::uint64_t at = m_segmented ? m_base + (offset & 0xFFFFu)
                                             : (std::uint64_t{m_base} + offset) & 0xFFFFFFFFu;
        if (at < m_buf.size()) {
            m_buf[static_cast<std::size_t>(at)] = value;
            ++bytesStored;
        } else {
            ++bytesBeyond;
        }
    }

    std::vector<std::uint8_t>& m_buf;
    std::string m_pending;
    bool m_pendingLong = false;
    bool m_afterCr = false;
    bool m_bad = false;
    bool m_segmented = false;
    std::uint32_t m_base = 0;
};

std::vector<std::uint8_t> freshBuffer(const DeviceState& state) {
    DeviceState sizing;
    sizing.MemSize = state.MemSize;
    sizing.resetBuffer();
    return std::move(sizing.DataBuf);
}

HexLoadResult finishLoad(HexReader& reader, std::vector<std::uint8_t>& fresh, DeviceState& state) {
    reader.finish();
    HexLoadResult r;
    r.loaded = true;
    r.lines = reader.lines;
    r.bytesStored = reader.bytesStored;
    r.bytesBeyond = reader.bytesBeyond;
    r.badLines = reader.badLines;
    r.firstBadLine = reader.firstBadLine;
    state.DataBuf = std::move(fresh);
    r.checkSumText = state.CheckSumText();
    r.message = kHexOpenDone;
    if (r.bytesBeyond > 0)
        r.message += "。デバイスの容量 (" + std::to_string(state.DataBuf.size()) +
                     " バイト) を超えるデータ " + std::to_string(r.bytesBeyond) +
                     " バイトを無視しました";
    if (r.badLines > 0)
        r.message += "。チェックサムまたは書式に誤りのある行が " + std::to_string(r.badLines) +
                     " 行あります (最初は " + std::to_string(r.firstBadLine) + " 行目)";
    if (r.bytesBeyond > 0 || r.badLines > 0) r.message += "。";
    return r;
}

HexLoadResult loadFailed(const std::string& message, int err) {
    HexLoadResult r;
    r.message = message;
    r.osError = osReason(err);
    return r;
}

void putHex(std::string& out, std::uint32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out.push_back(kHex[(value >> shift) & 0xF]);
}

HexSaveResult saveFailed(const std::string& path, int err) {
    HexSaveResult r;
    r.osError = osReason(err);
    r.message = "ファイルを保存できませんでした: " + path + " (" + r.osError + ")";
    return r;
}

}  // namespace

HexLoadResult LoadHexText(std::string_view text, DeviceState& state) {
    std::vector<std::uint8_t> fresh = freshBuffer(state);
    HexReader reader(fresh);
    reader.feed(text);
    return finishLoad(reader, fresh, state);
}

HexLoadResult LoadHexFile(const std::string& path, DeviceState& state) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return loadFailed(kHexOpenFailed, EISDIR);
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return loadFailed(kHexOpenFailed, errno ? errno : ENOENT);
    std::vector<std::uint8_t> fresh = freshBuffer(state);
    HexReader reader(fresh);
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), f);
        reader.feed(std::string_view(chunk.data(), got));
        if (got < chunk.size()) break;
    }
    const int err = errno;
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // A file that could not be read to its end replaces nothing: half a file is not the image.
    if (failed)
        return loadFailed(
            "ファイルを読み込めませんでした: " + path + " (" + osReason(err ? err : EIO) + ")",
            err ? err : EIO);
    return finishLoad(reader, fresh, state);
}

std::string FormatHexText(std::span<const std::uint8_t> data) {
    std::string out;
    out.reserve(data.size() / 16 * 45 + data.size() / 0x10000 * 17 + 64);
    std::string rec;
    for (std::size_t addr = 0; addr < data.size(); addr += 16) {
        if (addr > 0 && addr % 0x10000 == 0) {
            rec = ":02000004";
            putHex(rec, static_cast<std::uint32_t>(addr >> 16), 4);
            AddRecordChecksum(rec);
            out += rec;
            out += "\r\n";
        }
        const std::size_t n = std::min<std::size_t>(16, data.size() - addr);
        rec = ":";
        putHex(rec, static_cast<std::uint32_t>(n), 2);
        putHex(rec, static_cast<std::uint32_t>(addr & 0xFFFF), 4);
        rec += "00";
        for (std::size_t i = 0; i < n; ++i)
            putHex(rec, data[addr + i], 2);
        AddRecordChecksum(rec);
        out += rec;
        out += "\r\n";
    }
    out += ":00000001FF\r\n";
    return out;
}

HexSaveResult SaveHexFile(const std::string& path, const DeviceState& state) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // Through a symbolic link the file it names is replaced; the link stays.
    if (fs::is_symlink(target, ec)) {
        fs::path real = fs::weakly_canonical(target, ec);
        if (!ec) target = real;
    }
    if (fs::is_directory(target, ec)) return saveFailed(path, EISDIR);
    const bool exists = fs::exists(target, ec);
    if (exists) {
        // The new file replaces the old by rename, which a read-only file would not stop; keep the
        // refusal that writing into it would have met.
        errno = 0;
        std::FILE* probe = std::fopen(target.c_str(), "r+b");
        if (!probe) return saveFailed(path, errno ? errno : EACCES);
        std::fclose(probe);
    }
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";

    const std::string text = FormatHexText(state.DataBuf);
    std::random_device seed;
    std::mt19937 rng(seed());
    fs::path tmp;
    std::FILE* f = nullptr;
    for (int attempt = 0; attempt < 100 && !f; ++attempt) {
        tmp = dir / ("." + target.filename().string() + ".tmp" + std::to_string(rng() % 1000000u));
        errno = 0;
        f = std::fopen(tmp.c_str(), "wbx");
        if (!f && errno != EEXIST) return saveFailed(path, errno ? errno : EACCES);
    }
    if (!f) return saveFailed(path, EEXIST);
    errno = 0;
    const bool written =
        std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    int err = errno;
    const bool closed = std::fclose(f) == 0;
    if (!closed && err == 0) err = errno;
    if (!written || !closed) {
        fs::remove(tmp, ec);
        return saveFailed(path, err ? err : EIO);
    }
    if (exists) fs::permissions(tmp, fs::status(target, ec).permissions(), ec);
    fs::rename(tmp, target, ec);
    if (ec) {
        const int renameErr = ec.value();
        fs::remove(tmp, ec);
        return saveFailed(path, renameErr);
    }
    HexSaveResult r;
    r.saved = true;
    r.message = kHexSaveDone;
    return r;
}

}  // namespace zanto
