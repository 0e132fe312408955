// The image loaders. Intel HEX and S-records: any text either loads, and then the buffer saved and
// loaded again gives the same buffer with a clean report, or is refused with the buffer as it
// was. Raw
// images: the buffer is the file's bytes from address 0, then 0xFF, with the dropped bytes
// counted.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/DeviceState.h"
#include "hexfile/BinImage.h"
#include "hexfile/IntelHex.h"
#include "hexfile/SRecord.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zanto;
    // The first byte chooses the memory size, so without it there is nothing to read and size - 1
    // would wrap around.
    if (size == 0) return 0;
    // A first byte of 20 gives 4 + 20 % 14 = 10, a buffer of 1024 bytes.
    const int memSize = 4 + data[0] % 14;  // 16 bytes .. 128 KiB
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t bufSize = std::size_t{1} << memSize;

    using Load = HexLoadResult (*)(std::string_view, DeviceState&, std::string_view);
    using Format = std::string (*)(std::span<const std::uint8_t>);
    // One round trip for a text format, given its loader and its writer. The return on a refusal
    // ends only this format's run, so the other format and the raw image are still tried.
    auto textFormat = [&](Load load, Format format) {
        DeviceState s;
        s.MemSize = memSize;
        // 0x5A rather than the erased 0xFF, so that a loader which clears the buffer and then
        // refuses the text is noticed.
        s.DataBuf.assign(bufSize, 0x5A);
        const HexLoadResult r = load(text, s, "fuzz");
        if (s.DataBuf.size() != bufSize) fail("the buffer lost its size");
        if (!r.loaded) {
            if (s.DataBuf != std::vector<std::uint8_t>(bufSize, 0x5A))
                fail("a refused load changed the buffer");
            return;
        }
        if (r.checkSumText != s.CheckSumText()) fail("the reported checksum is not the buffer's");
        if (r.extent > bufSize) fail("the extent lies past the buffer");
        const std::string saved = format(s.DataBuf);
        DeviceState back;
        back.MemSize = memSize;
        // The second load starts from a fresh buffer, so the bytes compared below must come from
        // the saved text.
        back.resetBuffer();
        const HexLoadResult again = load(saved, back, "again");
        if (!again.loaded || back.DataBuf != s.DataBuf) fail("save and load lost bytes");
        // Arbitrary text may load with bad lines or bytes beyond the buffer; text from our own
        // writer may have neither.
        if (again.badLines != 0 || again.bytesBeyond != 0) fail("our own file reads as flawed");
        if (again.message != kHexOpenDone) fail("our own file has a load warning");
    };
    textFormat(LoadHexText, FormatHexText);
    textFormat(LoadSrecText, FormatSrecText);

    DeviceState b;
    b.MemSize = memSize;
    b.DataBuf.assign(bufSize, 0x5A);
    const std::span<const std::uint8_t> raw(data + 1, size - 1);
    const ImageLoadResult rb = LoadBinBytes(raw, b, "fuzz.bin");
    // Reached when the input is the size byte alone: the load must be refused and the 0x5A filling
    // left in place.
    if (raw.empty()) {
        if (rb.loaded || b.DataBuf != std::vector<std::uint8_t>(bufSize, 0x5A))
            fail("an empty raw image was taken");
    } else {
        // For a 16 byte buffer, a 20 byte image stores 16 and counts 4 beyond; a 10 byte image
        // stores 10, counts none beyond and leaves six bytes of 0xFF.
        const std::size_t n = std::min(raw.size(), bufSize);
        if (!rb.loaded || b.DataBuf.size() != bufSize) fail("a raw image was refused");
        if (!std::equal(raw.begin(), raw.begin() + n, b.DataBuf.begin())) fail("raw bytes moved");
        if (std::any_of(b.DataBuf.begin() + n, b.DataBuf.end(), [](auto v) { return v != 0xFF; }))
            fail("the rest of the buffer is not erased");
        if (rb.bytesStored != n || rb.bytesBeyond != raw.size() - n) fail("wrong counts");
    }
    return 0;
}
