// The question before a modified buffer is thrown away, on each of the five ways to lose it
// (Exit, Open, Clear buffer, device change, Block Read) with each answer, on the real window
// and the simulated board in this process.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "CmdTestSupport.h"
#include "UiTestSupport.h"
#include "app/DeviceFile.h"
#include "buffer/DeviceState.h"
#include "sim/Board.h"
#include "sim/InProcessPort.h"
#include "support/BoardRig.h"
#include "ui/UnsavedChanges.h"
#include "ui/frmMain.h"

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i is (7*i + 13*seed) mod 256. As 7 is odd, 256 bytes hold each value once, and seeds 1 and
// 2 give arrays that differ at all addresses: 13, 20, 27 against 26, 33, 40 at the start. A
// comparison can therefore tell which source a buffer came from.
Bytes pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 7 + seed * 13) & 0xFF);
    return b;
}

using test::fileBytes;

enum class Path { Exit, Open, Clear, DeviceChange, BlockRead };
// The order counts: an answer, cast to int, indexes the name arrays in PrintTo and caseName.
enum class Answer { Save, Discard, Cancel };

// These strings become test names, where gtest accepts letters, digits and underscores, so keep
// them to that. The "?" is reached by a value outside the enum and would not do as a test name.
const char* pathName(Path p) {
    switch (p) {
        case Path::Exit:
            return "Exit";
        case Path::Open:
            return "Open";
        case Path::Clear:
            return "Clear";
        case Path::DeviceChange:
            return "DeviceChange";
        case Path::BlockRead:
            return "BlockRead";
    }
    return "?";
}

void PrintTo(Path p, std::ostream* os) {
    *os << pathName(p);
}

