#include "hexfile/TextRecords.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "app/Files.h"
#include "buffer/DeviceState.h"

namespace zanto::records {

std::vector<std::uint8_t> FreshBuffer(const DeviceState& state) {
    DeviceState sizing;
    sizing.MemSize = state.MemSize;
    sizing.resetBuffer();
    return std::move(sizing.DataBuf);
}

void RecordCounts::put(std::vector<std::uint8_t>& buf, std::uint64_t at, std::uint8_t value) {
    if (at < buf.size()) {
        buf[static_cast<std::size_t>(at)] = value;
        ++bytesStored;
        extent = std::max(extent, static_cast<std::size_t>(at) + 1);
    } else {
        ++bytesBeyond;
    }
}

void RecordCounts::endRecord(bool bad, bool data) {
    if (bad) {
        if (badLines == 0) firstBadLine = lines;
        ++badLines;
    } else if (data) {
        ++goodDataRecords;
    }
}

HexLoadResult FinishLoad(const RecordCounts& counts, std::vector<std::uint8_t>& fresh,
                         DeviceState& state, std::string noRecords) {
    HexLoadResult r;
    r.lines = counts.lines;
    r.bytesStored = counts.bytesStored;
    r.bytesBeyond = counts.bytesBeyond;
    r.badLines = counts.badLines;
    r.firstBadLine = counts.firstBadLine;
    r.extent = counts.extent;
    if (counts.goodDataRecords == 0) {
        r.message = std::move(noRecords);
        return r;
    }
    r.loaded = true;
    state.DataBuf = std::move(fresh);
    r.checkSumText = state.CheckSumText();
    r.message = LoadReportText(state.DataBuf.size(), r.bytesBeyond, r.badLines, r.firstBadLine);
    return r;
}

std::optional<HexLoadResult> ReadFileChunks(const std::string& path,
                                            const std::function<void(std::string_view)>& feed) {
    std::string why;
    int err = 0;
    std::FILE* f = OpenRegularFile(path, why, err);
    if (!f) {
        HexLoadResult r;
        r.message = OpenRefusedText(path);
        r.osError = why;
        return r;
    }
    std::vector<char> chunk(1 << 16);
    errno = 0;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), f);
        feed(std::string_view(chunk.data(), got));
        if (got < chunk.size()) break;
    }
    err = errno;
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (!failed) return std::nullopt;
    HexLoadResult r;
    r.osError = std::generic_category().message(err ? err : EIO);
    r.message = "ファイルを読み込めませんでした: " + path + " (" + r.osError + ")";
    return r;
}

}  // namespace zanto::records
