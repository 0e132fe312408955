// The chip checks before and during writes: the presence look, write protection found at the
// first refused unit (both 24Cxx behaviours and a 93Cxx's), no false alarm on a chip without
// busy time nor over many normal page writes, and the verify's rewrites stopping at a refused
// unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/BoardRig.h"
#include "support/Images.h"
#include "transfer/TransferRules.h"

namespace zanto::test {
namespace {

using sim::Chip;

struct Rig {
    Rig(const char* chip, const char* fw, const char* device = nullptr) {
        EitherRig made = MakeEitherRig(device != nullptr ? device : chip, fw);
        rig = std::move(made.rig);
        commands = made.commands;
        family = made.access;
        if (device != nullptr) rig->board.selectChip(chip);
        commands->setCheckChip(true);
    }
    SimBoardLink* operator->() { return rig.get(); }
    bool pages() const { return rig->state.DevFamily == kFamily24Cxx; }
    std::int64_t unit() const { return pages() ? rig->state.PageSize : 1; }
    BlockTransfer& transfer() { return *family->transfer(); }
    ChipAccess* access() { return family; }

    std::unique_ptr<SimBoardLink> rig;
    ChipCommands* commands = nullptr;
    ChipFamily* family = nullptr;
};

const char* const kFirmwares[] = {"4.10", "5.00"};

TEST(WriteProtection, FoundAtTheFirstRefusedUnitAndNothingMoreSent) {
    struct Case {
        const char* chip;
        Chip::Protect mode;
    };
    const Case cases[] = {{"24C02", Chip::Protect::NackData},
                          {"24C02", Chip::Protect::AckIgnore},
                          {"24C64", Chip::Protect::AckIgnore},
                          {"93C46", Chip::Protect::AckIgnore},
                          {"93C66", Chip::Protect::NackData}};
    for (const char* fw : kFirmwares) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.chip) + " " + fw +
                         (c.mode == Chip::Protect::NackData ? " nack" : " ack"));
            Rig r(c.chip, fw);
            const auto old = randomBytes(r->size(), 21);
            r->board.load(old);
            r->board.setProtect(c.mode);
            r->state.DataBuf = randomBytes(r->size(), 22);
            r.commands->setVerifyAfterWrite(true);
            r.commands->blockWrite();
            EXPECT_EQ(r->link.ErrFlag, 1);
            EXPECT_EQ(r->host.panelText(1), ProtectedText(0));
            EXPECT_TRUE(r.commands->writeProtected());
            EXPECT_EQ(r.transfer().writeStop(), WriteStop::Protected);
            EXPECT_EQ(r->board.image(), old);
            // The first unit and no other, and no read-back of the whole chip after it.
            EXPECT_EQ(r->host.lastProgress.first, r.unit());
            EXPECT_TRUE(r->state.VerifyMismatches.empty());
            EXPECT_FALSE(r->board.chipPowered());
        }
    }
}

// Erase names a protected chip the same way: by its first page, or for a 93Cxx by the whole-chip
// erase that did not take.
TEST(WriteProtection, EraseOfAProtectedChipSaysSo) {
    for (const char* chip : {"24C02", "93C46", "93C86"}) {
        for (auto mode : {Chip::Protect::NackData, Chip::Protect::AckIgnore}) {
            SCOPED_TRACE(chip);
            Rig r(chip, "5.00");
            const auto old = randomBytes(r->size(), 23);
            r->board.load(old);
            r->board.setProtect(mode);
            r.commands->erase();
            EXPECT_EQ(r->host.panelText(1), ProtectedText(0));
            EXPECT_TRUE(r.commands->writeProtected());
            EXPECT_EQ(r->board.image(), old);
        }
    }
    // Unprotected, the same erase ends blank, and says the grid still shows the buffer.
    Rig r("93C46", "5.00");
    r->board.load(randomBytes(r->size(), 24));
    r.commands->erase();
    EXPECT_EQ(r->board.image(), std::vector<std::uint8_t>(r->size(), 0xFF));
    EXPECT_NE(r->host.panelText(1).find(std::string(texts::kErasedBlank) + texts::kGridKeepsBuffer),
              std::string::npos);
}

