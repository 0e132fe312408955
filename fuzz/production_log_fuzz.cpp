// The production log reader: any bytes scan to counts that add up, every line taken for a log
// line writes back as one line that reads back the same, and what a run would append to close
// an open reservation is one whole line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "production/ProductionLog.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text = {}) {
    std::fprintf(stderr, "invariant broken: %s [%s]\n", what, text.c_str());
    std::abort();
}

bool sameEntry(const zanto::LogEntry& a, const zanto::LogEntry& b) {
    return a.time == b.time && a.host == b.host && a.port == b.port && a.device == b.device &&
           a.imageSha256 == b.imageSha256 && a.serial == b.serial &&
           a.serialBytes == b.serialBytes && a.result == b.result && a.reason == b.reason &&
           a.mismatches == b.mismatches && a.version == b.version &&
           a.seconds.has_value() == b.seconds.has_value();
}

// The entry's line, which must be one line and read back as the entry.
void roundTrip(const zanto::LogEntry& e) {
    const std::string line = zanto::FormatLogLine(e);
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1)
        fail("a log line that is not one line", line);
    const auto back = zanto::ParseLogLine(std::string_view(line).substr(0, line.size() - 1));
    if (!back) fail("a written line does not read back", line);
    if (!sameEntry(*back, e)) fail("a written line reads back different", line);
    // The seconds keep three decimals: the second writing is the first.
    if (zanto::FormatLogLine(*back) != line)
        fail("a line writes differently the second time", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zanto::LogScan scan = zanto::ScanLog(text);
    std::size_t lineEnds = 0;
    for (char c : text)
        lineEnds += c == '\n';
    if (scan.lines != lineEnds) fail("lines miscounted");
    if (scan.completeBytes + scan.tornBytes != size) fail("bytes lost between lines and torn end");
    if (scan.completeBytes != 0 && text[scan.completeBytes - 1] != '\n')
        fail("the complete part does not end a line");
    if (scan.tornBytes != 0 && text.substr(scan.completeBytes).find('\n') != std::string_view::npos)
        fail("a torn end holds a line end");
    if (scan.badLines > scan.lines) fail("more bad lines than lines");
    if ((scan.badLines == 0) != (scan.firstBadLine == 0) || scan.firstBadLine > scan.lines)
        fail("first bad line out of place");
    for (const zanto::LogEntry& open : scan.unfinished) {
        if (!open.serial || open.result != "reserved")
            fail("an open number that is no reservation");
        if (!scan.highest || *open.serial > *scan.highest) fail("an open number above the highest");
        zanto::LogEntry closing = open;
        closing.result = "failed";
        closing.reason = "no result logged";
        roundTrip(closing);
    }

    // Each line on its own, as the scan reads it.
    std::size_t at = 0;
    while (at < scan.completeBytes) {
        const std::size_t end = text.find('\n', at);
        const auto entry = zanto::ParseLogLine(text.substr(at, end - at));
        at = end + 1;
        if (!entry) continue;
        if (entry->result.empty()) fail("a log line without a result");
        if (entry->seconds && !std::isfinite(*entry->seconds)) fail("seconds not finite");
        roundTrip(*entry);
    }
    return 0;
}
