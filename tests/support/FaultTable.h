#pragma once

// One chip read against a line that copies, loses or holds back a byte, in either link mode,
// for the fault tests and the fault-table benchmark: did the command fail, come out right, or
// end in success with a wrong byte (the one outcome that must never happen)?

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/Board.h"
#include "support/LineRig.h"

namespace zanto::test {

struct FaultSetup {
    std::string chip = "24C02";
    std::string firmware = "5.00";
    bool fast = false;
    sim::SendReply style = sim::SendReply::Letter;
    bool byteRead = false;  // Byte Read of one cell, else Block Read
    int rangeBytes = 256;   // Block Read range
    double latencyMs = 0;
};

// A fault, in reply bytes since the identification; -1 for none.
struct LineFault {
    long copy = -1;         // this reply byte arrives twice
    int copyAfterMs = 1;    // the copy this late
    long lose = -1;         // this reply byte never arrives
    std::string identTail;  // sent after the 17 bytes of the identification
    int holdTailMs = 0;
};

enum class FaultOutcome { Right, Failed, Wrong };

struct FaultRun {
    FaultOutcome outcome = FaultOutcome::Right;
    long replies = 0;  // reply bytes the board produced after the identification
    std::string panel1;
};

inline FaultRun runWithFault(const FaultSetup& s, const LineFault& f) {
    LineRig rig(s.chip, s.firmware, {s.fast, 32, s.latencyMs});
    rig.host.record = false;
    std::vector<std::uint8_t> image(rig.board.image().size());
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 151 + 29);
    rig.board.load(image);
    sim::Faults& faults = rig.board.faults();
    faults.sendReply = s.style;
    faults.copyReply = f.copy;
    faults.copyAfterMs = f.copyAfterMs;
    faults.loseReply = f.lose;
    faults.identTail = f.identTail;
    faults.holdTailMs = f.holdTailMs;
    const int cell = 0x13;
    if (s.byteRead) {
        rig.host.selectAddress(cell);
        rig.commands->byteRead();
    } else {
        rig.setAccessBytes(s.rangeBytes);
        rig.commands->blockRead();
    }
    FaultRun r;
    r.replies = rig.board.repliesSinceIdent();
    r.panel1 = rig.host.panelText(1);
    if (rig.link.ErrFlag != 0) {
        r.outcome = FaultOutcome::Failed;
        return r;
    }
    bool right = true;
    if (s.byteRead) {
        right = rig.state.DataBuf[cell] == image[cell];
    } else {
        // The range stops at the chip's end.
        const std::size_t n = std::min(static_cast<std::size_t>(s.rangeBytes), image.size());
        for (std::size_t i = 0; i < n; ++i)
            right = right && rig.state.DataBuf[i] == image[i];
    }
    r.outcome = right ? FaultOutcome::Right : FaultOutcome::Wrong;
    return r;
}

// Runs, failed and wrong over every placement of one fault shape.
struct FaultTally {
    int runs = 0;
    int failed = 0;
    int right = 0;
    int wrong = 0;
    std::vector<long> wrongAt;  // positions that ended in success with a wrong byte
};

enum class FaultShape { Copy, Loss, CopyThenLoss, HeldTail };

inline const char* faultShapeName(FaultShape s) {
    switch (s) {
        case FaultShape::Copy:
            return "copy";
        case FaultShape::Loss:
            return "loss";
        case FaultShape::CopyThenLoss:
            return "copy+loss";
        case FaultShape::HeldTail:
            break;
    }
    return "held tail";
}

// Every position of the shape (every `stride`-th), over the reply bytes of a clean run.
inline FaultTally tallyFaults(const FaultSetup& s, FaultShape shape, long stride = 1) {
    FaultTally t;
    const long replies = runWithFault(s, {}).replies;
    const auto count = [&](const FaultRun& r, long at) {
        ++t.runs;
        if (r.outcome == FaultOutcome::Failed) ++t.failed;
        if (r.outcome == FaultOutcome::Right) ++t.right;
        if (r.outcome == FaultOutcome::Wrong) {
            ++t.wrong;
            t.wrongAt.push_back(at);
        }
    };
    if (shape == FaultShape::HeldTail) {
        for (const int ms : {0, 5, 20, 60, 200}) {
            LineFault f;
            f.identTail = "\r\n";
            f.holdTailMs = ms;
            count(runWithFault(s, f), ms);
        }
        return t;
    }
    for (long at = 0; at < replies; at += stride) {
        LineFault f;
        if (shape == FaultShape::Copy || shape == FaultShape::CopyThenLoss) f.copy = at;
        if (shape == FaultShape::Loss) f.lose = at;
        if (shape == FaultShape::CopyThenLoss) f.lose = at + 3;
        count(runWithFault(s, f), at);
    }
    return t;
}

}  // namespace zanto::test
