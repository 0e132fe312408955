// The chip commands on the CH341A back end against the simulated adapter and chips: both
// families' block transfers, verify map and rewrite, erase, blank check, byte commands, cancel,
// and the failures the user is told about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AdapterRig.h"
#include "support/Images.h"
#include "transfer/TransferRules.h"

namespace zanto::test {
namespace {

// The parameter is the name of the part in the simulated socket. The tests run once for each part
// listed in the instantiation further down, so their expectations must hold for both families.
class AdapterChips : public ::testing::TestWithParam<std::string> {};

TEST_P(AdapterChips, WriteThenReadBackRoundTripsTheWholeChip) {
    AdapterRig rig(GetParam());
    const std::vector<std::uint8_t> image = randomBytes(rig.size(), 7);
    rig.state.DataBuf = image;
    rig.commands.blockWrite();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
    EXPECT_EQ(rig.memory(), image);
    // find returning 0 means that the panel line starts with this text: the port that was opened,
    // then the adapter's name.
    EXPECT_EQ(rig.panel(2).find("ch341a:1:5 : CH341A"), 0u) << rig.panel(2);

    // Blanks the buffer, which still holds the image; without this the comparison after the read
    // would pass even if nothing were read.
    rig.state.resetBuffer();
    rig.commands.blockRead();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
    EXPECT_EQ(rig.state.DataBuf, image);
    EXPECT_EQ(rig.panel(1).rfind("読み出し終了。", 0), 0u) << rig.panel(1);
    EXPECT_FALSE(rig.usb.isOpen());
}

TEST_P(AdapterChips, VerifyFindsEveryDifferenceAndRewriteMendsDroppedWrites) {
    AdapterRig rig(GetParam());
    const std::vector<std::uint8_t> image = randomBytes(rig.size(), 11);
    rig.state.DataBuf = image;
    rig.commands.blockWrite();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);

    // The cells are changed directly in the simulated chip, so the buffer still holds the written
    // image. One lies near the start and one is the very last, which catches a verify that stops
    // at the first difference or short of the end.
    rig.memory()[3] ^= 0x01;
    rig.memory()[rig.size() - 1] ^= 0xFF;
    rig.commands.verify();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    ASSERT_EQ(rig.state.VerifyMismatches.size(), 2u);
    EXPECT_EQ(rig.state.VerifyMismatches[0].address, 3);
    EXPECT_EQ(rig.state.VerifyMismatches[0].chip, image[3] ^ 0x01);
    EXPECT_EQ(rig.state.VerifyMismatches[1].address, static_cast<int>(rig.size() - 1));

    // A cell that drops its first write is rewritten by the write's own verify.
    rig.adapter.chip()->dropWritesAt(5, 1);
    // The buffer byte must differ from what the chip holds, or dropping its write would go
    // unnoticed. The first pass leaves the old value at address 5, the verify finds it, and one
    // rewrite puts it right, which the panel reports as a count of 1. The same write also mends
    // the two cells changed above.
    rig.state.DataBuf[5] ^= 0x5A;
    rig.commands.setVerifyAfterWrite(true);
    rig.commands.blockWrite();
    EXPECT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
    EXPECT_EQ(rig.memory(), rig.state.DataBuf);
    EXPECT_NE(rig.panel(1).find("再書き込み 1"), std::string::npos) << rig.panel(1);
}

TEST_P(AdapterChips, EraseLeavesABlankChipThatBlankCheckAccepts) {
    AdapterRig rig(GetParam());
    // A fresh pattern makes the first blank check fail and gives the erase something to change, so
    // that the second check passes because of the erase.
    rig.memory() = randomBytes(rig.size(), 3);
    rig.commands.blankCheck();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.panel(1).rfind("ブランクではありません。", 0), 0u) << rig.panel(1);

