#include "hexfile/BinImage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "app/Files.h"
#include "buffer/DeviceState.h"
#include "hexfile/SRecord.h"
#include "hexfile/TextRecords.h"

namespace zanto {

namespace {

std::string osReason(int err) {
    return std::generic_category().message(err);
}

// Stores the first `stored` bytes (already in `fresh`) and reports, `total` being the file size.
ImageLoadResult finishLoad(std::vector<std::uint8_t>& fresh, std::size_t stored,
                           std::uint64_t total, DeviceState& state, std::string_view name) {
    ImageLoadResult r;
    if (total == 0) {
        r.message = EmptyBinText(name);
        return r;
    }
    r.loaded = true;
    r.bytesStored = stored;
    r.extent = stored;
    r.bytesBeyond = static_cast<std::size_t>(total - stored);
    state.DataBuf = std::move(fresh);
    r.checkSumText = state.CheckSumText();
    r.message = LoadReportText(state.DataBuf.size(), r.bytesBeyond, 0, 0);
    if (stored < state.DataBuf.size())
        r.message += "。" + std::to_string(stored) + " バイトを読み込みました (残りの " +
                     std::to_string(state.DataBuf.size() - stored) + " バイトは 0xFF)。";
    return r;
}

}  // namespace

ImageFormat FormatForPath(const std::string& path) {
    const std::size_t dot = path.find_last_of("./\\");
    if (dot == std::string::npos || path[dot] != '.') return ImageFormat::Hex;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == "bin") return ImageFormat::Bin;
    for (const char* srec : {"s19", "s28", "s37", "srec", "mot"})
        if (ext == srec) return ImageFormat::Srec;
    return ImageFormat::Hex;
}

std::string EmptyBinText(std::string_view name) {
    return "ファイルが空です: " + std::string(name);
}

ImageLoadResult LoadBinBytes(std::span<const std::uint8_t> bytes, DeviceState& state,
                             std::string_view name) {
    std::vector<std::uint8_t> fresh = records::FreshBuffer(state);
    const std::size_t stored = std::min(bytes.size(), fresh.size());
    std::copy_n(bytes.begin(), stored, fresh.begin());
    return finishLoad(fresh, stored, bytes.size(), state, name);
}

ImageLoadResult LoadBinFile(const std::string& path, DeviceState& state) {
    std::string why;
    int err = 0;
    std::FILE* f = OpenRegularFile(path, why, err);
    if (!f) {
        ImageLoadResult r;
        r.message = OpenRefusedText(path);
        r.osError = why;
        return r;
    }
    std::vector<std::uint8_t> fresh = records::FreshBuffer(state);
    errno = 0;
    const std::size_t stored = std::fread(fresh.data(), 1, fresh.size(), f);
    std::uint64_t total = stored;
    bool failed = std::ferror(f) != 0;
    if (!failed && stored == fresh.size()) {
        // Only the size of the rest matters, not its bytes.
        std::uint8_t probe;
        if (std::fread(&probe, 1, 1, f) == 1) {
            if (std::fseek(f, 0, SEEK_END) == 0) {
                const long end = std::ftell(f);
                if (end >= 0) total = static_cast<std::uint64_t>(end);
            }
            if (total <= stored) total = stored + 1;
        }
        failed = std::ferror(f) != 0;
    }
    err = errno;
    std::fclose(f);
    if (failed) {
        ImageLoadResult r;
        r.osError = osReason(err ? err : EIO);
        r.message = "ファイルを読み込めませんでした: " + path + " (" + r.osError + ")";
        return r;
    }
    return finishLoad(fresh, stored, total, state, path);
}

ImageSaveResult SaveBinFile(const std::string& path, const DeviceState& state) {
    // The explicit length keeps zero bytes in the image from ending the text early.
    return SaveBytesFile(path, std::string_view(reinterpret_cast<const char*>(state.DataBuf.data()),
                                                state.DataBuf.size()));
}

ImageLoadResult LoadImageFile(const std::string& path, DeviceState& state, ImageFormat format) {
    switch (format) {
        case ImageFormat::Bin:
            return LoadBinFile(path, state);
        case ImageFormat::Srec:
            return LoadSrecFile(path, state);
        case ImageFormat::Hex:
            break;
    }
    return LoadHexFile(path, state);
}

ImageSaveResult SaveImageFile(const std::string& path, const DeviceState& state,
                              ImageFormat format) {
    switch (format) {
        case ImageFormat::Bin:
            return SaveBinFile(path, state);
        case ImageFormat::Srec:
            return SaveSrecFile(path, state);
        case ImageFormat::Hex:
            break;
    }
    return SaveHexFile(path, state);
}

}  // namespace zanto
