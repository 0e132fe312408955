#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zanto {

class Host;
class Link;
class SettingsStore;
struct DeviceState;

// What a quick look at the socket found, with the chip powered: a chip of the family answers,
// none does, or the one that answers is plainly a smaller part than the device chosen.
enum class ChipPresence { Present, NoChip, Smaller, Failed };

// A presence check's outcome and the panel text that says it (empty when Present).
struct PresenceResult {
    ChipPresence presence = ChipPresence::Present;
    std::string text;
};

// Why a write stopped before its end on the chip's account.
enum class WriteStop { None, NoChip, Smaller, Protected };

// One block transfer in progress: the range, the bytes going out or coming in, progress and the
// user's cancel request. A chip family's BlockAccess drives the bus and reports through it.
class TransferSession {
public:
    TransferSession(Host& host, Link& link, std::int32_t last, std::int64_t total);

    std::int32_t last() const { return m_last; }

    // Panel 3 shows the percentage of `a` out of last when it changed; Host::progress counts
    // the byte as done.
    void progress(std::int32_t a);
    // Polls Host::cancelRequested once per call until it says yes; then stays true.
    bool stopRequested();
    bool cancelled() const { return m_cancelled; }
    // A reply wait found the board silent: no further step may wait for one.
    bool linkLost() const;

    // The byte to write at `a`; -1 (reported, ErrFlag set) when the source no longer holds it.
    int byteToWrite(std::int32_t a);
    // Keeps a byte read at `a`; false (reported, ErrFlag set) when the destination no longer
    // holds it.
    bool store(std::int32_t a, std::uint8_t byte);
    // The address of the last byte written or read, -1 before the first.
    std::int32_t lastDone() const { return m_lastDone; }

    void setSource(const std::vector<std::uint8_t>* source) { m_source = source; }
    void setDestination(std::vector<std::uint8_t>* destination) { m_destination = destination; }

    // A session of the transfer's own checks: no percentage, no progress for the window.
    void setQuiet(bool quiet) { m_quiet = quiet; }
    // The chip took the addressing of a unit but refused its data (a write-protected 24Cxx
    // that does not acknowledge data bytes).
    void noteRefused() { m_refused = true; }
    bool refused() const { return m_refused; }

private:
    void bufferChanged();

    Host& m_host;
    Link& m_link;
    std::int32_t m_last;
    std::int64_t m_total;
    std::int64_t m_done = 0;
    int m_shownPercent = 0;
    bool m_cancelled = false;
    bool m_quiet = false;
    bool m_refused = false;
    std::int32_t m_lastDone = -1;
    const std::vector<std::uint8_t>* m_source = nullptr;
    std::vector<std::uint8_t>* m_destination = nullptr;
};

// What a chip family offers the shared block transfers: power, a read of an address range and
// the write of one unit (a page of a 24Cxx, a byte of a 93Cxx). Each step reports through
// ErrFlag and the Host panels; none of them stops the caller.
class BlockAccess {
public:
    // When the range rule moves the size list to the chip's line.
    enum class SelectStep { BeforeCheck, AfterCheck, AfterWriteEnable };

    virtual ~BlockAccess() = default;
    // Bytes of one write: the page size (24Cxx) or 1 (93Cxx).
    virtual std::int32_t writeUnit() const = 0;
    virtual SelectStep selectStep(bool write) const = 0;
    // The connection check ahead of every transfer: the board's identification unless the
    // programmer is another. ErrFlag is 1 afterwards when it failed.
    virtual void checkConnection(Link& link, SettingsStore& settings);
    virtual void powerOn() = 0;
    virtual void powerOff() = 0;
    // Once per write session, after power on (the 93Cxx write enable).
    virtual void enableWrites() {}
    // Reads addresses first..last into the session, ending early on a failure or a stop
    // request (with the bus left in a sound state).
    virtual void readRange(std::int32_t first, std::int32_t last, TransferSession& s) = 0;
    // Writes `count` bytes from `first` (within one unit) and ends the bus cycle of that unit,
    // waiting for the chip to take it where the family can tell.
    virtual void writeUnitAt(std::int32_t first, std::int32_t count, TransferSession& s) = 0;
    // Line bytes (both ways) one byte of a block read takes at the link's firmware: what the
    // time left of a verify still to come is reckoned from.
    virtual double readLineBytesPerByte() const { return 0; }
    // The family fills the whole chip with 0xFF in one instruction (eraseAll).
    virtual bool erasesAll() const { return false; }
    // That instruction; called only where erasesAll().
    virtual void eraseAll(TransferSession& s) { (void)s; }
    // With the chip powered: a quick look at whether a chip of the family answers and is not
    // plainly smaller than the device chosen. Present where the family cannot tell.
    virtual ChipPresence presence() { return ChipPresence::Present; }
    // The look above also before reads: a family whose empty socket reads as data.
    virtual bool checksBeforeRead() const { return false; }
    // After writeUnitAt: waits until the chip has taken the unit; true when it was seen busy
    // on the way (its write cycle ran).
    virtual bool awaitWritten() { return false; }
    // "24Cxx" / "93Cxx": the family in texts.
    virtual const char* familyName() const = 0;
};

