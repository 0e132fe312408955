#pragma once

#include <cstdint>
#include <vector>

#include "buffer/DeviceState.h"
#include "ch341a/Ch341a.h"
#include "transfer/ChipFamily.h"

namespace zanto {

// What both chip families share on the adapter: the connection check is the adapter's own, and
// the adapter is let go when the chip is "powered off" (the socket itself stays supplied).
class Ch341aFamily : public ChipFamily {
protected:
    Ch341aFamily(Ch341aPort& port, DeviceState& state, Host& host, SettingsStore& settings)
        : ChipFamily(port.link(), state, host, settings), m_port(port) {}

    void checkConnection(Link&, SettingsStore& settings) override { m_port.connect(settings); }
    void powerOff() override { m_port.close(); }
    // Exchanges the stream; false (reported) when the adapter failed.
    bool exchange(const Ch341aStream& stream, std::vector<std::uint8_t>& replies) {
        return m_port.exchange(stream, replies);
    }
    // Seconds on the link's clock.
    double now();

    Ch341aPort& m_port;
};

// The 24Cxx transfers on the adapter's I2C stream. Every acknowledge is seen: the control byte,
// each address byte and each data byte go out in the form that returns their status. After a
// page (and a byte write) the chip is polled with its control byte until it acknowledges again,
// for at most kAckPollSeconds.
class Ch341a24 final : public Ch341aFamily {
public:
    Ch341a24(Ch341aPort& port, DeviceState& state, Host& host, SettingsStore& settings)
        : Ch341aFamily(port, state, host, settings) {}

    void readSingle() override;
    void writeSingle() override;

    // The slowest parts' write cycle; the poll gives up after four of them and 10 ms more.
    static constexpr double kWriteCycleSeconds = 0.010;
    static constexpr double kAckPollSeconds = 4 * kWriteCycleSeconds + 0.010;
    // Bytes read per exchange: progress and a stop request are seen this often.
    static constexpr std::int32_t kReadChunk = 256;

    // Reads of `count` bytes, each acknowledged but, with `final`, the last (then STOP).
    static void addReads(Ch341aStream& st, std::int32_t count, bool final);

private:
    std::int32_t writeUnit() const override;
    SelectStep selectStep(bool) const override { return SelectStep::AfterCheck; }
    void powerOn() override {}
    void readRange(std::int32_t first, std::int32_t last, TransferSession& s) override;
    void writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) override;
    // The write control byte at address 0 acknowledged, and at the highest address of the
    // device chosen (a smaller part answers only to its own select bits).
    ChipPresence presence() override;
    // The last unit's poll found the chip busy (writeUnitAt has waited it out already).
    bool awaitWritten() override {
        const bool busy = m_sawBusy;
        m_sawBusy = false;
        return busy;
    }
    const char* familyName() const override { return "24Cxx"; }

    // START, the write control byte and the word address of `address`, each with its status.
    void addAddress(Ch341aStream& st, std::int32_t address);
    // The first `statuses` replies all acknowledged; otherwise the ACK error is shown.
    bool acknowledged(const std::vector<std::uint8_t>& replies, std::size_t statuses);
    // Exchanges a stream that begins with a control byte: when the chip does not acknowledge
    // it (a write cycle still running), polls it and sends the stream once more.
    bool exchangeWhenReady(const Ch341aStream& st, std::uint8_t control,
                           std::vector<std::uint8_t>& replies);
    // Acknowledge polling with `control` until the chip answers; false (reported) on time-out.
    // `sawBusy` (when given) tells whether the first poll went unanswered.
    bool awaitAck(std::uint8_t control, bool* sawBusy = nullptr);
    std::uint8_t control(std::int32_t address, bool read) const;
    std::size_t addressBytes() const { return m_state.AddrMode24 == 1 ? 1 : 2; }

    bool m_sawBusy = false;
};

