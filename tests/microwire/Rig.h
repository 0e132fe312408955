#pragma once

// A 93Cxx device on the simulated board, wired to the real link through the recording tap.

#include <cstdint>
#include <string>
#include <vector>

#include "Wire.h"
#include "buffer/DeviceState.h"
#include "link/Link.h"
#include "microwire/Access93.h"
#include "sim/Board.h"
#include "sim/InProcessPort.h"
#include "support/Chips93.h"

namespace zanto::test {

// What the chip sees: one frame per chip-select high period, DI at each rising SK edge.
class PinFrames final : public sim::PinObserver {
public:
    static constexpr int kDO = 8 * 1 + 2;  // PB2
    static constexpr int kDI = 8 * 1 + 3;  // PB3
    static constexpr int kSK = 8 * 1 + 4;  // PB4
    static constexpr int kCS = 8 * 2 + 3;  // PC3

    void pinsChanged(double, std::uint32_t pins, std::uint32_t previous) override {
        const bool cs = bit(pins, kCS), wasCs = bit(previous, kCS);
        if (cs && !wasCs) frames.emplace_back();
        if (cs && wasCs && bit(pins, kSK) && !bit(previous, kSK)) {
            frames.back().push_back(bit(pins, kDI) ? 1 : 0);
        }
    }

    std::vector<std::vector<int>> frames;

private:
    static bool bit(std::uint32_t word, int n) { return ((word >> n) & 1u) != 0; }
};

inline constexpr const char* kPortFirmware = "4.10";
inline constexpr const char* kBusFirmware = "5.00";

struct Rig {
    // `chip` names both the simulated part and the device geometry ("none": an empty socket
    // with 93C46 geometry).
    explicit Rig(const std::string& chip, const std::string& firmware = kPortFirmware)
        : board(chip),
          port(board),
          tap(port, clock),
          host(state, settings),
          link(tap, clock, host),
          access(link, state, host, settings) {
        board.setFirmware(firmware);
        port.setWaitHook([this](int ms) { clock.t += ms / 1000.0; });
        board.setPinObserver(&pins);
        selectDevice93(state, chip);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    ~Rig() { board.setPinObserver(nullptr); }

    // The connection check, so primitives can be driven on their own.
    void connect() {
        Read_Version(link, settings);
        tap.clear();
        board.resetStats();
        pins.frames.clear();
    }

    std::size_t size() const { return state.DataBuf.size(); }

    FakeClock clock{1000.0};
    MemorySettings settings;
    DeviceState state;
    sim::Board board;
    sim::InProcessPort port;
    TapPort tap;
    RecordingHost host;
    Link link;
    Access93 access;
    PinFrames pins;
};

}  // namespace zanto::test
