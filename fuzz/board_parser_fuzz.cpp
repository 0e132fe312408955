// The simulated board's command parser: the same bytes fed in one piece, one byte at a time and
// in pieces the input chooses must leave the board in the same state (replies, command counts,
// ports, chip memory, line time). A serial line splits writes anywhere.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "sim/Board.h"

namespace {

constexpr const char* kChips[] = {"24C02", "24C16", "24C64", "93C46", "93C66", "none"};
constexpr const char* kFirmwares[] = {"5.00", "4.10", "4.99", "x"};

struct Seen {
    std::vector<std::uint8_t> replies;
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> ports;
    std::vector<std::uint64_t> counts;
    double line = 0;
    bool operator==(const Seen&) const = default;
};

Seen finish(zanto::sim::Board& b) {
    using zanto::sim::PortId;
    Seen s;
    s.replies = b.takeOutput();
    s.image = b.image();
    for (PortId p : {PortId::A, PortId::B, PortId::C}) {
        s.ports.push_back(b.latch(p));
        s.ports.push_back(b.dir(p));
    }
    s.ports.push_back(b.chipPowered() ? 1 : 0);
    for (std::uint64_t c : b.stats().commands)
        s.counts.push_back(c);
    s.counts.push_back(b.stats().bytesIn);
    s.counts.push_back(b.stats().bytesOut);
    s.line = b.lineSeconds();
    return s;
}

void setUp(zanto::sim::Board& b, unsigned chip, unsigned fw) {
    b.selectChip(kChips[chip]);
    b.setFirmware(kFirmwares[fw]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zanto::fuzz::FuzzInput in(data, size);
    const unsigned chip = in.pick(std::size(kChips));
    const unsigned fw = in.pick(std::size(kFirmwares));
    // The piece sizes come first, then the line's bytes.
    std::vector<std::size_t> pieces(in.next() % 16 + 1);
    for (auto& p : pieces)
        p = in.next() % 24;
    if (std::all_of(pieces.begin(), pieces.end(), [](std::size_t p) { return p == 0; }))
        pieces[0] = 1;
    const std::uint8_t* bytes = in.rest();
    const std::size_t n = in.left();

    zanto::sim::Board whole, single, chunked;
    setUp(whole, chip, fw);
    setUp(single, chip, fw);
    setUp(chunked, chip, fw);
    whole.feed(bytes, n);
    for (std::size_t i = 0; i < n; ++i)
        single.feed(bytes + i, 1);
    // Empty pieces too: a read that returns nothing must not disturb the parser.
    for (std::size_t at = 0, k = 0; at < n; ++k) {
        const std::size_t len = std::min(pieces[k % pieces.size()], n - at);
        chunked.feed(bytes + at, len);
        at += len;
    }

    const Seen a = finish(whole), b = finish(single), c = finish(chunked);
    if (!(a == b) || !(a == c)) {
        std::fprintf(stderr, "the board's state depends on how its input was split\n");
        std::abort();
    }
    return 0;
}
