#pragma once

// What the text image loaders (Intel HEX, S-record) share: the line splitter, the chunked read of
// a file and the fresh buffer a load fills. Internal to hexfile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hexfile/IntelHex.h"

namespace zanto {

struct DeviceState;

namespace records {

// The longest Intel HEX record is 521 characters, the longest S-record 515; of a longer line only
// this much is kept, the rest only makes the line malformed.
inline constexpr std::size_t kMaxLine = 1024;

// Splits text fed in chunks into lines ended by CR, LF or CR LF and hands each to
// `sink.line(text, overlong)`; a line longer than kMaxLine is cut there with `overlong` set.
template <class Sink>
class LineSplitter {
public:
    explicit LineSplitter(Sink& sink) : m_sink(sink) {}

    void feed(std::string_view chunk) {
        if (chunk.empty()) return;
        const char* p = chunk.data();
        const char* const end = p + chunk.size();
        if (m_afterCr && p < end && *p == '\n') ++p;  // the LF of a CR LF split between chunks
        m_afterCr = false;
        while (p < end) {
            const char* q = p;
            while (q < end && *q != '\r' && *q != '\n')
                ++q;
            if (q == end) {
                keep(std::string_view(p, static_cast<std::size_t>(end - p)));
                return;
            }
            endLine(std::string_view(p, static_cast<std::size_t>(q - p)));
            if (*q == '\r') {
                if (q + 1 == end)
                    m_afterCr = true;
                else if (q[1] == '\n')
                    ++q;
            }
            p = q + 1;
        }
    }

    // The last line may lack its line end.
    void finish() {
        if (!m_pending.empty() || m_pendingLong) endLine({});
    }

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
        if (m_pending.empty() && !m_pendingLong) {
            const bool overlong = tail.size() > kMaxLine;
            m_sink.line(overlong ? tail.substr(0, kMaxLine) : tail, overlong);
            return;
        }
        keep(tail);
        m_sink.line(m_pending, m_pendingLong);
        m_pending.clear();
        m_pendingLong = false;
    }

    Sink& m_sink;
    std::string m_pending;
    bool m_pendingLong = false;
    bool m_afterCr = false;
};

// A buffer of the geometry's size, every byte 0xFF.
std::vector<std::uint8_t> FreshBuffer(const DeviceState& state);

// What a loader counts while it reads records into a fresh buffer.
struct RecordCounts {
    std::size_t lines = 0;
    std::size_t bytesStored = 0;
    std::size_t bytesBeyond = 0;  // data bytes past the buffer's end, left out
    std::size_t badLines = 0;
    std::size_t firstBadLine = 0;  // 1-based; 0 while there is none
    std::size_t goodDataRecords = 0;
    std::size_t extent = 0;  // one past the highest address stored

    // Byte `at` of the image into `buf`, or counted as beyond it.
    void put(std::vector<std::uint8_t>& buf, std::uint64_t at, std::uint8_t value);
    // The end of the current line's record: a bad one counted, a good data record too.
    void endRecord(bool bad, bool data);
};

// The load's result from its counts. The fresh buffer becomes DataBuf only when a data record was
// good: a text file or a binary image would otherwise replace the user's buffer with 0xFF and
// report success; then `noRecords` is the message.
HexLoadResult FinishLoad(const RecordCounts& counts, std::vector<std::uint8_t>& fresh,
                         DeviceState& state, std::string noRecords);

// Reads the regular file `path` in chunks, handing each to `feed`. Nothing when the whole file
// was read, else the refusal to report (not opened, or a read that failed half-way: half a file
// is not the image).
std::optional<HexLoadResult> ReadFileChunks(const std::string& path,
                                            const std::function<void(std::string_view)>& feed);

// Digit values of the record fields, by character code: a character that is not a hexadecimal
// digit reads as 0, with kNotHex set so that the record can be reported.
inline constexpr std::uint8_t kNotHex = 0x10;
constexpr std::array<std::uint8_t, 256> MakeNibbleTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t)
        v = kNotHex;
    for (int c = '0'; c <= '9'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
        t[static_cast<std::size_t>(c + 'a' - 'A')] = static_cast<std::uint8_t>(c - 'A' + 10);
    }
    return t;
}
inline constexpr std::array<std::uint8_t, 256> kNibble = MakeNibbleTable();
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace records
}  // namespace zanto