    rig.commands.erase();
    EXPECT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
    EXPECT_EQ(rig.memory(), std::vector<std::uint8_t>(rig.size(), 0xFF));
    rig.commands.blankCheck();
    EXPECT_EQ(rig.link.ErrFlag, 0);
    EXPECT_EQ(rig.panel(1), "ブランクチェック完了。すべて 0xFF です。");
}

TEST_P(AdapterChips, ByteCommandsWorkAtTheCurrentCell) {
    AdapterRig rig(GetParam());
    rig.memory() = randomBytes(rig.size(), 5);
    const std::size_t at = 0x13;
    // The byte commands take their address from the host's selected cell. 0x13 lies inside the
    // smallest part in the list.
    rig.host.selectAddress(at);
    rig.commands.byteRead();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
    EXPECT_EQ(rig.state.DataBuf[at], rig.memory()[at]);
    EXPECT_EQ(rig.panel(1), "Finsh");

    // The complement differs from the chip's byte in every bit, so a write that did not happen
    // cannot pass. The neighbour is compared with the image generated again from the same seed.
    rig.state.DataBuf[at] = static_cast<std::uint8_t>(~rig.memory()[at]);
    rig.commands.byteWrite();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
    EXPECT_EQ(rig.memory()[at], rig.state.DataBuf[at]);
    // Its neighbours are untouched.
    EXPECT_EQ(rig.memory()[at + 1], randomBytes(rig.size(), 5)[at + 1]);
}

class AdapterCancel : public ::testing::TestWithParam<std::string> {};

TEST_P(AdapterCancel, CancelEndsTheReadWithTheBytesReadSoFar) {
    AdapterRig rig(GetParam());
    rig.memory() = randomBytes(rig.size(), 9);
    // The host asks for a stop only after more than 40 progress calls, so the read is well under
    // way by then. The condition has to be lifted before the second read, which must run to its
    // end.
    rig.host.cancelWhen = [&] { return rig.host.progressCalls > 40; };
    rig.commands.blockRead();
    EXPECT_TRUE(rig.commands.cancelled());
    EXPECT_EQ(rig.panel(1).rfind("中止しました。", 0), 0u) << rig.panel(1);
    // The chip's bus is left sound: the next command works.
    rig.host.cancelWhen = nullptr;
    rig.commands.blockRead();
    EXPECT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
    EXPECT_EQ(rig.state.DataBuf, rig.memory());
}

// Parts larger than one exchange of reads, so that a stop request is seen mid-way.
INSTANTIATE_TEST_SUITE_P(Parts, AdapterCancel,
                         ::testing::Values("24C16", "24C64", "93C46", "93C66"));

TEST_P(AdapterChips, UnplugMidTransferFailsWithinASecondOfAdapterTime) {
    AdapterRig rig(GetParam());
    rig.state.DataBuf = randomBytes(rig.size(), 1);
    // The adapter disappears after a few transfers, with the write already begun. The panel
    // therefore says kCh341aGone, while the next command, which cannot open it at all, says
    // kCh341aNotFound.
    rig.adapter.unplugAfter(6);
    const double start = rig.clock.now();
    rig.commands.blockWrite();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.panel(1), texts::kCh341aGone);
    EXPECT_LT(rig.clock.now() - start, 1.0);
    EXPECT_FALSE(rig.usb.isOpen());

    rig.commands.blockRead();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.panel(1), texts::kCh341aNotFound);
}

INSTANTIATE_TEST_SUITE_P(Parts, AdapterChips,
                         ::testing::Values("24C02", "24C16", "24C64", "93C46", "93C66"));

