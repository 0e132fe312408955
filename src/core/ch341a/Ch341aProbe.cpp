/*
 * Carries out a probe's bus steps on the adapter by packing each step into one stream, exchanging
 * it once and decoding the reply bytes into acknowledges, data or DO levels. Two small bus classes
 * do this for I2C and Microwire, and the shared probe searches call back into them. A failed
 * exchange gives an empty result, which looks like a silent chip, so failed() reads the link's
 * ErrFlag to tell the two apart. The port has to be connected before either probe starts.
 */
#include "ch341a/Ch341aProbe.h"

#include <cstdint>
#include <span>

#include "ch341a/Ch341aAccess.h"
#include "i2c/Probe24.h"
#include "link/Link.h"
#include "microwire/Instructions93.h"
#include "microwire/Probe93.h"

namespace zanto {

namespace {

using namespace ch341a;

bool acked(std::uint8_t status) {
    return (status & kNoAck) == 0;
}

class AdapterBus24 final : public ProbeBus24 {
public:
    explicit AdapterBus24(Ch341aPort& port) : m_port(port) {}

    // Asks for one status per control byte, so the result has the same order and length as
    // `controls`; an empty result means the exchange failed. The controls are joined by repeated
    // STARTs with a single STOP at the end.
    std::vector<bool> selects(std::span<const std::uint8_t> controls) override {
        Ch341aStream st(kI2cStream, kI2cEnd);
        for (std::uint8_t c : controls)
            st.add({kI2cStart, kI2cOut, c}, 1);
        st.add({kI2cStop});
        std::vector<std::uint8_t> replies;
        std::vector<bool> acks;
        if (!m_port.exchange(st, replies)) return acks;
        for (std::uint8_t r : replies)
            acks.push_back(acked(r));
        return acks;
    }
    std::vector<std::uint8_t> read(bool twoByte, std::uint32_t word, int n) override {
        // All in one stream: after a control byte that is not acknowledged the chip listens to
        // nothing up to the next START, and the bytes read then are thrown away.
        Ch341aStream st(kI2cStream, kI2cEnd);
        st.add({kI2cStart, kI2cOut, 0xA0}, 1);
        // For a one-byte part the high byte is a data byte: a protected one may refuse it.
        if (twoByte) st.add({kI2cOut, static_cast<std::uint8_t>(word >> 8)}, 1);
        st.add({kI2cOut, static_cast<std::uint8_t>(word)}, 1);
        // A repeated START with no STOP before it keeps the word address just sent and starts no
        // write cycle, even in a chip that took one of those bytes as data.
        st.add({kI2cStart, kI2cOut, 0xA1}, 1);
        Ch341a24::addReads(st, n, true);
        std::vector<std::uint8_t> replies;
        if (!m_port.exchange(st, replies)) return {};
        // Index of the read control byte's status. With a two-byte address the replies are 0xA0,
        // high, low, 0xA1, so it is 3 and data begins at 4; with one byte it is 2 and data begins
        // at 3. The address bytes' own statuses are not judged.
        const std::size_t readSelect = twoByte ? 3 : 2;
        if (!acked(replies[0]) || !acked(replies[readSelect])) return {};
        return {replies.begin() + static_cast<std::ptrdiff_t>(readSelect + 1), replies.end()};
    }
    bool failed() const override { return m_port.link().ErrFlag != 0; }

private:
    Ch341aPort& m_port;
};

class AdapterBus93 final : public ProbeBus93 {
public:
    explicit AdapterBus93(Ch341aPort& port) : m_port(port) {}

    ProbeRead93 read(int length, std::uint32_t address, int bits) override {
        ProbeRead93 look{length, address, false, {}};
        Ch341aStream st(kUioStream, kUioEnd);
        st.add({Ch341a93::pinsOut(0), Ch341a93::pinsOut(kPinCs), kUioIn}, 1);
        Ch341a93::addBits(st, op93::kReadOp, 3);
        Ch341a93::addBits(st, address, length);
        // One look at DO before the first data clock, where a chip shows its dummy 0. It is kept
        // as the first entry of `bits`: for 8 data bits there are 10 replies, the ready look and
        // then 9 entries.
        st.add({kUioIn}, 1);
        Ch341a93::addReadBits(st, bits);
        st.add({Ch341a93::pinsOut(0)});
        std::vector<std::uint8_t> replies;
        if (!m_port.exchange(st, replies)) return look;
        look.ready = (replies[0] & kPinDo) != 0;
        for (std::size_t i = 1; i < replies.size(); ++i)
            look.bits.push_back((replies[i] & kPinDo) != 0 ? 1 : 0);
        return look;
    }
    bool failed() const override { return m_port.link().ErrFlag != 0; }

private:
    Ch341aPort& m_port;
};

}  // namespace

FamilyProbe Ch341aProbe::probe24(const std::vector<PartCandidate>& parts) {
    AdapterBus24 bus(m_port);
    return Probe24Cxx(bus, parts);
}

FamilyProbe Ch341aProbe::probe93(const std::vector<PartCandidate>& parts) {
    // D0, D3 and D5 driven, all low; CS low again at the end.
    Ch341aStream st(kUioStream, kUioEnd);
    st.add({static_cast<std::uint8_t>(kUioDirection | Ch341a93::kOutputs), Ch341a93::pinsOut(0)});
    std::vector<std::uint8_t> replies;
    // The pin directions must be set before the first look, so without them the search is not
    // started.
    if (!m_port.exchange(st, replies)) return {};
    AdapterBus93 bus(m_port);
    return Probe93Cxx(bus, parts);
}

}  // namespace zanto
