/*
 * Narrows the device table down to the parts that could explain what a probe read from the socket.
 * ImageFacts gathers, for one candidate, the bits its memory must hold and stops fitting at the
 * first contradiction. ProbeOutcome pairs candidates and verdicts by index, so it must be given
 * the same list, in the same order, as the probe. The resulting ProbeResult is then worded twice,
 * as a short line and as panel text.
 */
#include "transfer/ChipIdentity.h"

#include <cstdio>

#include "transfer/TransferRules.h"

namespace zanto {

// memSize is an exponent: 8 gives the mask 0xFF, so address 0x123 folds onto 0x23 as it would on a
// 256-byte part. Outside 1 to 31 the mask is 0 and every address folds onto 0.
ImageFacts::ImageFacts(std::int32_t memSize)
    : m_mask(memSize >= 1 && memSize < 32 ? (std::uint32_t{1} << memSize) - 1 : 0) {}

void ImageFacts::putBit(std::uint32_t address, int bit, int value) {
    // Each bit has its own key, the folded address times 8 plus the bit number: address 2, bit 5
    // gives 21. The 64-bit type keeps the product from wrapping for large addresses.
    const std::uint64_t key = std::uint64_t{address & m_mask} * 8 + static_cast<unsigned>(bit);
    // emplace leaves an existing entry alone, so the first value seen stays the reference and a
    // repeat of it changes nothing.
    const auto [it, added] = m_bits.emplace(key, value);
    if (!added && it->second != value) m_fits = false;
}

void ImageFacts::putByte(std::uint32_t address, std::uint8_t value) {
    for (int bit = 7; bit >= 0; --bit)
        putBit(address, bit, (value >> bit) & 1);
}

std::vector<PartCandidate> ProbeCandidates(const std::vector<PartCandidate>& all,
                                           std::int32_t family) {
    std::vector<PartCandidate> out;
    for (const PartCandidate& p : all)
        if (p.family == family) out.push_back(p);
    return out;
}

ProbeResult ProbeOutcome(std::int32_t family, const std::vector<PartCandidate>& parts,
                         const FamilyProbe& probe) {
    ProbeResult r;
    if (!probe.answered) return r;
    r.family = family;
    // A verdict list shorter than the candidates counts the rest as not fitting.
    for (std::size_t i = 0; i < parts.size() && i < probe.fits.size(); ++i)
        if (probe.fits[i]) r.parts.push_back(parts[i]);
    r.uniform = probe.uniform;
    r.uniformValue = probe.uniformValue;
    if (r.parts.empty()) {
        // The outcome stays None, and this flag lets ProbeText tell an unlisted chip from an empty
        // socket.
        r.answeredUnlisted = true;
        return r;
    }
    r.outcome = r.parts.size() == 1 ? ProbeResult::Outcome::Found : ProbeResult::Outcome::Ambiguous;
    return r;
}

namespace {

std::string names(const ProbeResult& r) {
    std::string out;
    for (const PartCandidate& p : r.parts) {
        if (!out.empty()) out += ", ";
        out += p.name;
    }
    return out;
}

}  // namespace

std::string ProbeLine(const ProbeResult& r) {
    switch (r.outcome) {
        case ProbeResult::Outcome::Found:
            return r.parts.front().name;
        case ProbeResult::Outcome::Ambiguous:
            return "ambiguous: " + names(r);
        // Failed also reads as "none" here, whereas ProbeText gives an empty string for it.
        default:
            return "none";
    }
}

std::string ProbeText(const ProbeResult& r) {
    const char* family = r.family == kFamily93Cxx ? "93Cxx" : "24Cxx";
    switch (r.outcome) {
        case ProbeResult::Outcome::Found:
            return "ソケットのチップは " + r.parts.front().name + " です。";
        case ProbeResult::Outcome::Ambiguous: {
            std::string text = "ソケットのチップは " + names(r) + " のどれかです。";
            if (r.uniform)
                text += "読み出したデータがすべて " +
                        HexByteText(static_cast<std::uint8_t>(r.uniformValue)) +
                        " のため、容量とアドレス形式を区別できません。";
            else
                text += texts::kProbeRepeats;
            return text;
        }
        case ProbeResult::Outcome::None:
            if (r.answeredUnlisted)
                return std::string(
                           "チップが応答しましたが、デバイス定義のどの品種とも合いません (") +
                       family + ")。";
            return texts::kProbeNone;
        case ProbeResult::Outcome::Failed:
            break;
    }
    return {};
}

}  // namespace zanto