// The refused byte is counted from one: three earlier pages of 2 + 32 bytes make 102, the two
// address bytes make 104, and byte 106 is the eleventh of its page, so 115. The second argument,
// 34, is the distance to the same byte when the page is sent again.
TEST(Adapter24, AMissingAcknowledgeOfADataByteFailsAtItsPage) {
    AdapterRig rig("24C64");  // 32-byte pages
    rig.state.DataBuf = randomBytes(rig.size(), 2);
    // Page 3 carries bytes 96..127 after its two address bytes: byte 106 is refused, and so is
    // the same byte when the page is sent once more (once may be a disturbance on the bus).
    rig.adapter.refuseAckOfByte(3 * 34 + 2 + 10 + 1, 34);
    rig.commands.blockWrite();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    // Its address taken, a refused data byte reads as write protection from that page on.
    EXPECT_EQ(rig.panel(1), ProtectedText(96));
    // Pages 0 to 2 hold 3 * 32 = 96 bytes and must have arrived whole. Address 128 is the first
    // byte of page 4.
    const std::vector<std::uint8_t>& chip = rig.memory();
    EXPECT_TRUE(std::equal(chip.begin(), chip.begin() + 96, rig.state.DataBuf.begin()));
    // Nothing after the refused page was sent.
    EXPECT_EQ(chip[128], 0xFF);
}

TEST(Adapter24, AChipThatNeverAcknowledgesAgainFailsWithinThePollBound) {
    AdapterRig rig("24C02");
    rig.state.DataBuf = randomBytes(rig.size(), 4);
    rig.adapter.chip()->setWriteTimeScale(1000);  // a write cycle of 5 s
    const double start = rig.clock.now();
    rig.commands.blockWrite();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.panel(1), "24Cxx ACK error");
    const double took = rig.clock.now() - start;
    // The lower limit shows that polling went on for its full time and did not give up early. The
    // upper one leaves 20 ms for everything else the command does.
    EXPECT_GE(took, Ch341a24::kAckPollSeconds);
    EXPECT_LT(took, Ch341a24::kAckPollSeconds + 0.02);
}

TEST(Adapter24, AnswersLeftOverFromAnEarlierFailureAreNotTakenForData) {
    AdapterRig rig("24C02");
    rig.memory() = randomBytes(rig.size(), 14);
    // What a transfer cut off half-way leaves in the adapter: answers nobody collected.
    const std::uint8_t reads[] = {0xAA, 0xC0 | 20, 0x00};
    // These bytes go straight to the adapter, past the chip commands, so their answers stay
    // queued. A read that took them for its own would fill the buffer with shifted data.
    ASSERT_EQ(rig.adapter.bulkOut(0x02, reads, sizeof reads), UsbResult::Ok);
    rig.commands.blockRead();
    EXPECT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
    EXPECT_EQ(rig.state.DataBuf, rig.memory());
}

TEST(Adapter24, AChipLeftSendingByACutOffReadIsBroughtBackToIdle) {
    AdapterRig rig("24C02");
    rig.memory() = randomBytes(rig.size(), 15);
    // The cut-off read took addresses 0 to 3, so the byte being sent next is this one. With all
    // its bits zero the chip keeps SDA low, and no START or STOP can be made until it has been
    // clocked out of that byte.
    rig.memory()[4] = 0x00;  // the chip holds SDA low for the byte it is sending
    // A read cut off after four acknowledged bytes: no NACK, no STOP.
    const std::uint8_t cut[] = {0xAA, 0x74, 0x80, 0xA0, 0x80, 0x00, 0x74, 0x80, 0xA1, 0xC4, 0x00};
    ASSERT_EQ(rig.adapter.bulkOut(0x02, cut, sizeof cut), UsbResult::Ok);
    rig.commands.blockRead();
    EXPECT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
    EXPECT_EQ(rig.state.DataBuf, rig.memory());
}

TEST(Adapter24, AnEmptySocketIsAnAcknowledgeError) {
    AdapterRig rig("none");
    rig.commands.blockRead();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.panel(1), "24Cxx ACK error");
    rig.commands.byteWrite();
    EXPECT_EQ(rig.link.ErrFlag, 1);
}

