// The window side of verify, erase, blank check, the transfer's bar, Cancel and a close during a
// transfer, on the simulated board in this process with a clock that counts line time.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CmdTestSupport.h"
#include "UiTestSupport.h"
#include "app/DeviceFile.h"
#include "buffer/DeviceState.h"
#include "sim/Board.h"
#include "sim/InProcessPort.h"
#include "sim/LinePort.h"
#include "support/BoardRig.h"
#include "ui/HexGridModel.h"
#include "ui/TermSignals.h"
#include "ui/VerifyListWindow.h"
#include "ui/frmMain.h"

namespace zanto {
namespace {

using test::Bytes;
using test::randomBytes;

// Seconds in a remaining-time text ("残り 1分20秒"), none when it has no estimate.
std::optional<double> secondsLeft(const QString& text) {
    // Each of the three parts is optional, so the expression also matches the bare prefix. "残り
    // 1分20秒" gives 0 * 3600 + 1 * 60 + 20 = 80.
    static const QRegularExpression pattern(
        QStringLiteral("残り (?:(\\d+)時間)?(?:(\\d+)分)?(?:(\\d+)秒)?"));
    const QRegularExpressionMatch m = pattern.match(text);
    // The prefix with its blank is 3 characters long. A match no longer than that found no number
    // after it, as with "残り --", and counts as no estimate.
    if (!m.hasMatch() || m.capturedLength(0) <= 3) return std::nullopt;
    return m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 +
           m.captured(3).toDouble();
}

// Puts a frmMain in front of a simulated board in the same process. start() builds both, and the
// helpers below type into the grid, collect marked cells and act in the middle of a transfer.
// Times come from the simulated clock, so tests can compare durations without depending on the
// machine's speed.
class TransferWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::cmdTestApp();
        test::clearPendingQuit();
    }

    // The board with `chip` and the window with `device` selected, the whole chip as the block.
    void start(const char* chip, const char* firmware, const char* device) {
        board = std::make_unique<sim::Board>(chip);
        board->setFirmware(firmware);
        // The window calls this factory when it wants a serial line and takes ownership of the
        // port and the clock. The fixture keeps only borrowed pointers to the latest pair, valid
        // for as long as the window holds that line.
        window = std::make_unique<frmMain>(state, settings, [this](SettingsStore&) {
            auto p = std::make_unique<sim::InProcessPort>(*board);
            auto c = std::make_unique<test::LineClock>(*board);
            port = p.get();
            clock = c.get();
            // The hook captures this local pointer and not the fixture's member, so it keeps
            // feeding the clock made together with its own port even if a later call replaces the
            // member.
            test::LineClock* lineClock = c.get();
            // Waits are given in milliseconds and the clock counts seconds, so a wait of 250 adds
            // 0.25.
            p->setWaitHook([lineClock](int ms) { lineClock->waited += ms / 1000.0; });
            return SerialLine{std::move(p), std::move(c)};
        });
        w = window.get();
        // Counts the ends instead of leaving the process, which would take the whole test program
        // with it.
        w->setExitAction([this] { ++exits; });
        w->setAppTitle("Serial EEPROM Programmer Ver test  ");
        w->LoadDeviceTable(LoadDeviceFile(ZANTO_BIN_DIR "/zanto.ini"), nullptr);
        w->show();
        // Has to follow LoadDeviceTable, because the device is picked from the rows loaded there.
        test::selectWholeChip(*w, device);
    }

    // Types two hex digits into the data-modify panel at `address`.
    void editByte(int address, const char* hex) {
        // Grid rows and columns count from 1 for the data cells. Address 0x24 = 36 gives row 36 /
        // 16 + 1 = 3 and column 36 % 16 + 1 = 5.
        w->setGridCell(address / 16 + 1, address % 16 + 1);
        w->MSFGrid1_Click();
        // The click has put the cell's present value into the field; selecting it makes the two
        // typed digits replace it instead of adding to it.
        w->Text_modify_hex()->selectAll();
        QTest::keyClicks(w->Text_modify_hex(), hex);
    }

    // Returns the addresses in ascending order, so callers can compare the result directly with a
    // sorted list.
    std::vector<int> marked() const {
        std::vector<int> out;
        for (int a = 0; a < static_cast<int>(state.DataBuf.size()); ++a)
            if (w->gridModel()->isMarked(a)) out.push_back(a);
        return out;
    }

    // Runs `action` once, from inside the next transfer, when its bar first reaches `fraction`.
    void atFraction(double fraction, std::function<void()> action) {
        // The connection outlives this call and its lambda holds copies, so the flag lives on the
        // heap and is shared. Each call adds another connection, which fires once at most.
        auto fired = std::make_shared<bool>(false);
        QProgressBar* bar = w->TransferBar();
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [=](int value) {
            // Progress comes in steps, so the action runs at the first value at or above the mark.
            // With a maximum of 1000 and a fraction of 0.3, that is the first value of 300 or
            // more.
            if (*fired || value < fraction * bar->maximum()) return;
            *fired = true;
            // The flag is set before this call because the action may process events that move the
            // bar and bring control back into this handler.
            action();
        });
    }

    // True when every page of `chip` equals the same page of `before` or of `after`.
    static bool wholePages(const Bytes& chip, const Bytes& before, const Bytes& after,
                           std::size_t page, int* newPages) {
        *newPages = 0;
        // The three images must have the same length and `page` must divide it; otherwise the last
        // slice would run past the end.
        for (std::size_t a = 0; a < chip.size(); a += page) {
            const Bytes got(chip.begin() + a, chip.begin() + a + page);
            const bool old = got == Bytes(before.begin() + a, before.begin() + a + page);
            // A page that is the same in both images passes but is not counted as new, so
            // *newPages can come out lower than the number of pages written.
            const bool now = got == Bytes(after.begin() + a, after.begin() + a + page);
            if (!old && !now) return false;
            if (now && !old) ++*newPages;
        }
        // *newPages is a full count only when the result is true; on a mixed page the loop stops
        // early.
        return true;
    }

    std::string panel(int n) const { return w->panelText(n); }

    // Members are destroyed in reverse order, so the window goes before the board, the state and
    // the settings it was built on. Keep `window` declared after them.
    test::RecordingSettings settings;
    DeviceState state;
    std::unique_ptr<sim::Board> board;
    // Borrowed from the window's serial line, like `clock` below; both are null until the factory
    // in start() has run.
    sim::InProcessPort* port = nullptr;
    test::LineClock* clock = nullptr;
    std::unique_ptr<frmMain> window;
    frmMain* w = nullptr;
    int exits = 0;
};

