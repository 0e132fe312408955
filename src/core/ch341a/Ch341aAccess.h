#pragma once

#include <cstdint>
#include <vector>

#include "ch341a/Ch341a.h"
#include "buffer/DeviceState.h"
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

private:
    std::int32_t writeUnit() const override;
    const char* familyName() const override { return "24Cxx"; }
    SelectStep selectStep(bool) const override { return SelectStep::AfterCheck; }
    void powerOn() override {}
    void readRange(std::int32_t first, std::int32_t last, TransferSession& s) override;
    void writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) override;

    // START, the write control byte and the word address of `address`, each with its status.
    void addAddress(Ch341aStream& st, std::int32_t address);
    // Reads of `count` bytes, each acknowledged but, with `final`, the last (then STOP).
    static void addReads(Ch341aStream& st, std::int32_t count, bool final);
    // The first `statuses` replies all acknowledged; otherwise the ACK error is shown.
    bool acknowledged(const std::vector<std::uint8_t>& replies, std::size_t statuses);
    // Exchanges a stream that begins with a control byte: when the chip does not acknowledge
    // it (a write cycle still running), polls it and sends the stream once more.
    bool exchangeWhenReady(const Ch341aStream& st, std::uint8_t control,
                           std::vector<std::uint8_t>& replies);
    // Acknowledge polling with `control` until the chip answers; false (reported) on time-out.
    bool awaitAck(std::uint8_t control);
    std::uint8_t control(std::int32_t address, bool read) const;
    std::size_t addressBytes() const { return m_state.AddrMode24 == 1 ? 1 : 2; }
};

// The 93Cxx transfers (x8) on the adapter's UIO stream: CS on D0, SK on D3, DI on D5, DO on D7,
// many clock edges packed into each packet. After every programmed byte the ready status is
// polled for at most kReadyPollSeconds (kEraseAllPollSeconds after ERAL).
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

private:
    std::int32_t writeUnit() const override { return 1; }
    const char* familyName() const override { return "93Cxx"; }
    SelectStep selectStep(bool write) const override {
        return write ? SelectStep::AfterWriteEnable : SelectStep::BeforeCheck;
    }
    void powerOn() override;
    // CS low, then the adapter let go.
    void powerOff() override;
    void enableWrites() override;
    void readRange(std::int32_t first, std::int32_t last, TransferSession& s) override;
    void writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) override;
    bool eraseAll(TransferSession& s) override;

    static void addBits(Ch341aStream& st, std::uint32_t value, int bits);
    static void addReadBits(Ch341aStream& st, int bits);
    // CS high, start bit, opcode 1 00, the two-bit `mark` and the zero bits.
    void addModeInstruction(Ch341aStream& st, std::uint8_t mark);
    void addInstruction(Ch341aStream& st, std::uint8_t op, std::int32_t a);
    // CS low (programming starts), CS high and one look at DO; then looks until ready. False
    // (reported, naming `address`; -1 for the whole chip) when the chip stays busy.
    bool programAndWait(Ch341aStream& st, std::int32_t address, double limit);
    // A byte from eight replies, highest bit first.
    static std::uint8_t byteFrom(const std::vector<std::uint8_t>& replies, std::size_t at);
};

}  // namespace zanto
