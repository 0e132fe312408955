#include "hexfile/SRecord.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "buffer/DeviceState.h"
#include "hexfile/TextRecords.h"

namespace zanto {

namespace {

using records::kHexDigits;
using records::kNibble;
using records::kNotHex;

// Reads S-records line by line into `buf`, keeping the counts for the result.
class SrecReader : public records::RecordCounts {
public:
    explicit SrecReader(std::vector<std::uint8_t>& buf) : m_buf(buf) {}

    void line(std::string_view text, bool overlong) {
        ++lines;
        record(text, overlong);
    }

private:
    // Byte k of the record after "Sn" (k = 0 is the count): two digits, a missing or non-hex
    // character marking the record bad and counting 0.
    std::uint32_t byteAt(std::string_view line, std::size_t k) {
        std::uint32_t value = 0;
        for (std::size_t i = 2 + 2 * k; i < 4 + 2 * k; ++i) {
            if (i >= line.size()) {
                m_bad = true;
                value <<= 4;
                continue;
            }
            const std::uint8_t d = kNibble[static_cast<unsigned char>(line[i])];
            if (d & kNotHex) m_bad = true;
            value = value << 4 | (d & 0xFu);
        }
        return value;
    }

    void record(std::string_view line, bool overlong) {
        if (line.size() < 2 || line[0] != 'S') return;
        m_bad = overlong;
        const char type = line[1];
        std::size_t addressBytes = 0;
        switch (type) {
            case '0':
            case '1':
            case '5':
            case '9':
                addressBytes = 2;
                break;
            case '2':
            case '6':
            case '8':
                addressBytes = 3;
                break;
            case '3':
            case '7':
                addressBytes = 4;
                break;
            case '4':  // reserved: no record of the format
                m_bad = true;
                break;
            default:  // "S" and no record type: a line of text
                return;
        }
        const bool data = type == '1' || type == '2' || type == '3';
        const std::uint32_t count = byteAt(line, 0);
        std::uint32_t sum = count;
        std::uint32_t address = 0;
        for (std::size_t k = 1; k <= addressBytes; ++k) {
            const std::uint32_t b = byteAt(line, k);
            sum += b;
            address = address << 8 | b;
        }
        // The count covers address, data and checksum.
        const std::size_t overhead = addressBytes + 1;
        std::size_t dataBytes = 0;
        if (count < overhead)
            m_bad = true;
        else
            dataBytes = count - overhead;
        const std::size_t first = 1 + addressBytes;
        for (std::size_t k = 0; k < dataBytes; ++k) {
            const std::uint32_t b = byteAt(line, first + k);
            sum += b;
            if (data) put(m_buf, std::uint64_t{address} + k, static_cast<std::uint8_t>(b));
        }
        const std::size_t checkAt = first + dataBytes;
        const std::uint32_t check = byteAt(line, checkAt);
        if (((sum + check) & 0xFF) != 0xFF) m_bad = true;
        for (std::size_t i = 4 + 2 * checkAt; i < line.size(); ++i)
            if (line[i] != ' ' && line[i] != '\t') m_bad = true;
        endRecord(m_bad, data);
    }

    std::vector<std::uint8_t>& m_buf;
    bool m_bad = false;
};

}  // namespace

std::string NoSrecRecordsText(std::string_view name) {
    return "ファイルに有効な S レコードのデータレコードがありません: " + std::string(name);
}

HexLoadResult LoadSrecText(std::string_view text, DeviceState& state, std::string_view name) {
    std::vector<std::uint8_t> fresh = records::FreshBuffer(state);
    SrecReader reader(fresh);
    records::LineSplitter lines(reader);
    lines.feed(text);
    lines.finish();
    return records::FinishLoad(reader, fresh, state, NoSrecRecordsText(name));
}

HexLoadResult LoadSrecFile(const std::string& path, DeviceState& state) {
    std::vector<std::uint8_t> fresh = records::FreshBuffer(state);
    SrecReader reader(fresh);
    records::LineSplitter lines(reader);
    if (auto refused = records::ReadFileChunks(path, [&](std::string_view c) { lines.feed(c); }))
        return *refused;
    lines.finish();
    return records::FinishLoad(reader, fresh, state, NoSrecRecordsText(path));
}

std::string FormatSrecText(std::span<const std::uint8_t> data) {
    const std::size_t addressBytes = data.size() <= 0x10000 ? 2 : data.size() <= 0x1000000 ? 3 : 4;
    const char dataType = static_cast<char>('1' + (addressBytes - 2));
    const char endType = static_cast<char>('9' - (addressBytes - 2));
    const std::size_t recordChars = 2 + 2 * (1 + addressBytes + 16 + 1) + 2;
    std::string out;
    out.reserve((data.size() + 15) / 16 * recordChars + 64);
    std::uint32_t sum = 0;
    auto put = [&](std::uint32_t byte) {
        sum += byte;
        out += kHexDigits[(byte >> 4) & 0xF];
        out += kHexDigits[byte & 0xF];
    };
    auto begin = [&](char type, std::size_t count, std::uint64_t address, std::size_t width) {
        out += 'S';
        out += type;
        sum = 0;
        put(static_cast<std::uint32_t>(count));
        for (std::size_t k = width; k-- > 0;)
            put(static_cast<std::uint32_t>(address >> (8 * k)) & 0xFF);
    };
    auto end = [&] {
        put(~sum & 0xFF);
        out += "\r\n";
    };
    begin('0', 3, 0, 2);
    end();
    for (std::size_t addr = 0; addr < data.size(); addr += 16) {
        const std::size_t n = std::min<std::size_t>(16, data.size() - addr);
        begin(dataType, n + addressBytes + 1, addr, addressBytes);
        for (std::size_t i = 0; i < n; ++i)
            put(data[addr + i]);
        end();
    }
    begin(endType, addressBytes + 1, 0, addressBytes);
    end();
    return out;
}

HexSaveResult SaveSrecFile(const std::string& path, const DeviceState& state) {
    return SaveBytesFile(path, FormatSrecText(state.DataBuf));
}

}  // namespace zanto