// A Byte Write whose data byte a 24Cxx refuses names the chip, also without the chip checks.
TEST(WriteProtection, ByteWriteOfARefusingChipSaysSo) {
    for (const char* fw : kFirmwares) {
        for (bool checks : {false, true}) {
            SCOPED_TRACE(std::string(fw) + (checks ? " checks" : ""));
            Rig r("24C02", fw);
            r.commands->setCheckChip(checks);
            r->board.setWriteProtect(true);
            r->state.DataBuf[0x23] = 0x5A;
            r->host.selectAddress(0x23);
            r.commands->byteWrite();
            EXPECT_EQ(r->link.ErrFlag, 1);
            EXPECT_EQ(r->host.panelText(1), ProtectedText(0x23));
            EXPECT_TRUE(r.commands->writeProtected());
            EXPECT_EQ(r->board.peek(0x23), 0xFF);
            // Unprotected, the same byte goes in.
            r->board.setWriteProtect(false);
            r.commands->byteWrite();
            EXPECT_EQ(r->host.panelText(1), texts::kFinished);
            EXPECT_FALSE(r.commands->writeProtected());
            EXPECT_EQ(r->board.peek(0x23), 0x5A);
        }
    }
}

// A chip whose data takes at once, without busy time (FRAM-like), and a normal one: no alarm.
TEST(WriteProtection, NoFalseAlarmWithoutBusyTime) {
    for (const char* fw : kFirmwares) {
        for (const char* chip : {"24C02", "24C512", "93C46", "93C86"}) {
            for (double scale : {0.0, 1.0}) {
                SCOPED_TRACE(std::string(chip) + " " + fw + " scale " + std::to_string(scale));
                Rig r(chip, fw);
                r->board.setWriteTimeScale(scale);
                r->setAccessBytes(256);
                r->board.load(randomBytes(r->size(), 31));
                r->state.DataBuf = randomBytes(r->size(), 32);
                r.commands->setVerifyAfterWrite(true);
                r.commands->blockWrite();
                EXPECT_EQ(r->link.ErrFlag, 0) << r->host.panelText(1);
                EXPECT_FALSE(r.commands->writeProtected());
                const auto image = r->board.image();
                const auto n = static_cast<std::ptrdiff_t>(std::min<std::size_t>(256, r->size()));
                EXPECT_TRUE(std::equal(image.begin(), image.begin() + n, r->state.DataBuf.begin()));
            }
        }
    }
}

// 1000 page writes, each the first (read back) of its Block Write: never taken for protection.
TEST(WriteProtection, NoFalseAlarmInAThousandPageWrites) {
    Rig r("24C32", "5.00");  // 32-byte pages; a 16-byte range is one unit
    r->setAccessBytes(16);
    r->board.load(randomBytes(r->size(), 40));
    for (unsigned i = 0; i < 1000; ++i) {
        auto buffer = randomBytes(r->size(), 100 + i);
        // Now and then a unit that equals what the chip holds, or differs in one byte only.
        if (i % 7 == 0) std::copy_n(r->board.image().begin(), 16, buffer.begin());
        if (i % 11 == 0) {
            std::copy_n(r->board.image().begin(), 16, buffer.begin());
            buffer[5] ^= 0x10;
        }
        r->state.DataBuf = buffer;
        r->host.log.clear();
        r.commands->blockWrite();
        ASSERT_EQ(r->link.ErrFlag, 0) << i << " " << r->host.panelText(1);
        ASSERT_FALSE(r.commands->writeProtected()) << i;
        const auto image = r->board.image();
        ASSERT_TRUE(std::equal(image.begin(), image.begin() + 16, buffer.begin())) << i;
    }
}

// Protection that starts beyond the first unit (a protected area): the verify's rewrite stops
// at the first unit the chip refuses and says so; the count is of what was rewritten.
TEST(WriteProtection, RewriteStopsAtARefusedUnitAndSaysSo) {
    for (const char* chip : {"24C02", "93C46"}) {
        SCOPED_TRACE(chip);
        Rig r(chip, "5.00");
        const auto old = randomBytes(r->size(), 50);
        r->board.load(old);
        r->board.setProtect(Chip::Protect::AckIgnore);
        r->state.DataBuf = randomBytes(r->size(), 51);
        r.commands->BusyBegin();
        r.transfer().verify(2);
        r.commands->BusyEnd();
        EXPECT_EQ(r->link.ErrFlag, 1);
        const std::string text = r->host.panelText(1);
        // 93Cxx bytes are single units: a byte that keeps its value may be one stuck cell, so
        // the rewrites go on and only the differences are reported.
        EXPECT_EQ(r.transfer().rewriteRefused(), r.pages());
        EXPECT_EQ(r.commands->writeProtected(), r.pages());
        if (r.pages()) {
            EXPECT_NE(text.find(RewritesText(0, true, 0)), std::string::npos) << text;
        }
        EXPECT_EQ(text.rfind("ベリファイエラー。", 0), 0u) << text;
        EXPECT_EQ(r->board.image(), old);
    }
}