// --- Verify

struct Chip {
    const char* device;
    const char* firmware;
    std::size_t bytes;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in failure
// messages, so it must stay in the same namespace as Chip.
void PrintTo(const Chip& c, std::ostream* os) {
    *os << c.device << " fw " << c.firmware << ", " << c.bytes << " bytes";
}

class VerifyOnBoard : public TransferWindow, public ::testing::WithParamInterface<Chip> {};

TEST_P(VerifyOnBoard, AfterChangingOneByteOfTheBufferExactlyThatCellIsMarked) {
    const Chip& p = GetParam();
    start(p.device, p.firmware, p.device);
    const Bytes image = randomBytes(p.bytes, 11);
    board->load(image);
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    ASSERT_EQ(state.DataBuf, image);

    const int address = 0x24;
    // XOR with a value other than zero always changes the byte, so the edit is a real difference
    // whatever the image holds there.
    const std::uint8_t changed = static_cast<std::uint8_t>(image[address] ^ 0x5A);
    // mid(2) drops the two characters that byteCell puts before the hex digits. The temporary
    // behind qPrintable lives until the call has returned.
    editByte(address, qPrintable(test::byteCell(changed).mid(2)));
    ASSERT_EQ(state.DataBuf[address], changed);

    QTest::mouseClick(w->Cmd_Verify(), Qt::LeftButton);
    EXPECT_EQ(panel(1), "ベリファイエラー。1 バイトが一致しません (最初は 0x000024)。");
    ASSERT_EQ(state.VerifyMismatches.size(), 1u);
    EXPECT_EQ(state.VerifyMismatches[0].address, address);
    EXPECT_EQ(state.VerifyMismatches[0].buffer, changed);
    EXPECT_EQ(state.VerifyMismatches[0].chip, image[address]);
    EXPECT_EQ(marked(), std::vector<int>{address});
    // Drawn in a colour of its own; its neighbours stay plain.
    HexGridModel* model = w->gridModel();
    // The model counts from 0, unlike the grid cells: 0x24 = 36 is row 2, column 4.
    EXPECT_EQ(model->data(model->index(2, 4), Qt::BackgroundRole).value<QColor>(),
              HexGridModel::markColour());
    EXPECT_FALSE(model->data(model->index(2, 5), Qt::BackgroundRole).isValid());
    // Column 16 comes after the sixteen byte columns 0 to 15; it must not take the mark's colour
    // either.
    EXPECT_FALSE(model->data(model->index(2, 16), Qt::BackgroundRole).isValid());
    // The list opens with the one line.
    VerifyListWindow* list = w->verifyList();
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->mismatches().size(), 1u);
    EXPECT_EQ(list->cellText(0, 0), "0x000024");
    EXPECT_FALSE(w->isBusy());
    EXPECT_TRUE(w->Cmd_Verify()->isEnabled());
    EXPECT_EQ(state.DataBuf[address], changed) << "a verify never changes the buffer";

    // Another edit: the result no longer holds.
    editByte(0x30, "00");
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(state.VerifyMismatches.empty());
    EXPECT_EQ(list->summary()->text(), "ベリファイの結果はありません。");

    // Both changed bytes are found by the next verify, and the next read clears them.
    QTest::mouseClick(w->Cmd_Verify(), Qt::LeftButton);
    // If the chip already holds 0 at 0x30, typing "00" there made no difference and only the first
    // address is expected. The order is ascending, as marked() returns it.
    const std::vector<int> both =
        image[0x30] == 0 ? std::vector<int>{address} : std::vector<int>{address, 0x30};
    EXPECT_EQ(marked(), both);
    {
        // The edited buffer is thrown away by the read.
        test::ModalDriver driver;
        // The read must ask before it drops the edits. The answer is queued in advance because the
        // click does not return while the question is open, and pending() being 0 afterwards
        // proves that it was asked.
        driver.thenAnswer(QMessageBox::Discard);
        QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
        EXPECT_EQ(driver.pending(), 0u);
    }
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(state.VerifyMismatches.empty());
}

INSTANTIATE_TEST_SUITE_P(BothFamiliesBothFirmwares, VerifyOnBoard,
                         ::testing::Values(Chip{"24C02", "4.00", 256}, Chip{"24C02", "5.00", 256},
                                           Chip{"93C46", "4.00", 128}, Chip{"93C46", "5.00", 128}),
                         [](const auto& tp) {
                             // Test names may hold only letters, digits and underscores, so "5.00"
                             // is cut to its first digit, giving names such as "24C02_fw5".
                             return std::string(tp.param.device) + "_fw" +
                                    std::string(tp.param.firmware).substr(0, 1);
                         });

TEST_F(TransferWindow, VerifyOfAnEqualChipMarksNothingAndLeavesTheListClosed) {
    start("24C02", "5.00", "24C02");
    board->load(randomBytes(256, 5));
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    QTest::mouseClick(w->Cmd_Verify(), Qt::LeftButton);
    EXPECT_EQ(panel(1), "ベリファイ完了。一致しました。");
    EXPECT_TRUE(marked().empty());
    EXPECT_FALSE(w->verifyList()->isVisible());
    EXPECT_EQ(w->verifyList()->summary()->text(), "一致しないバイトはありません。");
}

