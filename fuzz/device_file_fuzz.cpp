// The device definition file reader: any bytes give a table within its limits, every row can be
// offered to the device selection, and every text meant for the user is whole UTF-8 without
// control characters and of a readable length.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/DeviceFile.h"
#include "buffer/DeviceGeometry.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text = {}) {
    std::fprintf(stderr, "invariant broken: %s [%s]\n", what, text.c_str());
    std::abort();
}

// Takes the sequence length from the lead byte, then wants 10xxxxxx in each byte that follows: E2
// 82 AC has a lead with E2 >> 4 == 14, so it is three bytes long. Only this structure is tested,
// not the code point's value.
bool wholeUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
        // A length of 0 means a byte that cannot start a sequence, such as a lone 0x80. The second
        // test refuses a sequence cut off by the end of the text and keeps the loop below inside
        // it.
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Tabs and line breaks count as control characters too. The cast matters where char is signed:
// bytes from 0x80 up would be negative there and pass for values below 0x20.
bool hasControl(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zanto;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DeviceTable table = ParseDeviceFile(bytes);
    if (table.entryCount() > DeviceTable::kMaxRows) fail("more rows than the table holds");
    if (table.listLines().size() != table.DevTable.size()) fail("list lines and rows differ");
    if (!wholeUtf8(table.IniVersion)) fail("version line is not UTF-8", table.IniVersion);
    for (const DeviceEntry& entry : table.DevTable)
        for (std::size_t i = 0; i < DeviceEntry::kFields; ++i)
            if (!wholeUtf8(entry.field(i))) fail("a field is not UTF-8", entry.field(i));
    // Starts one before the first row and ends one past the last, so both out-of-range indexes are
    // tried; an empty table still gets -1 and 0.
    for (int i = -1; i <= table.entryCount(); ++i) {
        DeviceState state;
        // A known value set before each row, against which a refusal is checked below.
        state.MemSize = 8;
        std::string why;
        if (ApplyDeviceRow(table, i, state, why)) {
            // MemSize is a power of two exponent: 4 stands for 16 bytes and 17 for 131072.
            if (state.MemSize < 4 || state.MemSize > 17) fail("a row with a bad MemSize was taken");
            if (state.DevFamily == 2 && state.PageSize < 1) fail("a 24Cxx row without a page");
            if (state.DevFamily == 3 && (state.AddrBits93 < 0 || state.AddrBits93 > 24))
                fail("a 93Cxx row with bad address bits");
            // The text and the return value must agree: empty for a row that is taken, filled for
            // one that is refused.
            if (!why.empty()) fail("a taken row has a refusal text", why);
        } else {
            if (state.MemSize != 8) fail("a refused row changed the device");
            if (why.empty()) fail("a refusal without a reason");
            if (!wholeUtf8(why)) fail("a refusal text is not UTF-8", why);
            if (hasControl(why)) fail("a refusal text holds a control character", why);
            // The limit counts bytes, so a text with multi-byte characters reaches it with fewer
            // than 600 characters.
            if (why.size() > 600) fail("a refusal text is too long to read", why);
        }
    }
    // The entry-line splitter on its own, with tabs expanded first as the reader does.
    const auto slots = SplitEntryLine(ExpandTabs(bytes.substr(0, 4096)));
    // The splitter was given the raw first 4096 bytes, line breaks included, so it also meets text
    // that is not one tidy line.
    for (const std::string& s : slots)
        if (s.find(' ') != std::string::npos) fail("a token holds a blank", s);
    return 0;
}