TEST(Adapter24, TheSlowBusSettingTakesLonger) {
    double seconds[2] = {};
    for (int i = 0; i < 2; ++i) {
        AdapterRig rig("24C16");
        // Each speed gets a fresh rig, and the setting is saved before the first command so that
        // the read runs with it.
        rig.settings.save("CH341A", "I2cKHz", i == 0 ? "400" : "100");
        rig.memory() = randomBytes(rig.size(), 8);
        const double start = rig.clock.now();
        rig.commands.blockRead();
        ASSERT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
        EXPECT_EQ(rig.state.DataBuf, rig.memory());
        // Both times include the same fixed work, so the difference is compared: 184 - 46 = 138
        // ms, and the limit of 120 ms leaves some room.
        seconds[i] = rig.clock.now() - start;
    }
    // 2048 bytes of 9 clocks: 46 ms at 400 kHz, 184 ms at 100 kHz.
    EXPECT_GT(seconds[1] - seconds[0], 0.12);
}

TEST(Adapter93, AChipStuckBusyFailsWithTheReadyErrorWithinItsBound) {
    AdapterRig rig("93C46");
    rig.state.DataBuf = randomBytes(rig.size(), 4);
    // A 93Cxx holds its data output low while it is writing and raises it when ready. A line stuck
    // low therefore looks like a write that does not end, and the error names the first address,
    // 0x0000.
    rig.adapter.setStuckBus(true);
    const double start = rig.clock.now();
    rig.commands.blockWrite();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.panel(1), "93Cxx ready error: 書き込みが完了しません (0x0000)");
    EXPECT_LT(rig.clock.now() - start, Ch341a93::kReadyPollSeconds + 0.02);
}

TEST(AdapterSlowParts, AWriteCycleWithinThePollBoundIsWaitedOut) {
    // 20 ms write cycles (four times the datasheet's): every byte or page still goes in once
    // the chip shows that it has finished, and none is reported early.
    for (const char* part : {"24C04", "93C46"}) {
        SCOPED_TRACE(part);
        AdapterRig rig(part);
        rig.adapter.chip()->setWriteTimeScale(4);
        rig.state.DataBuf = randomBytes(rig.size(), 12);
        rig.commands.setVerifyAfterWrite(true);
        rig.commands.blockWrite();
        EXPECT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
        EXPECT_EQ(rig.memory(), rig.state.DataBuf);
        // No rewrite may be reported: had a byte been sent while the chip was still busy, it would
        // have been lost and then mended by the verify, hiding the early send.
        EXPECT_EQ(rig.panel(1).find("再書き込み"), std::string::npos) << rig.panel(1);
    }
}

TEST(Adapter93, WriteProtectedChipFailsTheVerify) {
    AdapterRig rig("93C56");
    rig.adapter.chip()->setWriteProtect(true);
    rig.state.DataBuf = randomBytes(rig.size(), 4);
    // A 93Cxx has no acknowledge with which to refuse data, so the writes seem to succeed and only
    // reading back shows that nothing changed.
    rig.commands.setVerifyAfterWrite(true);
    rig.commands.blockWrite();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_FALSE(rig.state.VerifyMismatches.empty());
}

// The whole-chip erase of a protected 93Cxx is named as protection, as on the board: the
// first bytes did not change.
TEST(Adapter93, EraseOfAProtectedChipSaysSo) {
    AdapterRig rig("93C46");
    rig.memory() = randomBytes(rig.size(), 5);
    const std::vector<std::uint8_t> old = rig.memory();
    rig.adapter.chip()->setWriteProtect(true);
    // With this check on, the failure is reported as protection at address 0. The old contents are
    // kept aside to prove that the chip was not altered.
    rig.commands.setCheckChip(true);
    rig.commands.erase();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_TRUE(rig.commands.writeProtected()) << rig.panel(1);
    EXPECT_EQ(rig.panel(1), ProtectedText(0));
    EXPECT_EQ(rig.memory(), old);
}

// ---------------------------------------------------------------- chip checks