TEST_F(TransferWindow, VerifyOverASilentBoardShowsNoMismatches) {
    start("24C02", "5.00", "24C02");
    board->faults().silent = true;
    QTest::mouseClick(w->Cmd_Verify(), Qt::LeftButton);
    EXPECT_EQ(panel(1).find("ベリファイ完了"), std::string::npos) << panel(1);
    EXPECT_EQ(panel(1).find("ベリファイエラー"), std::string::npos) << panel(1);
    EXPECT_TRUE(marked().empty());
    EXPECT_FALSE(w->verifyList()->isVisible());
    // This differs from the text after a verify that found everything equal: a verify that got no
    // data must not read as one without mismatches.
    EXPECT_EQ(w->verifyList()->summary()->text(), "ベリファイの結果はありません。");
    EXPECT_FALSE(w->isBusy());
}

TEST_F(TransferWindow, ChoosingAListLineMovesTheGridThere) {
    start("24C02", "5.00", "24C02");
    board->load(Bytes(256, 0x00));
    QTest::mouseClick(w->Cmd_Verify(), Qt::LeftButton);  // the buffer is all 0xFF
    ASSERT_EQ(w->verifyList()->mismatches().size(), 256u);
    // Emits the list's signal directly in place of a user's choice. 0xA7 = 167 lies in row 167 /
    // 16 + 1 = 11 and column 167 % 16 + 1 = 8.
    emit w->verifyList()->addressActivated(0xA7);
    EXPECT_EQ(w->gridRow(), 0xA7 / 16 + 1);
    EXPECT_EQ(w->gridCol(), 0xA7 % 16 + 1);
    EXPECT_EQ(panel(3), "アドレス:167");
}

TEST_F(TransferWindow, BufferClearAndDeviceChangeDropTheMarks) {
    start("24C02", "5.00", "24C02");
    board->load(Bytes(256, 0x00));
    QTest::mouseClick(w->Cmd_Verify(), Qt::LeftButton);
    ASSERT_EQ(marked().size(), 256u);
    w->mnuBufferClear_Click();
    EXPECT_TRUE(marked().empty());
    QTest::mouseClick(w->Cmd_Verify(), Qt::LeftButton);
    ASSERT_EQ(marked().size(), 256u);
    // Selecting the device that is already current counts as a change too and drops the result.
    w->selectDevice(w->Combo_device()->currentIndex());
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(state.VerifyMismatches.empty());
}

// --- Erase and blank check

TEST_F(TransferWindow, EraseThenBlankCheckFromTheMenu) {
    start("24C02", "5.00", "24C02");
    board->load(randomBytes(256, 9));
    const Bytes buffer = state.DataBuf;
    QAction* erase = w->findChild<QAction*>("mnuChipErase");
    QAction* blank = w->findChild<QAction*>("mnuChipBlankCheck");
    ASSERT_NE(erase, nullptr);
    ASSERT_NE(blank, nullptr);

    blank->trigger();
    // rfind with position 0 can only match at the start, so this is a test for a prefix; the same
    // form is used throughout the file.
    EXPECT_EQ(panel(1).rfind("ブランクではありません", 0), 0u) << panel(1);
    {
        // Asked first: the device, the range and the question; answered yes.
        test::BoxAnswerer answers(QMessageBox::Yes);
        // Returns only after the question has been answered and the erase is over, so the board
        // can be checked straight afterwards.
        erase->trigger();
        ASSERT_EQ(answers.seen().size(), 1u);
        const QString question = answers.seen()[0].text;
        EXPECT_TRUE(question.contains(QStringLiteral("24C02"))) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("0x0000 - 0x00FF (256")))
            << question.toStdString();
        EXPECT_TRUE(
            question.contains(QStringLiteral("チップの内容を消去します。よろしいですか？")));
        EXPECT_EQ(answers.seen()[0].icon, QMessageBox::Question);
    }
    EXPECT_EQ(board->image(), Bytes(256, 0xFF));
    EXPECT_EQ(state.DataBuf, buffer) << "the buffer stays as it was";
    EXPECT_NE(panel(1).find("すべて 0xFF です。グリッドはバッファを表示したままです。"),
              std::string::npos)
        << panel(1);
    blank->trigger();
    EXPECT_EQ(panel(1), "ブランクチェック完了。すべて 0xFF です。");
    EXPECT_FALSE(w->isBusy());
}

TEST_F(TransferWindow, EraseAnsweredNoLeavesTheChip) {
    start("24C02", "5.00", "24C02");
    const Bytes chip = randomBytes(256, 10);
    board->load(chip);
    // The board's count of received bytes. Comparing it later shows that the question comes before
    // any traffic, even a connection check.
    const auto commandsBefore = board->stats().bytesIn;
    test::BoxAnswerer answers(QMessageBox::No);
    w->findChild<QAction*>("mnuChipErase")->trigger();
    EXPECT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(board->image(), chip);
    EXPECT_EQ(board->stats().bytesIn, commandsBefore) << "nothing went to the board";
    EXPECT_FALSE(w->isBusy());
}

// A write-protected chip: the write stops at the first page and a box says why.
TEST_F(TransferWindow, WriteProtectedChipGetsABox) {
    start("24C02", "5.00", "24C02");
    board->setWriteProtect(true);
    state.DataBuf = randomBytes(256, 12);
    test::BoxAnswerer answers(QMessageBox::Ok);
    w->Cmd_WRITE_all()->click();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(answers.seen()[0].text.startsWith(
        QStringLiteral("チップが書き込み禁止です (WP ピン、または保護された領域)。")))
        << answers.seen()[0].text.toStdString();
    // Nothing was loaded into this board, so it still holds its initial 0xFF; one page written
    // despite the protection would show here.
    EXPECT_EQ(board->image(), Bytes(256, 0xFF));
}

// チップ > チップを調べる: the part in the socket, in panel 1 and a box.
TEST_F(TransferWindow, ProbeNamesThePart) {
    // The socket holds a different part from the selected device, so the answer must come from the
    // chip and not from the selection.
    start("93C66", "5.00", "24C02");
    board->load(randomBytes(512, 13));
    test::BoxAnswerer answers(QMessageBox::Ok);
    QAction* probe = w->findChild<QAction*>("mnuChipProbe");
    ASSERT_NE(probe, nullptr);
    probe->trigger();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text.toStdString(), "ソケットのチップは 93C66 です。");
    EXPECT_EQ(panel(1), "ソケットのチップは 93C66 です。");
    EXPECT_FALSE(w->isBusy());
}

