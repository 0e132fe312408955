#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zanto {

// What a probe of the socket works with and finds. The family parts (i2c/Probe24,
// microwire/Probe93) read the chip without writing and keep, for every part they might be
// looking at, what its memory must then hold; a part whose memory would have to hold two
// different values at one address does not fit. Parts that fit alike cannot be told apart.

// A part the probe may find: one row of the device table and the geometry it gives.
struct PartCandidate {
    int row = -1;
    std::string name;  // field 0
    std::int32_t family = 0;
    std::int32_t memSize = 0;
    std::int32_t addrMode24 = 0;
    std::int32_t addrBits93 = 0;
};

// The memory a part must hold to explain the reads, bit by bit, at its own addresses (wrapping at
// its size).
class ImageFacts {
public:
    explicit ImageFacts(std::int32_t memSize);
    // A bit of the byte at `address` (bit 7 first out), or a whole byte.
    void putBit(std::uint32_t address, int bit, int value);
    void putByte(std::uint32_t address, std::uint8_t value);
    // Something the part would have shown differently.
    void contradict() { m_fits = false; }
    bool fits() const { return m_fits; }

private:
    std::uint32_t m_mask;
    std::unordered_map<std::uint64_t, int> m_bits;
    bool m_fits = true;
};

// One family's probe.
struct FamilyProbe {
    bool answered = false;   // a chip of the family showed itself on the bus
    std::vector<bool> fits;  // per candidate, in the order given
    bool uniform = false;    // every data bit read was the same (a blank or filled chip)
    int uniformValue = 0xFF;
};

struct ProbeResult {
    enum class Outcome { Found, Ambiguous, None, Failed };
    Outcome outcome = Outcome::None;
    std::int32_t family = 0;           // of the chip that answered, 0 when none did
    std::vector<PartCandidate> parts;  // Found: the one; Ambiguous: those that fit alike
    bool uniform = false;              // the data read said nothing (all one value)
    int uniformValue = 0xFF;
    bool answeredUnlisted = false;  // a chip answered that fits no entry of the table
};

// The programmer a probe runs on (the board, a USB adapter): its connection check, then each
// family's look (i2c/Probe24, microwire/Probe93 on its bus steps) with the chip powered for that
// look only. Failures go to the panels and ErrFlag of the link the programmer reports through.
class ProbeProgrammer {
public:
    virtual ~ProbeProgrammer() = default;
    // False (reported) when the connection check failed.
    virtual bool connect() = 0;
    virtual FamilyProbe probe24(const std::vector<PartCandidate>& parts) = 0;
    virtual FamilyProbe probe93(const std::vector<PartCandidate>& parts) = 0;
    // After the probe, whatever its outcome: the programmer let go.
    virtual void release() {}
};

// The entries of both families that a probe can look for, in table order.
std::vector<PartCandidate> ProbeCandidates(const std::vector<PartCandidate>& all,
                                           std::int32_t family);
// Found / Ambiguous / None from one family's probe of `parts`.
ProbeResult ProbeOutcome(std::int32_t family, const std::vector<PartCandidate>& parts,
                         const FamilyProbe& probe);
// "24C02", "ambiguous: 24C32, 24C64", "none".
std::string ProbeLine(const ProbeResult& result);
// Panel 1's text: what is in the socket, and what could not be told apart.
std::string ProbeText(const ProbeResult& result);

namespace texts {
inline constexpr const char* kProbing = "チップを調べています.....";
inline constexpr const char* kProbeNone = "チップが見つかりません。";
inline constexpr const char* kProbeRepeats =
    "小さい品種と、その内容を繰り返して持つ大きい品種とは、書き込まずには区別できません。";
}  // namespace texts

}  // namespace zanto