struct PresenceCase {
    // chip is the part in the socket, or "none", device is the part selected in the program, and
    // found is the expected answer for that pair.
    const char* chip;
    const char* device;
    ChipPresence found;
};

class AdapterPresence : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(AdapterPresence, TheLookTellsAChipAnEmptySocketAndASmallerPart) {
    const PresenceCase& c = GetParam();
    AdapterRig rig(c.chip, c.device);
    sim::Chip* chip = rig.adapter.chip();
    // All cells are equal, so a smaller part cannot be recognised by comparing bytes at different
    // addresses, and any write would stand out afterwards. An empty socket has no chip object,
    // hence the null checks.
    if (chip != nullptr) chip->memory().assign(chip->size(), 0x5A);
    // The device name's first character picks the bus: '9' for the 93Cxx side, anything else for
    // the 24Cxx side. The casts give both branches one type, which the conditional operator needs.
    ChipAccess& access = c.device[0] == '9' ? static_cast<ChipAccess&>(rig.microwire)
                                            : static_cast<ChipAccess&>(rig.i2c);
    const PresenceResult r = access.checkPresence();
    EXPECT_EQ(r.presence, c.found) << r.text;
    // A smaller part sets the error flag just as an empty socket does; only presence tells the two
    // apart.
    EXPECT_EQ(rig.link.ErrFlag, c.found == ChipPresence::Present ? 0 : 1);
    // Nothing was written, and the adapter is let go.
    if (chip != nullptr) {
        EXPECT_EQ(chip->memory(), std::vector<std::uint8_t>(chip->size(), 0x5A));
    }
    EXPECT_FALSE(rig.usb.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, AdapterPresence,
                         ::testing::Values(PresenceCase{"24C16", "24C16", ChipPresence::Present},
                                           PresenceCase{"24C02", "24C16", ChipPresence::Smaller},
                                           PresenceCase{"none", "24C02", ChipPresence::NoChip},
                                           PresenceCase{"93C46", "93C46", ChipPresence::Present},
                                           PresenceCase{"none", "93C46", ChipPresence::NoChip}),
                         [](const auto& param) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, so the pair is joined as in 24C02_as_24C16.
                             return std::string(param.param.chip) + "_as_" + param.param.device;
                         });

TEST(AdapterChipCheck, AWriteProtectedChipStopsTheWriteAtItsFirstUnit) {
    for (const char* part : {"24C04", "93C46"}) {
        SCOPED_TRACE(part);
        AdapterRig rig(part);
        rig.adapter.chip()->setWriteProtect(true);
        rig.state.DataBuf = randomBytes(rig.size(), 34);
        rig.commands.setCheckChip(true);
        rig.commands.blockWrite();
        EXPECT_EQ(rig.link.ErrFlag, 1);
        EXPECT_TRUE(rig.commands.writeProtected()) << rig.panel(1);
        EXPECT_EQ(rig.panel(1), ProtectedText(0));
        // With the protection off the same checks pass the write.
        rig.adapter.chip()->setWriteProtect(false);
        // The same rig is used again, so the second write also shows that the flag and the error
        // from the refused one do not carry over.
        rig.commands.blockWrite();
        EXPECT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
        EXPECT_EQ(rig.memory(), rig.state.DataBuf);
    }
}

// ---------------------------------------------------------------- opening

struct OpenCase {
    const char* what;
    // uart plugs the adapter in its UART mode, and openResult is what the bus answers to an
    // attempt to open it. Neither matters when plugged is false, since the bus then stays empty.
    bool uart;
    UsbResult openResult;
    bool plugged;
    std::string text;
};

class AdapterOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(AdapterOpen, FailuresSayWhatToDo) {
    const OpenCase& c = GetParam();
    AdapterRig rig("24C02");
    // The rig comes with its adapter already plugged in; that entry is removed so that each case
    // can plug it again in its own way, or not at all.
    rig.bus.plugged().clear();
    if (c.plugged) rig.bus.plug(rig.adapter, c.uart).openResult = c.openResult;
    rig.commands.blockRead();
    EXPECT_EQ(rig.link.ErrFlag, 1);
    EXPECT_EQ(rig.panel(1), c.text);
    EXPECT_EQ(rig.panel(2), "ch341a : 未接続");
    // Every case has to fail before anything is sent to the adapter.
    EXPECT_EQ(rig.adapter.transfers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdapterOpen,
    ::testing::Values(OpenCase{"none", false, UsbResult::Ok, false, texts::kCh341aNotFound},
                      OpenCase{"uart", true, UsbResult::Ok, true, texts::kCh341aUartMode},
                      OpenCase{"access", false, UsbResult::Access, true,
                               Ch341aPermissionText("ch341a:1:5")},
                      OpenCase{"busy", false, UsbResult::Busy, true, texts::kCh341aBusy}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(AdapterOpen, PermissionTextNamesTheRuleAndHowToInstallIt) {
    const std::string text = Ch341aPermissionText("ch341a:3:7");
    EXPECT_NE(text.find("ch341a:3:7"), std::string::npos);
    EXPECT_NE(text.find("70-zanto-ch341a.rules"), std::string::npos);
    EXPECT_NE(text.find("udevadm control --reload-rules"), std::string::npos);
}

TEST(AdapterOpen, ANamedAdapterIsTheOneOpened) {
    AdapterRig rig("24C02");
    sim::Ch341aSim second;
    second.insert(sim::makeChip("24C02"));
    // A pattern of its own shows which of the two adapters was read.
    second.chip()->memory().assign(256, 0x42);
    rig.bus.plug(second);  // ch341a:1:6
    rig.usb.setPortName("ch341a:1:6");
    rig.commands.blockRead();
    ASSERT_EQ(rig.link.ErrFlag, 0) << rig.panel(1);
    EXPECT_EQ(rig.state.DataBuf, std::vector<std::uint8_t>(256, 0x42));
    EXPECT_EQ(rig.panel(2), "ch341a:1:6 : CH341A");
    // No adapter has this bus number, and the read must fail rather than fall back to one of the
    // two that are present.
    rig.usb.setPortName("ch341a:2:6");
    rig.commands.blockRead();
    EXPECT_EQ(rig.panel(1), texts::kCh341aNotFound);
}

TEST(AdapterPortNames, ParseAndList) {
    EXPECT_TRUE(ParseCh341aPort("ch341a"));
    // The name alone, in either case, stands for the first adapter found. With a bus and an
    // address it means that one only, and a half-given or malformed pair is refused.
    EXPECT_TRUE(ParseCh341aPort("CH341A")->first());
    const auto named = ParseCh341aPort("ch341a:3:12");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->bus, 3);
    EXPECT_EQ(named->address, 12);
    for (const char* bad : {"ch341", "ch341a:", "ch341a:1", "ch341a:1:", "ch341a:x:2", "ch341a:0:2",
                            "ch341a:1:2:3", "ch341ab", "/dev/ch341a"})
        EXPECT_FALSE(ParseCh341aPort(bad)) << bad;
    // This test is looser than the parser: a bad name after "ch341a:" still counts as an adapter
    // port, although ParseCh341aPort refuses it.
    EXPECT_TRUE(IsCh341aPort("ch341a:junk"));
    EXPECT_FALSE(IsCh341aPort("ch341ab"));

    sim::Ch341aSim a, b, c;
    sim::Ch341aSimBus bus;
    bus.plug(a);
    bus.plug(b, true);
    bus.plug(c);
    // The adapter in UART mode is left out of the list but still takes up address 6, so the third
    // one is at 7.
    EXPECT_EQ(FindCh341aPorts(bus), (std::vector<std::string>{"ch341a:1:5", "ch341a:1:7"}));
}

}  // namespace
}  // namespace zanto::test