// The 93Cxx transfers (x8) on the adapter's UIO stream: CS on D0, SK on D3, DI on D5, DO on D7,
// many clock edges packed into each packet. After every programmed byte the ready status is
// polled for at most kReadyPollSeconds (kEraseAllPollSeconds after ERAL); in a block write the
// first look rides with the next byte's instruction.
class Ch341a93 final : public Ch341aFamily {
public:
    Ch341a93(Ch341aPort& port, DeviceState& state, Host& host, SettingsStore& settings)
        : Ch341aFamily(port, state, host, settings) {}

    void readSingle() override;
    void writeSingle() override;

    // Four times the slowest parts' write cycle (10 ms; ERAL 15 ms) and 10 ms more.
    static constexpr double kReadyPollSeconds = 4 * 0.010 + 0.010;
    static constexpr double kEraseAllPollSeconds = 4 * 0.015 + 0.010;
    static constexpr std::int32_t kReadChunk = 32;

    // The low `bits` bits of `value` into the chip, highest first (SK left high).
    static void addBits(Ch341aStream& st, std::uint32_t value, int bits);
    // `bits` bits out of the chip (DI low), one look at DO each.
    static void addReadBits(Ch341aStream& st, int bits);
    // The output pins of the UIO stream set to `pins` (the rest low).
    static std::uint8_t pinsOut(std::uint8_t pins);
    // D0, D3 and D5 drive the chip; D7 is its output.
    static constexpr std::uint8_t kOutputs = ch341a::kPinCs | ch341a::kPinSk | ch341a::kPinDi;

private:
    std::int32_t writeUnit() const override { return 1; }
    SelectStep selectStep(bool write) const override {
        return write ? SelectStep::AfterWriteEnable : SelectStep::BeforeCheck;
    }
    void powerOn() override;
    // CS low, then the adapter let go.
    void powerOff() override;
    void enableWrites() override;
    void readRange(std::int32_t first, std::int32_t last, TransferSession& s) override;
    void writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) override;
    bool erasesAll() const override { return true; }
    void eraseAll(TransferSession& s) override;
    // DO driven both ways by a chip: the ready status (high) when CS rises and the dummy 0 after
    // a READ's address. An empty socket reads high both times.
    ChipPresence presence() override;
    // An empty socket reads as 0xFF data.
    bool checksBeforeRead() const override { return true; }
    // Waits out the last byte written; true when it was seen busy.
    bool awaitWritten() override;
    const char* familyName() const override { return "93Cxx"; }

    // CS high, start bit, opcode 1 00, the two-bit `mark` and the zero bits.
    void addModeInstruction(Ch341aStream& st, std::uint8_t mark);
    void addInstruction(Ch341aStream& st, std::uint8_t op, std::int32_t a);
    // CS low (programming starts), CS high and one look at DO; then looks until ready. False
    // (reported, naming `address`; -1 for the whole chip) when the chip stays busy.
    bool programAndWait(Ch341aStream& st, std::int32_t address, double limit);
    // Looks at DO until ready, at most until `limit` seconds after `since`; false (reported)
    // when the chip stays busy.
    // `sawBusy` (when given) tells whether the first look found the chip busy.
    bool awaitReady(std::int32_t address, double since, double limit, bool* sawBusy = nullptr);
    // The ready error naming `address` (-1: the whole chip); false.
    bool notReady(std::int32_t address);
    // The WRITE of `value` at `a`, then CS low (programming starts) and high again.
    void addWrite(Ch341aStream& st, std::int32_t a, int value);
    // Waits out the pending write of a block; false when it failed (reported).
    bool settle();

    // A byte of a block write whose programming was started at `since` and not yet seen to end.
    struct Pending {
        std::int32_t address = -1;
        double since = 0;
        bool active = false;
    };
    Pending m_pending;
    // A byte from eight replies, highest bit first.
    static std::uint8_t byteFrom(const std::vector<std::uint8_t>& replies, std::size_t at);
};

}  // namespace zanto