// The block transfers both chip families share: read, write, verify (with the rewrite of what
// differs), erase and blank check, with progress and cancel. Each runs the connection check,
// chooses the range, powers the chip and reports in the Host panels; ErrFlag 0 is success.
class BlockTransfer {
public:
    BlockTransfer(Link& link, DeviceState& state, Host& host, SettingsStore& settings,
                  BlockAccess& chip, double& opStart)
        : m_link(link),
          m_state(state),
          m_host(host),
          m_settings(settings),
          m_chip(chip),
          m_opStart(opStart) {}

    // Block Read into DataBuf (the caller has prepared the buffer).
    void read();
    // Block Write of DataBuf.
    void write();
    // Reads the range back and compares it with DataBuf; VerifyMismatches holds the result.
    // With `retries`, rewrites the units that differ and checks them again up to that often.
    // `lead` goes ahead of its closing text (the write's own after a Block Write).
    void verify(int retries = 0, const std::string& lead = {});
    // The read-back after a Block Write, when readBackFollowsWrite(): the verify with kRewrites
    // of what differs, the write's own text ahead of the verify's.
    void verifyWrite();
    // Writes 0xFF over the range (the whole chip at once where the family can), then verifies.
    void erase();
    void blankCheck();
    // Connection check, power, the family's presence look, power off. Panel 1 says what was
    // found unless Present; ErrFlag 1 unless Present.
    PresenceResult checkPresence();

    // The presence look before Block Write, Erase (and, for families whose empty socket reads
    // as data, before reads); off unless the caller turns it on (setting "CheckChip").
    void setCheckChip(bool on) {
        m_checkChip = on;
        m_readBackFirst = on;
    }
    bool checkChip() const { return m_checkChip; }
    // Of the chip checks, the read-back of the first unit (and of each rewritten unit) alone,
    // to weigh its cost.
    void setReadBackFirstUnit(bool on) { m_readBackFirst = on; }
    // The presence look of a write the caller has powered (Byte Write), when the check is on;
    // false (reported, powered off, ErrFlag 1) when no chip or a smaller one answers.
    bool presentForWrite() {
        m_writeStop = WriteStop::None;
        m_rewriteRefused = false;
        return !m_checkChip || presentForTransfer(true);
    }
    // A Byte Write whose data byte the chip refused (write protection).
    void noteRefusedByte(std::int32_t address) {
        m_writeStop = WriteStop::Protected;
        m_refusedAt = address;
    }
    // Why the last write or erase stopped on the chip's account; None when it did not.
    WriteStop writeStop() const { return m_writeStop; }
    // The verify's rewrites stopped at a unit the chip refused.
    bool rewriteRefused() const { return m_rewriteRefused; }

    // The last transfer ended at the user's request.
    bool cancelled() const { return m_cancelled; }
    // The last transfer got past its connection check and powered the chip.
    bool reachedChip() const { return m_reachedChip; }
    // The next write is followed by a read-back of its range: the write tells the Host so
    // (Host::transferPlan) once the connection check has said how the bus is driven.
    void setVerifyFollows(bool on) { m_verifyFollows = on; }
    // Units rewritten by the last verify's retries.
    int rewrites() const { return m_rewrites; }
    // Panel 1's text at the end of the last write that went through ("書き込み終了。 (3sec)").
    const std::string& writeDoneText() const { return m_writeDone; }

private:
    // Rewrites of the differing units by the verify after a Block Write or an erase.
    static constexpr int kRewrites = 2;

