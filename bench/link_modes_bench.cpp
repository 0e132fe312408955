// Strict against fast link mode on an exactly paced full-duplex line with a USB adapter's
// latency L: Block Read and Block Write of 24C02, 24C256 and 93C46 at both firmware
// generations, L = 0, 1, 4, 16 ms. All times are line time (the simulated line's clock), so the
// figures are exact and the same on every machine.
//
// floor: the full-duplex floor, the busier direction's bytes at ten bits each at 9600 bit/s.
// Columns give the whole command (connection check included) and the transfer after the check.
//   bench_link_modes [--window N]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/Board.h"
#include "support/LineRig.h"

namespace {

using namespace zanto;

struct Run {
    double seconds = 0;      // whole command
    double floor = 0;        // its full-duplex floor
    double xferSeconds = 0;  // after the connection check
    double xferFloor = 0;
    bool ok = false;
    std::string text;
};

double floorOf(std::uint64_t in, std::uint64_t out) {
    return static_cast<double>(in > out ? in : out) * sim::Board::kByteTime;
}

Run runOne(const std::string& chip, const std::string& fw, bool write, const test::LinkMode& mode,
           int rangeBytes) {
    test::LineRig rig(chip, fw, mode);
    rig.host.record = false;
    // The write alone, as a Block Write without the read-back check takes it.
    rig.commands->setVerifyAfterWrite(false);
    rig.setAccessBytes(rangeBytes);
    std::vector<std::uint8_t> image(rig.board.image().size());
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 37 + 11);
    if (write) {
        for (std::size_t i = 0; i < rig.state.DataBuf.size(); ++i)
            rig.state.DataBuf[i] = image[i];
    } else {
        rig.board.load(image);
    }
    rig.board.resetStats();
    const double t0 = rig.port.now();
    if (write)
        rig.commands->blockWrite();
    else
        rig.commands->blockRead();
    const auto& s = rig.board.stats();
    Run r;
    r.seconds = rig.port.now() - t0;
    r.floor = floorOf(s.bytesIn, s.bytesOut);
    r.xferSeconds = rig.port.now() - rig.checkDoneAt;
    r.xferFloor = floorOf(s.bytesIn - rig.checkBytesIn, s.bytesOut - rig.checkBytesOut);
    r.ok = rig.link.ErrFlag == 0;
    r.text = rig.host.panelText(1);
    // The result must be the chip's bytes either way.
    const auto chipNow = rig.board.image();
    for (std::size_t i = 0; i < static_cast<std::size_t>(rangeBytes) && r.ok; ++i) {
        const std::uint8_t want = image[i];
        const std::uint8_t got = write ? chipNow[i] : rig.state.DataBuf[i];
        if (got != want) {
            r.ok = false;
            r.text = "wrong byte at " + std::to_string(i);
        }
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int window = 32;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) window = std::atoi(argv[++i]);
    }
    struct Chip {
        const char* name;
        int bytes5;  // range at bus-command firmware
        int bytes4;  // at port-level firmware (its 256-byte block limit)
    };
    const Chip chips[] = {{"24C02", 256, 256}, {"24C256", 4096, 256}, {"93C46", 128, 128}};
    const char* firmwares[] = {"5.00", "4.10"};
    const double latencies[] = {0, 1, 4, 16};

    std::printf("window %d bytes; time / full-duplex floor (whole command | after the check)\n",
                window);
    std::printf("%-7s %-4s %-5s %5s %9s %9s %8s %8s %8s %8s %8s\n", "chip", "fw", "op", "L_ms",
                "floor_s", "strict_s", "fast_s", "strict_x", "fast_x", "xfer_st", "xfer_fa");
    double worstBusFast = 0;
    double worstXferFast = 0;  // after the connection check, every firmware
    bool fastNeverSlower = true;
    for (const auto& c : chips) {
        for (const char* fw : firmwares) {
            const int bytes = std::string(fw) == "5.00" ? c.bytes5 : c.bytes4;
            for (const bool write : {false, true}) {
                for (const double L : latencies) {
                    const Run strict = runOne(c.name, fw, write, {false, window, L}, bytes);
                    const Run fast = runOne(c.name, fw, write, {true, window, L}, bytes);
                    std::printf(
                        "%-7s %-4s %-5s %5.0f %9.3f %9.3f %8.3f %8.3f %8.3f %8.3f %8.3f%s%s\n",
                        c.name, fw, write ? "write" : "read", L, fast.floor, strict.seconds,
                        fast.seconds, strict.seconds / strict.floor, fast.seconds / fast.floor,
                        strict.xferSeconds / strict.xferFloor, fast.xferSeconds / fast.xferFloor,
                        strict.ok ? "" : ("  strict FAILED: " + strict.text).c_str(),
                        fast.ok ? "" : ("  fast FAILED: " + fast.text).c_str());
                    if (std::string(fw) == "5.00" && fast.seconds / fast.floor > worstBusFast)
                        worstBusFast = fast.seconds / fast.floor;
                    if (fast.xferSeconds / fast.xferFloor > worstXferFast)
                        worstXferFast = fast.xferSeconds / fast.xferFloor;
                    if (fast.seconds > strict.seconds * 1.0001) fastNeverSlower = false;
                }
            }
        }
    }
    std::printf(
        "worst fast / floor at bus-command firmware: %.3f (goal 1.10); fast never slower "
        "than strict: %s\n",
        worstBusFast, fastNeverSlower ? "yes" : "NO");
    std::printf("worst fast / floor after the connection check: %.3f (goal 1.10)\n", worstXferFast);
    return 0;
}