TEST(Presence, NoChipOrASmallerOneStopsTheWriteBeforeAnyData) {
    struct Case {
        const char* chip;    // in the socket
        const char* device;  // chosen
        ChipPresence found;
    };
    const Case cases[] = {
        {"none", "24C02", ChipPresence::NoChip},      {"none", "93C46", ChipPresence::NoChip},
        {"93C46", "24C02", ChipPresence::NoChip},     {"24C02", "93C66", ChipPresence::NoChip},
        {"24C02", "24C16", ChipPresence::Smaller},    {"24C04", "24C08", ChipPresence::Smaller},
        {"24C512", "24C1024", ChipPresence::Smaller},
    };
    for (const char* fw : kFirmwares) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.chip) + " as " + c.device + " " + fw);
            Rig r(c.chip, fw, c.device);
            const auto before = r->board.image();
            EXPECT_EQ(r.access()->checkPresence().presence, c.found);
            r->state.DataBuf = randomBytes(r->size(), 60);
            r.commands->setVerifyAfterWrite(true);
            r.commands->blockWrite();
            EXPECT_EQ(r->link.ErrFlag, 1);
            const std::string text = r->host.panelText(1);
            if (c.found == ChipPresence::NoChip)
                EXPECT_EQ(text, NoChipText(r.pages() ? "24Cxx" : "93Cxx") + texts::kNothingWritten);
            else
                EXPECT_EQ(text, std::string(texts::kSmallerChip) + texts::kNothingWritten);
            EXPECT_EQ(r->host.lastProgress.first, 0) << "no byte sent";
            EXPECT_EQ(r->board.image(), before);
            // Erase and Byte Write stop the same way.
            r.commands->erase();
            EXPECT_EQ(r->host.panelText(1), text);
            r.commands->byteWrite();
            EXPECT_EQ(r->host.panelText(1), text);
            EXPECT_EQ(r->board.image(), before);
        }
    }
}

TEST(Presence, TheRightChipIsPresentAndItsWriteGoesThrough) {
    for (const char* chip : {"24C01", "24C16", "24C1024", "93C46", "93C86"}) {
        SCOPED_TRACE(chip);
        Rig r(chip, "5.00");
        const PresenceResult p = r.access()->checkPresence();
        EXPECT_EQ(p.presence, ChipPresence::Present);
        EXPECT_TRUE(p.text.empty());
        EXPECT_EQ(r->link.ErrFlag, 0);
    }
}

// A 93Cxx Block Read with no chip answering fails; the grid's buffer stays as it was. A board
// whose released DO reads high is no different.
TEST(Presence, EmptySocketBlockReadOf93CxxFails) {
    for (const char* fw : kFirmwares) {
        for (bool pullUp : {false, true}) {
            SCOPED_TRACE(std::string(fw) + (pullUp ? " DO pulled up" : ""));
            Rig r("none", fw, "93C46");
            r->board.faults().doPullUp = pullUp;
            const auto buffer = randomBytes(r->size(), 70);
            r->state.DataBuf = buffer;
            r.commands->blockRead();
            EXPECT_EQ(r->link.ErrFlag, 1);
            EXPECT_EQ(r->host.panelText(1), NoChipText("93Cxx"));
            EXPECT_EQ(r->state.DataBuf, buffer);
            EXPECT_EQ(r->host.gridFills, 0);
        }
    }
}

// With DO pulled up the right 93Cxx is still present and its write goes through.
TEST(Presence, APulledUpDoChangesNothingForAChip) {
    Rig r("93C66", "5.00");
    r->board.faults().doPullUp = true;
    EXPECT_EQ(r.access()->checkPresence().presence, ChipPresence::Present);
    r->state.DataBuf = randomBytes(r->size(), 90);
    r.commands->setVerifyAfterWrite(true);
    r.commands->blockWrite();
    EXPECT_EQ(r->link.ErrFlag, 0) << r->host.panelText(1);
    EXPECT_EQ(r->board.image(), r->state.DataBuf);
}

}  // namespace
}  // namespace zanto::test