// --- Locking and the setting

TEST_F(TransferWindow, VerifyLockedAndCancelOpenOnlyWhileBusy) {
    start("24C02", "5.00", "24C02");
    QAction* verify = w->findChild<QAction*>("actVerify");
    QAction* cancel = w->findChild<QAction*>("actCancel");
    ASSERT_NE(verify, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(w->Cmd_Verify()->isEnabled());
    EXPECT_TRUE(verify->isEnabled());
    EXPECT_FALSE(w->Cmd_Cancel()->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(w->ChkVerifyAfterWrite()->isEnabled());

    // Only the busy state is switched on and no transfer runs, so the locking can be examined at
    // rest.
    w->setBusy(true);
    EXPECT_FALSE(w->Cmd_Verify()->isEnabled());
    EXPECT_FALSE(verify->isEnabled());
    EXPECT_FALSE(w->findChild<QAction*>("mnuChipErase")->isEnabled());
    EXPECT_FALSE(w->findChild<QAction*>("mnuChipBlankCheck")->isEnabled());
    EXPECT_FALSE(w->ChkVerifyAfterWrite()->isEnabled());
    EXPECT_TRUE(w->Cmd_Cancel()->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(w->cancelRequested());
    // Esc is the button's key.
    w->activateWindow();
    // A key shortcut works only in the active window, so the key press has to wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->cancelRequested());
    EXPECT_FALSE(w->Cmd_Cancel()->isEnabled()) << "taken";

    w->setBusy(false);
    EXPECT_FALSE(w->Cmd_Cancel()->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(w->Cmd_Verify()->isEnabled());
    // The next transfer starts without the old request.
    w->setBusy(true);
    // The request made with Esc above belongs to the previous busy period; entering a new one must
    // clear it.
    EXPECT_FALSE(w->cancelRequested());
    w->setBusy(false);
}

TEST_F(TransferWindow, VerifyAfterWriteIsOnByDefaultAndSaved) {
    start("24C02", "5.00", "24C02");
    EXPECT_TRUE(w->ChkVerifyAfterWrite()->isChecked());
    EXPECT_EQ(w->ChkVerifyAfterWrite()->text(), "書き込み後にベリファイ");
    w->ChkVerifyAfterWrite()->click();
    EXPECT_EQ(settings.get("VerifyAfterWrite"), "0");
    w->ChkVerifyAfterWrite()->click();
    EXPECT_EQ(settings.get("VerifyAfterWrite"), "1");

    settings.set("VerifyAfterWrite", "0");
    // A second window on the same settings shows what the next program start would read.
    frmMain second(state, settings);
    EXPECT_FALSE(second.ChkVerifyAfterWrite()->isChecked());
    settings.set("VerifyAfterWrite", "yes");  // not a number: the default
    frmMain third(state, settings);
    EXPECT_TRUE(third.ChkVerifyAfterWrite()->isChecked());
}

TEST_F(TransferWindow, AByteThatWillNotTakeIsMarkedAfterTheWriteOnlyWithVerifyAfterWrite) {
    start("24C02", "5.00", "24C02");
    // The buffer gets 0x00 here while the cell keeps returning 0xAA. The other bytes are 0xFF in
    // both the buffer and the chip, so exactly one mismatch is possible.
    editByte(0x10, "00");
    // The chip's cell 0x10 is stuck: whatever is written, it reads 0xAA.
    board->setCommandObserver([this](const sim::CommandEvent&) { board->poke(0x10, 0xAA); });
    w->ChkVerifyAfterWrite()->setChecked(false);
    QTest::mouseClick(w->Cmd_WRITE_all(), Qt::LeftButton);
    // Without the verify the write reports its normal end although the cell is wrong, because
    // nothing reads the chip back.
    EXPECT_EQ(panel(1).rfind("書き込み終了。 (", 0), 0u) << panel(1);
    EXPECT_TRUE(marked().empty());
    EXPECT_FALSE(w->verifyList()->isVisible());

    w->ChkVerifyAfterWrite()->setChecked(true);
    QTest::mouseClick(w->Cmd_WRITE_all(), Qt::LeftButton);
    // Searched for and not compared whole, since the panel starts with the write's own result.
    EXPECT_NE(panel(1).find("ベリファイエラー。1 バイトが一致しません (最初は 0x000010)。"),
              std::string::npos)
        << panel(1);
    EXPECT_EQ(marked(), std::vector<int>{0x10});
    EXPECT_TRUE(w->verifyList()->isVisible());
    ASSERT_EQ(w->verifyList()->mismatches().size(), 1u);
    EXPECT_EQ(w->verifyList()->mismatches()[0].chip, 0xAA);
}

// --- The bar

TEST_F(TransferWindow, BarShowsElapsedAndRemainingFromTheMeasuredRate) {
    start("24C02", "5.00", "24C02");
    QProgressBar* bar = w->TransferBar();
    EXPECT_FALSE(bar->isVisible());
    w->setBusy(true);
    EXPECT_FALSE(bar->isVisible()) << "only once a block transfer reports";
    // Time before the first report counts as elapsed but must not lower the measured rate.
    clock->waited += 2.0;  // port open, connection check
    w->progress(0, 1000);
    EXPECT_TRUE(bar->isVisible());
    QTest::qWait(1);  // laid out
    // Right of panel 3 and left of panel 4.
    auto left = [&](const char* name) {
        // Maps each widget's left edge into window coordinates, so positions can be compared even
        // between widgets with different parents.
        return w->findChild<QLabel*>(QLatin1String(name))->mapTo(w, QPoint()).x();
    };
    const int barLeft = bar->mapTo(w, QPoint()).x();
    EXPECT_GT(barLeft, left("Panel3"));
    EXPECT_LT(barLeft, left("Panel4"));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->format(), "経過 2秒  残り --");
    clock->waited += 10.0;
    w->progress(100, 1000);  // ten bytes a second
    EXPECT_EQ(bar->value(), bar->maximum() / 10);
    // 100 bytes in the 10 s since the first report is 10 bytes a second, so the remaining 900 need
    // 90 s. Elapsed time includes the 2 s of set-up: 2 + 10 = 12.
    EXPECT_EQ(bar->format(), "経過 12秒  残り 1分30秒");
    clock->waited += 10.0;
    w->progress(200, 1000);
    // 200 bytes in 20 s keeps the rate at 10 a second: 800 / 10 = 80 s, shown as 1分20秒.
    EXPECT_EQ(bar->format(), "経過 22秒  残り 1分20秒");
    // Between reports the times go on by themselves.
    clock->waited += 5.0;
    // The real wait only gives the window's refresh a chance to run; the times come from the
    // simulated clock, which moved by 5 s. Elapsed goes from 22 to 27 and remaining from 80 to 75.
    QTest::qWait(400);
    EXPECT_EQ(bar->format(), "経過 27秒  残り 1分15秒");
    w->setBusy(false);
    EXPECT_FALSE(bar->isVisible());
    w->progress(300, 1000);
    EXPECT_FALSE(bar->isVisible()) << "no bar outside a transfer";
}

struct Paced {
    const char* device;
    const char* firmware;
    bool write;
    bool verify = false;  // a Block Write with its verify: one time left for both
};

void PrintTo(const Paced& p, std::ostream* os) {
    *os << p.device << " fw " << p.firmware << ", "
        << (p.write ? (p.verify ? "write+verify" : "write") : "read");
}

class PacedTransfer : public TransferWindow, public ::testing::WithParamInterface<Paced> {};

TEST_P(PacedTransfer, TimeLeftWithinAFifthAfterATenth) {
    const Paced& p = GetParam();
    start(p.device, p.firmware, p.device);
    board->load(randomBytes(state.DataBuf.size(), 2));
    // The buffer and the chip are given different data, so a write has real work to do.
    if (p.write) state.DataBuf = randomBytes(state.DataBuf.size(), 3);
    w->ChkVerifyAfterWrite()->setChecked(p.verify);
    QProgressBar* bar = w->TransferBar();
    // Both times start at -1, so a mark the bar never reached is reported by the assertions below
    // and not taken for a moment in time.
    double at = -1;
    std::optional<double> left;
    QString phaseAtEnd;
    // Runs inside the bar's valueChanged signal, so the window has to set the bar's text before
    // its value; otherwise this would read the time left from the previous report.
    atFraction(0.1, [&] {
        at = clock->now();
        left = secondsLeft(bar->format());
    });
    double end = -1;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        // Keeps the first arrival at the maximum. When a write includes its verify, the bar may
        // get there only at the end of the verify, which phaseAtEnd confirms.
        if (value != bar->maximum() || end > 0) return;
        end = clock->now();
        phaseAtEnd = QString::fromStdString(panel(1));
    });
    QTest::mouseClick(p.write ? w->Cmd_WRITE_all() : w->Cmd_READ_all(), Qt::LeftButton);
    ASSERT_GT(at, 0) << "the bar never reached a tenth";
    ASSERT_GT(end, at) << "the bar never reached the end";
    ASSERT_TRUE(left.has_value()) << "no time left shown at a tenth";
    const double truth = end - at;
    // The estimate may be off by a fifth of the true time, but only by a tenth when the write and
    // its verify are reckoned together. A true 50 s allows 10 s or 5 s.
    EXPECT_NEAR(*left, truth, (p.verify ? 0.1 : 0.2) * truth) << "line seconds left " << truth;
    if (p.verify) {
        // The verify shows as such while it runs, the write's result only with its own.
        EXPECT_EQ(phaseAtEnd.toStdString(), "ベリファイ中.....");
        EXPECT_EQ(panel(1).rfind("書き込み終了。 (", 0), 0u) << panel(1);
        EXPECT_NE(panel(1).find("ベリファイ完了。一致しました。"), std::string::npos) << panel(1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadsAndWrites, PacedTransfer,
    ::testing::Values(Paced{"24C64", "5.00", false}, Paced{"24C64", "4.00", false},
                      Paced{"24C64", "5.00", true}, Paced{"93C66", "5.00", true},
                      Paced{"24C64", "5.00", true, true}, Paced{"24C64", "4.00", true, true},
                      Paced{"93C66", "5.00", true, true}, Paced{"93C66", "4.00", true, true}),
    [](const auto& tp) {
        // The suffixes keep the names distinct, since GoogleTest refuses duplicates: for example
        // "24C64_fw5_write_verify".
        return std::string(tp.param.device) + "_fw" + std::string(tp.param.firmware).substr(0, 1) +
               (tp.param.write ? "_write" : "_read") + (tp.param.verify ? "_verify" : "");
    });

// --- Cancel, close and SIGTERM during a write

class WriteOf24C64 : public TransferWindow {
protected:
    void SetUp() override {
        // The base set-up has to come first because it provides the application that the widgets
        // built by start() need.
        TransferWindow::SetUp();
        start("24C64", "5.00", "24C64");
        before = randomBytes(8192, 21);
        after = randomBytes(8192, 22);
        board->load(before);
        state.DataBuf = after;
        // With the verify off, the bar covers the write alone, so a fraction of the bar is the
        // same fraction of the pages.
        w->ChkVerifyAfterWrite()->setChecked(false);
    }
    void write() { QTest::mouseClick(w->Cmd_WRITE_all(), Qt::LeftButton); }
    // For a write that was stopped on the way: 8192 bytes make 256 pages of 32, of which at least
    // 1 and at most 255 may be new, and none may be a mixture. The line must also have been closed
    // again.
    void expectStoppedWithWholePages() {
        int newPages = 0;
        EXPECT_TRUE(wholePages(board->image(), before, after, 32, &newPages));
        EXPECT_GT(newPages, 0);
        EXPECT_LT(newPages, 8192 / 32) << "the write ran to its end";
        EXPECT_FALSE(w->isBusy());
        EXPECT_FALSE(port->isOpen());
    }
    Bytes before, after;
};

TEST_F(WriteOf24C64, CancelStopsItBetweenPagesWithinAPagesTime) {
    const double started = clock->now();
    double cancelledAt = -1;
    atFraction(0.3, [&] {
        EXPECT_TRUE(w->Cmd_Cancel()->isEnabled());
        QTest::mouseClick(w->Cmd_Cancel(), Qt::LeftButton);
        // Read within the bar's signal, right after the click, so that everything the write still
        // does before it stops counts as stopping time.
        cancelledAt = clock->now();
    });
    write();
    const double ended = clock->now();
    expectStoppedWithWholePages();
    ASSERT_GT(cancelledAt, started);
    // The line time of one page, from the pages the write got through before the click.
    const double pageTime = (cancelledAt - started) / (0.3 * 8192 / 32);
    EXPECT_LE(ended - cancelledAt, pageTime)
        << "page " << pageTime << " s, stopped and the bus ended after " << ended - cancelledAt
        << " s";
    EXPECT_NE(panel(1).find("中止"), std::string::npos) << panel(1);
    EXPECT_FALSE(w->TransferBar()->isVisible());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(state.DataBuf, after) << "a cancelled write keeps the buffer";
}

// --- Texts that must not outlive what they describe

TEST_F(WriteOf24C64, ACancelSaysItIsStoppingThenPanel3GoesBackToTheAddress) {
    // Row 3, column 5 is address (3 - 1) * 16 + (5 - 1) = 36, the number panel 3 must show again
    // at the end.
    w->setGridCell(3, 5);
    w->MSFGrid1_Click();
    std::string whileStopping;
    std::string percentAtCancel;
    atFraction(0.3, [&] {
        percentAtCancel = panel(3);
        w->Cmd_Cancel()->click();
        // Taken before control returns to the write loop, because the final text replaces this one
        // as soon as the write has stopped.
        whileStopping = panel(1);
    });
    write();
    EXPECT_EQ(percentAtCancel.back(), '%') << percentAtCancel;
    EXPECT_EQ(whileStopping, "中止中.....");
    EXPECT_EQ(panel(1).rfind("中止しました。", 0), 0u) << panel(1);
    EXPECT_EQ(panel(3), "アドレス:36");
}

TEST_F(TransferWindow, AVerifyLeavesTheAddressInPanel3) {
    start("24C02", "5.00", "24C02");
    board->load(state.DataBuf);
    w->setGridCell(2, 1);
    w->MSFGrid1_Click();
    QTest::mouseClick(w->Cmd_Verify(), Qt::LeftButton);
    EXPECT_EQ(panel(1), "ベリファイ完了。一致しました。");
    EXPECT_EQ(panel(3), "アドレス:16");
}

// A 24C32 in the socket of a 24C64 reads as the same 4 KiB twice: the note says so whole, in a
// box beside the window, while panel 1 keeps it too.
TEST_F(TransferWindow, TheSizeCheckNoteIsShownWhole) {
    start("24C32", "5.00", "24C64");
    board->load(randomBytes(4096, 5));
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    QMessageBox* box = nullptr;
    // The box is found by its object name among the window's children. The read has already
    // returned and the box is still open, so it must not block the window.
    for (QMessageBox* b : w->findChildren<QMessageBox*>())
        if (b->objectName() == QLatin1String("SizeCheckNote")) box = b;
    ASSERT_NE(box, nullptr) << panel(1);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text().toStdString(), panel(1));
    EXPECT_NE(panel(1).find("24C32"), std::string::npos) << panel(1);
    EXPECT_FALSE(w->isBusy());
    box->accept();
    // A read that shows nothing of the kind opens no box.
    start("24C64", "5.00", "24C64");
    board->load(randomBytes(8192, 7));
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    for (QMessageBox* b : w->findChildren<QMessageBox*>())
        EXPECT_NE(b->objectName(), QLatin1String("SizeCheckNote"));
}

TEST_F(TransferWindow, Panel2FollowsAChangeOfTheComPort) {
    start("24C02", "5.00", "24C02");
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    EXPECT_EQ(panel(2).rfind("COM1 : MOXTEL", 0), 0u) << panel(2);
    auto choose = [&](int line) {
        test::ModalDriver driver;
        driver.then([line](QDialog* d) {
            auto* list = d->findChild<QComboBox*>(QStringLiteral("Cmb_com"));
            ASSERT_NE(list, nullptr);
            // As a user's choice: the line, then the list's activation.
            list->setCurrentIndex(line);
            // QComboBox does not emit activated when the index is set from code, so the signal is
            // sent by hand.
            emit list->activated(line);
            // The dialog is left by rejecting it, and the port is still expected to change: the
            // choice takes effect when it is made, not on an OK.
            d->reject();
        });
        w->mnuToolsOptions_Click();
        EXPECT_EQ(driver.unexpected(), 0);
    };
    // The same port again: the check still holds.
    choose(0);
    EXPECT_EQ(panel(2).rfind("COM1 : MOXTEL", 0), 0u) << panel(2);
    choose(3);
    EXPECT_EQ(panel(2), "COM4");
}

TEST_F(WriteOf24C64, ACancelledReadKeepsTheBufferAndTheGrid) {
    atFraction(0.5, [&] { w->Cmd_Cancel()->click(); });
    // The set-up assigned the buffer directly, so the grid has to be filled from it before its
    // cells can be compared.
    w->GridFill();
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    EXPECT_EQ(state.DataBuf, after) << "the previous buffer stays";
    EXPECT_EQ(w->gridCellText(1, 1), test::byteCell(after[0]));
    // The last byte: 8191 / 16 + 1 = 512 and 8191 % 16 + 1 = 16.
    EXPECT_EQ(w->gridCellText(512, 16), test::byteCell(after[8191]));
    EXPECT_NE(panel(1).find("中止"), std::string::npos) << panel(1);
    EXPECT_EQ(board->image(), before);
    EXPECT_FALSE(w->isBusy());
}

TEST_F(WriteOf24C64, CloseAnsweredYesStopsItAndEndsWithThePositionSaved) {
    test::BoxAnswerer answers(QMessageBox::Yes);
    int unloaded = 0;
    QObject::connect(w, &frmMain::unloaded, [&] { ++unloaded; });
    w->move(QPoint(w->twipsToPixelsX(1500), w->twipsToPixelsY(3000)));
    atFraction(0.2, [&] { w->close(); });
    // The question is answered from a timer while the write goes on.
    write();
    // Lets the events still queued after the write run, among them the end of the program.
    QTest::qWait(30);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "転送中です。中止して終了しますか？");
    EXPECT_EQ(answers.seen()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    expectStoppedWithWholePages();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(unloaded, 1);
    EXPECT_EQ(settings.get("MainLeft"), "1500");
    EXPECT_EQ(settings.get("MainTop"), "3000");
}

TEST_F(WriteOf24C64, CloseAnsweredNoGoesOn) {
    test::BoxAnswerer answers(QMessageBox::No);
    atFraction(0.2, [&] { w->close(); });
    write();
    QTest::qWait(30);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(board->image(), after) << "the write ran to its end";
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(w->isVisible());
    // Refusing the question must leave no stop request behind, or the write would have ended
    // early.
    EXPECT_FALSE(w->cancelRequested());
}

TEST_F(WriteOf24C64, SigtermStopsItWithoutAskingAndEnds) {
    // Must be in place before the signal is raised, since the default action of SIGTERM would end
    // the test process. The received signal is then tied to the window's endProgram().
    TermSignals term({SIGTERM});
    ASSERT_TRUE(term.installed());
    QObject::connect(&term, &TermSignals::received, w, [this] { w->endProgram(); });
    test::BoxAnswerer answers(QMessageBox::No);
    w->setModified(true);  // not even the unsaved buffer is asked about
    // Raised in the middle of the write; the window can react only when the write processes
    // events, so the stop comes at a page boundary.
    atFraction(0.2, [&] { std::raise(SIGTERM); });
    write();
    QTest::qWait(30);
    EXPECT_TRUE(answers.seen().empty());
    expectStoppedWithWholePages();
    EXPECT_EQ(exits, 1);
}

TEST_F(TransferWindow, SigtermWhenIdleEndsAtOnce) {
    start("24C02", "5.00", "24C02");
    TermSignals term({SIGTERM});
    QObject::connect(&term, &TermSignals::received, w, [this] { w->endProgram(); });
    std::raise(SIGTERM);
    (void)QTest::qWaitFor([&] { return exits > 0; }, 10000);
    EXPECT_EQ(exits, 1);
}

TEST_F(TransferWindow, AQuestionAnsweredAfterTheTransferEndedStillEnds) {
    start("24C02", "5.00", "24C02");
    test::BoxAnswerer answers(QMessageBox::Yes);
    w->setBusy(true);
    // close() returns with the question still open, so the busy state can end before there is an
    // answer.
    w->close();  // the question opens; the transfer ends before it is answered
    w->setBusy(false);
    // The answerer looks for boxes from a timer, which a busy machine may run late.
    (void)QTest::qWaitFor([&] { return !answers.seen().empty() && exits > 0; }, 10000);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(exits, 1);
}

TEST_F(TransferWindow, AStopForTheEndIsNotCarriedIntoTheNextTransfer) {
    start("24C02", "5.00", "24C02");
    // The close after the stop is taken once; the window then lives on (no exit action here
    // ends the process), and a later transfer ends without closing anything.
    w->setExitAction({});
    w->setBusy(true);
    w->endProgram();
    w->setBusy(false);
    // Gives a close that is still queued time to run; the same wait further down would reveal one
    // left over from this stop.
    QTest::qWait(20);
    EXPECT_FALSE(w->isVisible());
    w->show();
    w->setBusy(true);
    EXPECT_FALSE(w->cancelRequested());
    w->setBusy(false);
    QTest::qWait(20);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(TransferWindow, ATransferThatNeverStopsStillEndsTheProgram) {
    start("24C02", "5.00", "24C02");
    w->setExitGraceMs(50);
    w->setBusy(true);  // a transfer that will not come to its stop
    w->endProgram();
    // The end is not immediate: the transfer first gets its grace time to stop, and only when that
    // has run out does the exit action run.
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(w->cancelRequested());
    (void)QTest::qWaitFor([&] { return exits > 0; }, 10000);
    EXPECT_EQ(exits, 1);
}

// --- The link mode from the settings

// The line's own clock, handed to the window beside the port that owns it.
class ClockOf final : public Clock {
public:
    // Holds only a reference. The clock belongs to the LinePort, so this object must not be used
    // after that port is gone.
    explicit ClockOf(Clock& inner) : m_inner(inner) {}
    double now() override { return m_inner.now(); }
    void sleepMs(int ms) override { m_inner.sleepMs(ms); }

private:
    Clock& m_inner;
};

// The outcome of one simulated read: whether the window reported its normal end, the line time it
// took and the bytes it left in the buffer.
struct LinkRun {
    bool ok;
    double seconds;
    Bytes buffer;
};

// A Block Read of a 24C02 (bus-command firmware) over a line with an adapter's latency and a
// board receive buffer of `rxBuffer` bytes, with the link settings given.
LinkRun readOverLine(const char* fast, const char* windowBytes, std::size_t rxBuffer,
                     const Bytes& image) {
    test::RecordingSettings settings;
    // A null argument leaves the key unset, so the window falls back to its default instead of
    // reading an empty value.
    if (fast) settings.set("FastLink", fast);
    if (windowBytes) settings.set("FastLinkWindow", windowBytes);
    DeviceState state;
    sim::Board board("24C02");
    board.setFirmware("5.00");
    board.load(image);
    sim::LineOptions options;
    options.latencySec = 0.004;
    options.rxBuffer = rxBuffer;
    sim::LinePort* port = nullptr;
    frmMain w(state, settings, [&](SettingsStore&) {
        auto p = std::make_unique<sim::LinePort>(board, options);
        port = p.get();
        // The clock has to be taken from the port before the port is moved into the result below.
        auto c = std::make_unique<ClockOf>(p->clock());
        return SerialLine{std::move(p), std::move(c)};
    });
    w.LoadDeviceTable(LoadDeviceFile(ZANTO_BIN_DIR "/zanto.ini"), nullptr);
    const auto& rows = w.deviceTable().DevTable;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Name == "24C02") w.selectDevice(static_cast<int>(i));
    w.CmbSize()->setCurrentIndex(w.CmbSize()->count() - 1);
    // Setting the index from code does not count as a click, so the handler is called to make the
    // new block size take effect.
    w.CmbSize_Click();
    const double start = port->now();
    w.Cmd_READ_all_Click();
    // The values in the braces are evaluated from left to right after the read has returned, so
    // the second one is the line time of the read alone.
    return {w.panelText(1).rfind("読み出し終了", 0) == 0, port->now() - start, state.DataBuf};
}

TEST_F(TransferWindow, FastLinkSettingsChooseTheLinkMode) {
    struct Case {
        const char* fast;
        const char* window;
        bool on;
        int bytes;
    };
    // A window of 2 is raised to 4, while 100000 and "x" give the default of 32 rather than a
    // limit. The size is read even when the link is off, as the pair "0" and "64" shows, and "yes"
    // is not a number and leaves the link off.
    const Case cases[] = {
        {nullptr, nullptr, false, 32}, {"0", "64", false, 64},      {"1", nullptr, true, 32},
        {"1", "8", true, 8},           {"1", "2", true, 4},         {"1", "100000", true, 32},
        {"1", "x", true, 32},          {"yes", nullptr, false, 32},
    };
    for (const Case& c : cases) {
        test::RecordingSettings s;
        if (c.fast) s.set("FastLink", c.fast);
        if (c.window) s.set("FastLinkWindow", c.window);
        DeviceState d;
        frmMain other(d, s, [](SettingsStore& st) { return RealSerialLine(st); });
        EXPECT_EQ(other.fastLink(), c.on) << (c.fast ? c.fast : "-");
        EXPECT_EQ(other.fastLinkWindow(), c.bytes) << (c.window ? c.window : "-");
    }
}

TEST_F(TransferWindow, FastLinkMenuEntrySwitchesTheLinkAtOnceIsSavedAndLockedWhileBusy) {
    // Stored before start(), because the window reads its settings when it is built.
    settings.set("FastLinkWindow", "8");
    start("24C02", "5.00", "24C02");
    QAction* entry = w->mnuFastLink();
    ASSERT_NE(entry, nullptr);
    auto* options = w->findChild<QMenu*>("mnuTools");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->actions().contains(entry));
    EXPECT_EQ(entry->text(), "高速通信(&F)");
    EXPECT_TRUE(entry->isCheckable());
    EXPECT_FALSE(entry->isChecked());
    EXPECT_FALSE(w->fastLink());

    entry->trigger();
    EXPECT_TRUE(entry->isChecked());
    EXPECT_TRUE(w->fastLink());
    EXPECT_EQ(w->fastLinkWindow(), 8) << "the window size setting stays";
    EXPECT_EQ(settings.get("FastLink"), "1");

    // A Block Read on the fast link; during it the entry is locked and a late click is refused.
    const Bytes image = randomBytes(256, 7);
    board->load(image);
    bool enabledDuringTransfer = true;
    atFraction(0.5, [&] {
        enabledDuringTransfer = entry->isEnabled();
        entry->setChecked(false);
        // setChecked() does not trigger the action, so the handler is called by hand, like a click
        // that was queued before the entry was locked. It must refuse the change and put the check
        // mark back.
        w->mnuFastLink_Click();
    });
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    EXPECT_EQ(panel(1).rfind("読み出し終了。 (", 0), 0u) << panel(1);
    EXPECT_EQ(state.DataBuf, image);
    EXPECT_FALSE(enabledDuringTransfer);
    EXPECT_TRUE(entry->isChecked());
    EXPECT_TRUE(w->fastLink());
    EXPECT_EQ(settings.get("FastLink"), "1");
    EXPECT_TRUE(entry->isEnabled());

    entry->trigger();
    EXPECT_FALSE(w->fastLink());
    EXPECT_EQ(settings.get("FastLink"), "0");

    settings.set("FastLink", "1");
    frmMain second(state, settings);
    EXPECT_TRUE(second.mnuFastLink()->isChecked());
}

TEST_F(TransferWindow, FastLinkReadsTheSameFasterAndItsWindowFitsASmallBoardBuffer) {
    const Bytes image = randomBytes(256, 31);
    // A receive buffer of 1 << 20 bytes, about a million, is far more than is ever sent ahead
    // here, so only the latency separates the two modes.
    const LinkRun strict = readOverLine(nullptr, nullptr, 1 << 20, image);
    const LinkRun fast = readOverLine("1", nullptr, 1 << 20, image);
    ASSERT_TRUE(strict.ok);
    ASSERT_TRUE(fast.ok);
    EXPECT_EQ(strict.buffer, image);
    EXPECT_EQ(fast.buffer, image);
    // Strict mode pays the adapter's latency once per reply; the fast link sends ahead.
    EXPECT_LT(fast.seconds, 0.7 * strict.seconds)
        << "strict " << strict.seconds << " s, fast " << fast.seconds << " s";
    const LinkRun off = readOverLine("0", nullptr, 1 << 20, image);
    // The time is simulated, so two runs in the same mode agree to within rounding.
    EXPECT_NEAR(off.seconds, strict.seconds, 1e-9) << "off is the default, strict";

    // A board that takes only 8 bytes ahead: a window of 8 fits it.
    const LinkRun small = readOverLine("1", "8", 8, image);
    // The window and the receive buffer are both 8 bytes, so what is sent ahead just fits; a
    // larger window could overrun the board.
    EXPECT_TRUE(small.ok);
    EXPECT_EQ(small.buffer, image);
}

}  // namespace
}  // namespace zanto
