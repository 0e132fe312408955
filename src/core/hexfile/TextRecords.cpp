#include "hexfile/TextRecords.h"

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