    using Spans = std::vector<std::pair<std::int32_t, std::int32_t>>;
    struct Range {
        bool ok = false;
        std::int32_t last = -1;
        bool checked = false;  // the connection check ran (and failed, when not ok)
    };
    // OpStart, range rule, connection check, power on (and write enable). Not ok when the
    // transfer cannot start (reported, nothing left powered).
    Range begin(bool write);
    // Power off; the elapsed time into OpStart. False when the transfer failed or was stopped.
    bool end(TransferSession& s, bool write);
    // The units of first..last; the first one read back when `checkFirst`. Ends at a unit the
    // chip refused (WriteStop::Protected).
    void writeUnits(TransferSession& s, std::int32_t first, std::int32_t last,
                    bool checkFirst = false);
    // The write protection text naming `address`, after the transfer's power off.
    void noteProtected(std::int32_t address);
    // Compares the chip with `wanted` over the range, then rewrites what differs; `okText` is
    // the closing text when all matched.
    void verifyAgainst(const std::vector<std::uint8_t>& wanted, int retries,
                       const std::string& okText);
    // The presence look of a transfer just begun; false (reported, powered off, ErrFlag 1) when
    // no chip or a smaller one answers. `seen`: what was found, Failed when the link failed.
    bool presentForTransfer(bool write, ChipPresence* seen = nullptr);
    // Writes the unit at `first` and reads it back; `before` holds the chip's bytes there (read
    // first when null). False when the chip took it without a write cycle and kept its old
    // bytes: write protection (noted in the session). With `before` given (a rewrite) at least
    // two bytes must have kept their old value, so that one stuck cell is not taken for it.
    bool writeCheckedUnit(TransferSession& s, std::int32_t first, std::int32_t count,
                          const std::vector<std::uint8_t>* before);
    // The whole-chip erase instruction, with the first bytes read before and after it when the
    // chip checks are on: unchanged without a programming cycle is write protection.
    void eraseAllChecked(TransferSession& s, std::int32_t last);
    // Reads first..last into `into` (at their addresses) in a session of its own.
    bool readQuiet(std::int32_t first, std::int32_t last, std::vector<std::uint8_t>& into);
    // begin(false) for a read-back; a failed connection check says the read failed.
    Range beginReadBack(const char* failedText);
    // Reads each of `spans` (first, last) into `chip`; false when the read failed or stopped.
    bool readSpans(const Spans& spans, std::int32_t last, std::vector<std::uint8_t>& chip);
    // Rewrites the units holding a mismatch and reads them back into the mismatch list;
    // `known` is the chip as last read, kept up to date.
    bool rewrite(const std::vector<std::uint8_t>& wanted, std::vector<std::uint8_t>& known);
    // The last write reached the chip, was not cancelled, was not stopped on the chip's account
    // (missing, smaller, write-protected: said already) and the board still answers. Also after
    // a write the chip refused (a missing acknowledge, a chip that never shows ready): the
    // read-back says what did not take.
    bool readBackFollowsWrite() const;
    // A failed write whose read-back found no difference to show because it could not read the
    // chip either (an empty socket): the write's own text says more than the verify's.
    bool writeTextSaysMore(bool writeFailed) const;

    Link& m_link;
    DeviceState& m_state;
    Host& m_host;
    SettingsStore& m_settings;
    BlockAccess& m_chip;
    double& m_opStart;
    bool m_cancelled = false;
    bool m_reachedChip = false;
    bool m_verifyFollows = false;
    int m_rewrites = 0;
    bool m_checkChip = false;
    bool m_readBackFirst = false;
    WriteStop m_writeStop = WriteStop::None;
    std::string m_stopText;  // shown after power off
    bool m_rewriteRefused = false;
    std::int32_t m_refusedAt = -1;
    std::string m_writeDone;
    std::string m_lead;  // of the running verify's closing text
};

}  // namespace zanto