// Members are destroyed in reverse order, so the window goes before the board its port refers to
// and before the state it edits. Keep window declared below both.
class UnsavedChangesRig : public ::testing::Test {
protected:
    void SetUp() override {
        test::cmdTestApp();
        test::clearPendingQuit();
        ASSERT_TRUE(m_tmp.isValid());
        board = std::make_unique<sim::Board>("24C02");
        board->setFirmware("5.00");
        board->load(chip);
        window = std::make_unique<frmMain>(state, settings, [this](SettingsStore&) {
            auto port = std::make_unique<sim::InProcessPort>(*board);
            auto clock = std::make_unique<test::LineClock>(*board);
            // The raw pointer is taken before the clock is moved into the SerialLine, because the
            // port's hook needs it afterwards. It stays valid as long as that SerialLine keeps the
            // clock. The hook counts seconds: a wait of 250 ms adds 0.25.
            test::LineClock* c = clock.get();
            port->setWaitHook([c](int ms) { c->waited += ms / 1000.0; });
            return SerialLine{std::move(port), std::move(clock)};
        });
        w = window.get();
        w->setAppTitle("Serial EEPROM Programmer Ver test  ");
        w->setCaption("");
        w->LoadDeviceTable(LoadDeviceFile(ZANTO_BIN_DIR "/zanto.ini"), nullptr);
        w->show();
        // The window's keys need it active (under a window manager that takes a moment).
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        const auto& rows = w->deviceTable().DevTable;
        // Chosen by name, so the tests do not depend on its place in zanto.ini. The size check
        // below guards the 256-byte arrays that the buffer is compared with later.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Name == "24C02") w->selectDevice(static_cast<int>(i));
        ASSERT_EQ(state.DataBuf.size(), 256u);
        // The last size is the whole chip, which Block Read needs to replace all 256 bytes.
        // QComboBox sends no activated signal for a change made in code, so the handler is called
        // directly.
        w->CmbSize()->setCurrentIndex(w->CmbSize()->count() - 1);
        w->CmbSize_Click();
        QFile other(m_tmp.filePath("other.bin"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(reinterpret_cast<const char*>(otherFile.data()),
                    static_cast<qint64>(otherFile.size()));
    }

    // One byte changed through the Hex box, as a user does.
    void edit() {
        w->setGridCell(1, 1);
        w->MSFGrid1_Click();
        w->Text_modify_hex()->setText("5A");
        ASSERT_EQ(state.DataBuf[0], 0x5A);
        edited = state.DataBuf;
    }

    // Runs the path; file dialogs it opens are answered by `driver` in the order they come. Open
    // asks before its file dialog, so that the answer never comes after the file was chosen.
    void run(Path p, test::ModalDriver& driver, bool questionExpected, Answer a) {
        // Dialogs are queued before the action below: a modal dialog runs inside the call that
        // opens it, so nothing after that call could answer it.
        if (questionExpected) {
            driver.then([this, a](QDialog* d) {
                auto* box = qobject_cast<QMessageBox*>(d);
                ASSERT_NE(box, nullptr) << "expected the question";
                question = box->informativeText();
                EXPECT_EQ(box->objectName(), UnsavedChanges::kBoxName);
                EXPECT_EQ(box->text(), "バッファの内容は保存されていません。");
                EXPECT_EQ(box->windowTitle(), w->windowTitle());
                EXPECT_EQ(box->standardButtons(),
                          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
                const auto button = a == Answer::Save      ? QMessageBox::Save
                                    : a == Answer::Discard ? QMessageBox::Discard
                                                           : QMessageBox::Cancel;
                box->button(button)->click();
            });
            // The Save answer leads to a file dialog, which comes right after the question and
            // before Open's own.
            if (a == Answer::Save) driver.thenTypeFileName(m_tmp.filePath("saved.bin"));
        }
        // Open with Save thus queues three dialogs (question, saved.bin, other.bin), with Discard
        // two, with Cancel just the question, and with no question expected just other.bin.
        if (p == Path::Open && !(questionExpected && a == Answer::Cancel))
            driver.thenTypeFileName(m_tmp.filePath("other.bin"));
        switch (p) {
            case Path::Exit:
                w->close();
                break;
            case Path::Open:
                QTest::mouseClick(w->Cmd_Open(), Qt::LeftButton);
                break;
            case Path::Clear:
                w->mnuBufferClear_Click();
                break;
            case Path::DeviceChange:
                // A user's choice of the next line of the list.
                w->Combo_device()->setFocus();
                QTest::keyClick(w->Combo_device(), Qt::Key_Down);
                break;
            case Path::BlockRead:
                QTest::keyClick(w, Qt::Key_F5);
                break;
        }
    }

    // Whether the path did what it does (the buffer replaced, the window closed).
    bool wentOn(Path p) const {
        // None of these results can be mistaken for the edited buffer: that one starts with 0x5A,
        // otherFile with 0x1A, chip with 0x0D and a blank buffer with 0xFF.
        switch (p) {
            case Path::Exit:
                return !w->isVisible();
            case Path::Open:
                return state.DataBuf == otherFile;
            case Path::Clear:
                return state.DataBuf == Bytes(256, 0xFF);
            case Path::DeviceChange:
                // This relies on the line after 24C02 in the device list being a 512-byte device;
                // another order in zanto.ini would break it.
                return state.DataBuf.size() == 512 && state.DataBuf == Bytes(512, 0xFF);
            case Path::BlockRead:
                return state.DataBuf == chip;
        }
        return false;
    }

    QTemporaryDir m_tmp;
    test::RecordingSettings settings;
    DeviceState state;
    std::unique_ptr<sim::Board> board;
    std::unique_ptr<frmMain> window;
    frmMain* w = nullptr;
    const Bytes chip = pattern(256, 1);
    const Bytes otherFile = pattern(256, 2);
    Bytes edited;
    QString question;
};

struct Case {
    Path path;
    Answer answer;
};

void PrintTo(const Case& c, std::ostream* os) {
    static const char* const answers[] = {"Save", "Discard", "Cancel"};
    *os << pathName(c.path) << ", answered " << answers[static_cast<int>(c.answer)];
}

// A class of its own because gtest does not let TEST_F and TEST_P share a fixture class, and
// UnsavedChangesRig also serves plain TEST_F tests.
class UnsavedChanges5x3 : public UnsavedChangesRig, public ::testing::WithParamInterface<Case> {};

TEST_P(UnsavedChanges5x3, AskedBeforeTheBufferIsLost) {
    const Case c = GetParam();
    edit();
    ASSERT_TRUE(w->isModified());
    ASSERT_TRUE(w->windowTitle().endsWith('*'));
    test::ModalDriver driver;
    run(c.path, driver, true, c.answer);
    // Both counts matter: pending catches a queued answer that no dialog came for, unexpected a
    // dialog that nothing was queued for.
    EXPECT_EQ(driver.pending(), 0u) << "dialogs that did not come";
    EXPECT_EQ(driver.unexpected(), 0);
    EXPECT_FALSE(question.isEmpty());

    const QString saved = m_tmp.filePath("saved.bin");
    switch (c.answer) {
        case Answer::Save:
            // Compared with the copy made in edit(), as state.DataBuf holds the replacement by
            // now, except after Exit.
            EXPECT_EQ(fileBytes(saved), edited) << "the edited buffer went to the file first";
            EXPECT_TRUE(wentOn(c.path));
            break;
        case Answer::Discard:
            EXPECT_FALSE(QFile::exists(saved));
            EXPECT_TRUE(wentOn(c.path));
            break;
        case Answer::Cancel:
            EXPECT_FALSE(QFile::exists(saved));
            EXPECT_FALSE(wentOn(c.path));
            EXPECT_EQ(state.DataBuf, edited);
            EXPECT_TRUE(w->isModified());
            EXPECT_TRUE(w->windowTitle().endsWith('*'));
            EXPECT_TRUE(w->isVisible());
            // The key press had already moved the list to the next device when the question came,
            // so Cancel has to move it back as well as keep the buffer.
            if (c.path == Path::DeviceChange) {
                EXPECT_EQ(w->deviceTable()
                              .DevTable[static_cast<std::size_t>(w->Combo_device()->currentIndex())]
                              .Name,
                          "24C02")
                    << "the list shows the device of the buffer again";
            }
            break;
    }
    // After Cancel the edit is still there, and Exit replaces nothing, so neither is expected to
    // clear the modified mark.
    if (c.answer != Answer::Cancel && c.path != Path::Exit) {
        // What replaced the buffer is on the chip, blank, or the file it was loaded from.
        EXPECT_FALSE(w->isModified()) << pathName(c.path);
        EXPECT_FALSE(w->windowTitle().endsWith('*'));
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* answers[] = {"Save", "Discard", "Cancel"};
    return std::string(pathName(info.param.path)) + "_" +
           answers[static_cast<int>(info.param.answer)];
}

// 5 paths times 3 answers make 15 cases, from Exit_Save to BlockRead_Cancel. The lists are written
// out here, so a new enum value has to be added by hand.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (Path p : {Path::Exit, Path::Open, Path::Clear, Path::DeviceChange, Path::BlockRead})
        for (Answer a : {Answer::Save, Answer::Discard, Answer::Cancel})
            cases.push_back({p, a});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachPathEachAnswer, UnsavedChanges5x3, ::testing::ValuesIn(allCases()),
                         caseName);

class UnsavedChangesUnmodified : public UnsavedChangesRig,
                                 public ::testing::WithParamInterface<Path> {};

TEST_P(UnsavedChangesUnmodified, NothingToLoseNothingAsked) {
    ASSERT_FALSE(w->isModified());
    test::ModalDriver driver;
    // The answer is ignored, as no question is queued. Open still gets its file dialog, because
    // run leaves it out just when a question is expected and the answer is Cancel.
    run(GetParam(), driver, false, Answer::Cancel);
    EXPECT_EQ(driver.unexpected(), 0) << "a question with nothing to lose";
    EXPECT_TRUE(wentOn(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EachPath, UnsavedChangesUnmodified,
                         ::testing::Values(Path::Exit, Path::Open, Path::Clear, Path::DeviceChange,
                                           Path::BlockRead),
                         [](const auto& tp) { return std::string(pathName(tp.param)); });

// Answering Save does not by itself permit the clear: giving up in the save dialog counts as
// Cancel for the whole action.
TEST_F(UnsavedChangesRig, SaveCancelledInTheQuestionKeepsTheBuffer) {
    edit();
    test::ModalDriver driver;
    driver.thenAnswer(QMessageBox::Save);
    driver.then([](QDialog* d) { d->reject(); });  // the save dialog
    w->mnuBufferClear_Click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(state.DataBuf, edited);
    EXPECT_TRUE(w->isModified());
    EXPECT_EQ(w->panelText(1), "ファイル保存をキャンセルしました。");
}

// One sequence on one window: the steps build on the buffer, chip and modified mark left by the
// ones before, so they cannot be reordered on their own.
TEST_F(UnsavedChangesRig, ModifiedUntilSavedWrittenOrReadAgain) {
    EXPECT_EQ(w->windowTitle(), "Serial EEPROM Programmer Ver test  ");
    edit();
    EXPECT_EQ(w->windowTitle(), "Serial EEPROM Programmer Ver test  *");
    {
        test::ModalDriver driver;
        driver.thenTypeFileName(m_tmp.filePath("kept.hex"));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(driver.pending(), 0u);
    }
    EXPECT_FALSE(w->isModified());
    EXPECT_EQ(w->windowTitle().toStdString(),
              "Serial EEPROM Programmer Ver test  " + m_tmp.filePath("kept.hex").toStdString());

    // An edit that stores the byte it had is no change.
    w->Text_modify_hex()->setText("5A");
    EXPECT_FALSE(w->isModified());
    w->Text_modify_dec()->setText("1");
    EXPECT_TRUE(w->isModified());
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("kept.hex*")));

    // Written to the chip whole: the chip holds it. (The keys reach the window once it is
    // active again after the dialog.)
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_F6);
    EXPECT_EQ(board->image(), state.DataBuf) << w->panelText(1);
    EXPECT_FALSE(w->isModified());

    // A Byte Write puts one byte there, not an edited buffer.
    w->Text_modify_dec()->setText("2");
    QTest::mouseClick(w->Cmd_WRITE_single(), Qt::LeftButton);
    // The mark follows the kind of operation and is not found by comparing: after the whole write,
    // a successful Byte Write of 2 makes chip and buffer equal again, yet the mark stays.
    EXPECT_TRUE(w->isModified());
    // A block smaller than the chip neither.
    w->CmbSize()->setCurrentIndex(0);
    w->CmbSize_Click();
    QTest::keyClick(w, Qt::Key_F6);
    EXPECT_TRUE(w->isModified());

    // A Block Read replaces it with the chip's contents.
    w->CmbSize()->setCurrentIndex(w->CmbSize()->count() - 1);
    w->CmbSize_Click();
    {
        test::ModalDriver driver;
        driver.thenAnswer(QMessageBox::Discard);
        QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    }
    EXPECT_FALSE(w->isModified());
    EXPECT_EQ(state.DataBuf, board->image());

    // A failed read leaves it as it was.
    w->Text_modify_dec()->setText("3");
    board->selectChip("none");
    {
        test::ModalDriver driver;
        driver.thenAnswer(QMessageBox::Discard);
        QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    }
    // Discard was answered here too, but the mark goes with a completed read, not with the answer.
    EXPECT_TRUE(w->isModified());
}

}  // namespace
}  // namespace zanto
