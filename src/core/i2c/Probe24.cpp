#include "i2c/Probe24.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "i2c/Bus24.h"
#include "link/Link.h"

namespace zanto {

namespace {

// A select byte no EEPROM answers (device type 1111): a board or line that acknowledges it
// says nothing about a chip.
constexpr std::uint8_t kNobody = 0xF0;
constexpr int kRunBytes = 16;
constexpr int kFoldBytes = 8;

// Select bits of the part that carry memory-address bits (from b1 up).
int blockBits(const PartCandidate& p) {
    if (p.addrMode24 == 1) return std::clamp(p.memSize - 8, 0, 3);
    return p.memSize > 16 ? 1 : 0;
}

struct Run {
    bool twoByte = false;
    std::uint32_t word = 0;  // the word address as sent (one byte, or high and low)
    std::vector<std::uint8_t> bytes;
};

// The board's bus steps, bit by bit at port level or as bus-step commands.
class BoardBus24 final : public ProbeBus24 {
public:
    BoardBus24(Bus24& bus, Link& link) : m_bus(bus), m_link(link) {}

    std::vector<bool> selects(std::span<const std::uint8_t> controls) override {
        std::vector<bool> acks;
        for (std::uint8_t c : controls)
            acks.push_back(select(c));
        m_bus.StopBit_24Cxx();
        return acks;
    }
    std::vector<std::uint8_t> read(bool twoByte, std::uint32_t word, int n) override {
        std::vector<std::uint8_t> bytes;
        if (!select(0xA0)) return bytes;
        if (twoByte) {
            sendByte(static_cast<std::uint8_t>(word >> 8));
            // For a one-byte part this is a data byte: a protected one may refuse it.
            m_bus.ackLevel();
        }
        sendByte(static_cast<std::uint8_t>(word));
        m_bus.ackLevel();
        if (!select(0xA1)) {
            m_bus.StopBit_24Cxx();
            return bytes;
        }
        for (int i = 0; i < n && m_link.ErrFlag == 0; ++i) {
            bytes.push_back(m_link.busCommands() ? m_link.Get_Byte() : m_bus.receiveBits());
            if (i + 1 < n)
                m_bus.Bit0_24Cxx();
            else
                m_bus.Bit1_24Cxx();
        }
        m_bus.StopBit_24Cxx();
        if (m_link.ErrFlag != 0) bytes.clear();
        return bytes;
    }
    bool failed() const override { return m_link.ErrFlag != 0; }

private:
    void sendByte(std::uint8_t b) {
        if (m_link.busCommands())
            m_link.Send_Byte(b);
        else
            m_bus.sendBits(b);
    }
    bool select(std::uint8_t control) {
        m_bus.StartBit_24Cxx();
        sendByte(control);
        return m_bus.ackLevel() == 0 && m_link.ErrFlag == 0;
    }

    Bus24& m_bus;
    Link& m_link;
};

}  // namespace

FamilyProbe Probe24Cxx(Bus24& bus, Link& link, const std::vector<PartCandidate>& parts) {
    BoardBus24 board(bus, link);
    return Probe24Cxx(board, parts);
}

FamilyProbe Probe24Cxx(ProbeBus24& bus, const std::vector<PartCandidate>& parts) {
    FamilyProbe out;
    out.fits.assign(parts.size(), false);
    std::uint8_t controls[9];
    for (int b = 0; b < 8; ++b)
        controls[b] = static_cast<std::uint8_t>(0xA0 | (b << 1));
    controls[8] = kNobody;
    const std::vector<bool> answers = bus.selects(controls);
    if (bus.failed() || answers.size() != 9) return out;
    bool acks[8] = {};
    for (int b = 0; b < 8; ++b)
        acks[b] = answers[static_cast<std::size_t>(b)];
    const bool everyone = answers[8];
    if (!acks[0] || everyone) return out;
    out.answered = true;

    std::vector<bool> fits(parts.size(), false);
    std::set<std::int32_t> sizes1, sizes2;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const int n = blockBits(parts[i]);
        bool match = true;
        for (int b = 0; b < 8; ++b)
            match = match && acks[b] == ((b >> n) == 0);
        fits[i] = match;
        if (!match) continue;
        (parts[i].addrMode24 == 1 ? sizes1 : sizes2).insert(parts[i].memSize);
    }

    // Runs that overlap by half: a part read with its own word-address form sees one stream;
    // read with the other form it starts elsewhere and the halves disagree.
    std::vector<Run> runs;
    const auto readAll = [&](bool twoByte, const std::set<std::int32_t>& sizes, int wordBits) {
        if (sizes.empty()) return;
        const auto read = [&](std::uint32_t word, int n) {
            runs.push_back({twoByte, word, bus.read(twoByte, word, n)});
        };
        read(0, kRunBytes);
        read(kRunBytes / 2, kRunBytes);
        // Where a part of each smaller size folds back to 0.
        for (std::int32_t m : sizes)
            if (m < wordBits && m < *sizes.rbegin()) read(std::uint32_t{1} << m, kFoldBytes);
    };
    readAll(false, sizes1, 8);
    readAll(true, sizes2, 16);
    if (bus.failed()) return out;

    bool first = true;
    int value = 0;
    out.uniform = true;
    for (const Run& r : runs) {
        if (r.bytes.empty()) {
            // The chip answered its select bytes and then no longer: nothing fits for sure.
            return out;
        }
        for (std::uint8_t b : r.bytes) {
            if (first) value = b;
            first = false;
            out.uniform = out.uniform && b == value;
        }
    }
    out.uniformValue = value;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!fits[i]) continue;
        const bool twoByte = parts[i].addrMode24 != 1;
        ImageFacts facts(parts[i].memSize);
        for (const Run& r : runs) {
            // A run in the other form tells nothing certain about this part: a two-byte part
            // given one address byte keeps a pointer no datasheet fixes, and a one-byte part
            // may count the second byte as data.
            if (r.twoByte != twoByte) continue;
            for (std::size_t k = 0; k < r.bytes.size(); ++k)
                facts.putByte(r.word + static_cast<std::uint32_t>(k), r.bytes[k]);
        }
        out.fits[i] = facts.fits();
    }
    return out;
}

}  // namespace zanto
