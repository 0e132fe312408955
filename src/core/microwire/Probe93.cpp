#include "microwire/Probe93.h"

#include <cstdint>
#include <set>

#include "link/Link.h"
#include "microwire/Bus93.h"
#include "microwire/Instructions93.h"
#include "transfer/BoardPorts.h"

namespace zanto {

namespace {

using op93::kReadOp;
constexpr int kDataBits = 16;

// The board's bus steps: port commands, or bus-step commands where the firmware has them.
class BoardBus93 final : public ProbeBus93 {
public:
    BoardBus93(Bus93& bus, Link& link) : m_bus(bus), m_link(link) {}

    ProbeRead93 read(int length, std::uint32_t address, int bits) override {
        if (!m_drained) {
            m_link.drain();
            m_drained = true;
        }
        ProbeRead93 look{length, address, false, {}};
        m_bus.CS_On_93Cxx();
        look.ready = doLevel() == 1;
        send(3, kReadOp);
        send(length, address);
        look.bits.push_back(doLevel());
        if (m_link.busCommands()) {
            for (int i = 0; i < bits / 8; ++i) {
                const std::uint8_t byte = m_link.Get_Byte93();
                for (int bit = 7; bit >= 0; --bit)
                    look.bits.push_back((byte >> bit) & 1);
            }
        } else {
            for (int i = 0; i < bits; ++i)
                look.bits.push_back(m_bus.DATA_93Cxx());
        }
        m_bus.CS_Off_93Cxx();
        return look;
    }
    bool failed() const override { return m_link.ErrFlag != 0; }

private:
    int doLevel() {
        const std::uint8_t b = board::readPort(m_link, &Link::Read_PortB, m_link.PortBIn);
        return (b & Bus93::kDO) != 0 ? 1 : 0;
    }
    void send(int bits, std::uint32_t value) {
        if (m_link.busCommands())
            m_link.Send_Bits93(static_cast<std::uint8_t>(bits),
                               static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value));
        else
            m_bus.sendBits(value, bits);
    }

    Bus93& m_bus;
    Link& m_link;
    bool m_drained = false;  // what the link sent ahead is in before the first look
};

// What a part of address width `width` must hold for `look`, bit index p (0 = DO after the
// address, then the clocked bits).
void explain(ImageFacts& facts, int width, const ProbeRead93& look) {
    const int length = look.length;
    for (std::size_t i = 0; i < look.bits.size(); ++i) {
        const int p = static_cast<int>(i) - 1;  // -1: the level right after the address
        const int value = look.bits[i];
        int stream;  // bit of the data stream from the part's start address, -1 the dummy
        std::uint32_t start;
        if (length >= width) {
            start = look.address >> (length - width);
            stream = (length - width) + p;
        } else {
            const int more = width - length;  // address bits the part takes from the clocks
            start = look.address << more;
            if (p < more - 1) continue;  // DO released while the address completes
            stream = p - more;
        }
        if (stream < 0) {
            if (value != 0) facts.contradict();  // the dummy 0
            continue;
        }
        facts.putBit(start + static_cast<std::uint32_t>(stream / 8), 7 - stream % 8, value);
    }
}

}  // namespace

FamilyProbe Probe93Cxx(Bus93& bus, Link& link, const std::vector<PartCandidate>& parts) {
    BoardBus93 board(bus, link);
    return Probe93Cxx(board, parts);
}

FamilyProbe Probe93Cxx(ProbeBus93& bus, const std::vector<PartCandidate>& parts) {
    FamilyProbe out;
    out.fits.assign(parts.size(), false);
    std::set<int> widths;
    for (const PartCandidate& c : parts)
        if (c.addrBits93 >= 1 && c.addrBits93 <= 16) widths.insert(c.addrBits93);
    if (widths.empty()) return out;
    std::vector<ProbeRead93> looks;
    // Neighbouring addresses at every length: a part of another width maps them elsewhere.
    for (int length : widths)
        for (std::uint32_t a : {0u, 1u, 2u, 3u, 5u})
            looks.push_back(bus.read(length, a, kDataBits));
    // Where a part smaller than its address width folds back to 0.
    for (const PartCandidate& c : parts)
        if (c.addrBits93 >= 1 && c.addrBits93 <= 16 && c.memSize < c.addrBits93)
            looks.push_back(bus.read(c.addrBits93, std::uint32_t{1} << c.memSize, kDataBits));
    if (bus.failed()) return out;

    // A chip drives DO both ways: ready when CS rises, and 0 somewhere after an address.
    bool ready = true;
    bool zero = false;
    for (const ProbeRead93& l : looks) {
        ready = ready && l.ready;
        for (int b : l.bits)
            zero = zero || b == 0;
    }
    if (!ready || !zero) return out;
    out.answered = true;

    // Reads at the longest length are data for every part.
    const int longest = *widths.rbegin();
    bool first = true;
    int value = 0;
    out.uniform = true;
    for (const ProbeRead93& l : looks) {
        if (l.length != longest) continue;
        for (std::size_t i = 1; i < l.bits.size(); ++i) {
            if (first) value = l.bits[i];
            first = false;
            out.uniform = out.uniform && l.bits[i] == value;
        }
    }
    out.uniformValue = value != 0 ? 0xFF : 0x00;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PartCandidate& c = parts[i];
        if (c.addrBits93 < 1 || c.addrBits93 > 16) continue;
        ImageFacts facts(c.memSize);
        for (const ProbeRead93& l : looks)
            explain(facts, c.addrBits93, l);
        out.fits[i] = facts.fits();
    }
    return out;
}

}  // namespace zanto
