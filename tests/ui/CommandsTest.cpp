// The main window's commands on the simulated board in this process: the real window with the
// shipped device file, its chip commands talking to the board's chip models through an
// in-process port and a clock that counts line time.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CmdTestSupport.h"
#include "UiTestSupport.h"
#include "app/DeviceFile.h"
#include "buffer/DeviceState.h"
#include "buffer/ImageDiff.h"
#include "sim/Board.h"
#include "sim/InProcessPort.h"
#include "support/BoardRig.h"
#include "ui/CompareWindow.h"
#include "ui/HexGridModel.h"
#include "ui/frmCom.h"
#include "ui/frmMain.h"

namespace zanto {
namespace {

using test::byteCell;
using test::Bytes;
using test::hexText;
using test::randomBytes;

// The board behind COM `boardPort` only: any other port number has no device behind it, as on
// a machine with one adapter plugged in.
class OnePortBoard final : public SerialPort {
public:
    // Both the port and the accepted number are fixed for the object's life. The board is held by
    // reference through m_port, so it has to outlive this wrapper.
    OnePortBoard(sim::Board& board, int boardPort) : m_port(board), m_boardPort(boardPort) {}

    sim::InProcessPort& inner() { return m_port; }

    // The number is kept here for the check in open() and also handed on, so the inner port knows
    // the same number when its own open() runs.
    void setPortNumber(int n) override {
        m_number = n;
        m_port.setPortNumber(n);
    }
    // A number other than the board's fails here without touching the inner port: with the board
    // on 1, opening 6 returns false and leaves NotFound. A matching number clears that error
    // first, otherwise lastError() would go on hiding whatever the inner port reports.
    bool open() override {
        if (m_number != m_boardPort) {
            m_error = PortError::NotFound;
            return false;
        }
        m_error = PortError::None;
        return m_port.open();
    }
    void close() override { m_port.close(); }
    bool isOpen() const override { return m_port.isOpen(); }
    void setDtr(bool on) override { m_port.setDtr(on); }
    void setRts(bool on) override { m_port.setRts(on); }
    void discardInput() override { m_port.discardInput(); }
    void write(const std::vector<std::uint8_t>& bytes) override { m_port.write(bytes); }
    std::size_t bytesWaiting() override { return m_port.bytesWaiting(); }
    std::vector<std::uint8_t> readAll() override { return m_port.readAll(); }
    bool waitForBytes(int timeoutMs) override { return m_port.waitForBytes(timeoutMs); }
    // The wrapper's own error wins, because after a refused open() the inner port was never asked
    // and knows nothing of the failure. Once an open() matches, the inner port's errors show
    // through.
    PortError lastError() const override {
        return m_error != PortError::None ? m_error : m_port.lastError();
    }
    std::string errorText() const override {
        return m_error == PortError::NotFound ? "No such file or directory" : m_port.errorText();
    }
    std::string deviceName() const override { return m_port.deviceName(); }

private:
    sim::InProcessPort m_port;
    int m_boardPort;
    // Starts at 1, the number start() gives the board, so an open() without an earlier
    // setPortNumber() still reaches it.
    int m_number = 1;
    PortError m_error = PortError::None;
};

class WindowCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::cmdTestApp();
        test::clearPendingQuit();
        ASSERT_TRUE(m_tmp.isValid());
    }

    // The board with `chip` ("none": an empty socket) and the window with `device` selected and
    // the whole chip as the block size.
    void start(const char* chip, const char* firmware, const char* device) {
        board = std::make_unique<sim::Board>(chip);
        board->setFirmware(firmware);
        window = std::make_unique<frmMain>(state, settings, [this](SettingsStore&) {
            auto onePort = std::make_unique<OnePortBoard>(*board, 1);
            auto clock = std::make_unique<test::LineClock>(*board);
            port = onePort.get();
            test::LineClock* c = clock.get();
            onePort->inner().setWaitHook([c](int ms) { c->waited += ms / 1000.0; });
            return SerialLine{std::move(onePort), std::move(clock)};
        });
        w = window.get();
        w->setAppTitle("Serial EEPROM Programmer Ver test  ");
        w->setCaption("");
        w->LoadDeviceTable(LoadDeviceFile(ZANTO_BIN_DIR "/zanto.ini"), nullptr);
        w->show();
        test::selectWholeChip(*w, device);
    }

    std::string panel(int n) const { return w->panelText(n); }

    QString writeHexFile(const QString& name, const Bytes& data) {
        return test::writeHexFile(m_tmp, name, data);
    }

    // Runs `command`, which finds the buffer modified, with "discard" as the answer to its
    // question.
    void discarding(const std::function<void()>& command) {
        test::ModalDriver driver;
        driver.thenAnswer(QMessageBox::Discard);
        command();
        EXPECT_EQ(driver.pending(), 0u) << "no question about the modified buffer";
        EXPECT_EQ(driver.unexpected(), 0);
    }

    void loadFile(const QString& path) { test::openFile(*w, path); }

    // Runs `command` on a buffer that holds a file just loaded: nothing to lose, nothing asked.
    void unasked(const std::function<void()>& command) {
        test::ModalDriver driver;
        command();
        EXPECT_EQ(driver.unexpected(), 0) << "a question although the buffer is the file's";
    }

    void expectGridShows(const Bytes& data) { test::expectGridShows(*w, data); }

    // Checks that a finished command, successful or failed, has undone its locking: the busy state
    // is off and the button, grid and edit panel take input again.
    void expectIdleAfterCommand() {
        EXPECT_FALSE(w->isBusy());
        EXPECT_TRUE(w->Cmd_READ_all()->isEnabled());
        EXPECT_TRUE(w->MSFGrid1()->isEnabled());
        EXPECT_TRUE(w->Frame1()->isEnabled());
        // The port is given back after every command.
        EXPECT_FALSE(port->isOpen()) << "port still held by the window";
    }

    // Members are destroyed in reverse order, so the window goes before the board, state and
    // settings it works on. Keep window declared after them.
    QTemporaryDir m_tmp;
    test::RecordingSettings settings;
    DeviceState state;
    std::unique_ptr<sim::Board> board;
    // Not owned: null until the window's factory has run, and no longer valid once the window's
    // serial line is gone.
    OnePortBoard* port = nullptr;
    std::unique_ptr<frmMain> window;
    frmMain* w = nullptr;
};

// One device and firmware pair. The byte count is the full chip size, used both for the generated
// file and for the cleared buffer it is compared with.
struct RoundTrip {
    const char* device;
    const char* firmware;
    std::size_t bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip. Without it a failing case would be printed as raw bytes.
void PrintTo(const RoundTrip& r, std::ostream* os) {
    *os << r.device << " fw " << r.firmware << ", " << r.bytes << " bytes";
}

class BlockRoundTripOnBoard : public WindowCommands,
                              public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(BlockRoundTripOnBoard, WriteOfALoadedFileThenReadGivesTheSameBufferAndGrid) {
    const RoundTrip& p = GetParam();
    start(p.device, p.firmware, p.device);
    const Bytes data = randomBytes(p.bytes, 7);
    const QString file = writeHexFile("image.hex", data);

    loadFile(file);
    EXPECT_EQ(panel(1), "ファイルオープン完了");
    EXPECT_EQ(state.DataBuf, data);
    // Loaded, the buffer is the file's: the caption names it, nothing is unsaved.
    EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle() + file.toStdString());

    QTest::mouseClick(w->Cmd_WRITE_all(), Qt::LeftButton);
    // Block Write verifies by default; its result follows the write's own text.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^書き込み終了。 \\(\\d+sec\\) ベリファイ完了。一致しました。$"))
                    .match(QString::fromStdString(panel(1)))
                    .hasMatch())
        << panel(1);
    EXPECT_EQ(panel(2).rfind("COM1 : MOXTEL", 0), 0u) << panel(2);
    expectIdleAfterCommand();
    EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle() + file.toStdString());
    EXPECT_EQ(board->image(), data) << "the chip holds the file";

    w->mnuBufferClear_Click();
    ASSERT_EQ(state.DataBuf, Bytes(p.bytes, 0xFF));

    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    EXPECT_EQ(panel(1).rfind("読み出し終了。 (", 0), 0u) << panel(1);
    EXPECT_EQ(state.DataBuf, data);
    expectGridShows(data);
    expectIdleAfterCommand();
    EXPECT_EQ(w->focusWidget(), w->Text_modify_hex());
}

INSTANTIATE_TEST_SUITE_P(BothFamiliesBothFirmwares, BlockRoundTripOnBoard,
                         ::testing::Values(RoundTrip{"24C02", "4.00", 256},
                                           RoundTrip{"24C02", "5.00", 256},
                                           RoundTrip{"24C64", "5.00", 8192},
                                           RoundTrip{"93C46", "4.00", 128},
                                           RoundTrip{"93C46", "5.00", 128}),
                         [](const auto& tp) {
                             // Test names may hold only letters, digits and underscores, so the
                             // firmware is cut before its dot: "4.00" becomes "4", giving
                             // 24C02_fw4.
                             std::string fw = tp.param.firmware;
                             return std::string(tp.param.device) + "_fw" + fw.substr(0, 1);
                         });

// One chip and firmware pair for single-byte access; the byte count sizes the expected image of
// the whole chip.
struct ByteCase {
    const char* chip;
    const char* firmware;
    std::size_t bytes;
};

void PrintTo(const ByteCase& c, std::ostream* os) {
    *os << c.chip << " fw " << c.firmware << ", " << c.bytes << " bytes";
}

class ByteAccessOnBoard : public WindowCommands, public ::testing::WithParamInterface<ByteCase> {};

// Edits a byte through the panel, writes that one cell, clears the buffer and reads the cell back.
// The value can then have come only from the chip.
TEST_P(ByteAccessOnBoard, WriteAndReadGoThroughTheCurrentCell) {
    const ByteCase& p = GetParam();
    start(p.chip, p.firmware, p.chip);
    // 0x24 is 36: 36 / 16 = 2 and 36 % 16 = 4, each plus 1 because row 0 and column 0 are not data
    // cells. It also lies inside the smaller chip's 128 bytes.
    const int address = 0x24;  // row 3, column 5
    w->setGridCell(3, 5);
    // Moves the panel onto the cell just set, as a click would, so that the digits typed next go
    // to this address.
    w->MSFGrid1_Click();
    // With everything selected the first digit replaces the old text, and the box ends as "5A"
    // instead of a longer string.
    w->Text_modify_hex()->selectAll();
    QTest::keyClicks(w->Text_modify_hex(), "5A");
    ASSERT_EQ(state.DataBuf[address], 0x5A) << "edited through the data-modify panel";
    QTest::mouseClick(w->Cmd_WRITE_single(), Qt::LeftButton);
    EXPECT_EQ(panel(1), "Finsh");
    expectIdleAfterCommand();

    // One byte on the chip does not put the edited buffer there.
    discarding([&] { w->mnuBufferClear_Click(); });
    // Set again after the clear, so that the read's address does not depend on where the clear
    // left the current cell.
    w->setGridCell(3, 5);
    QTest::mouseClick(w->Cmd_READ_single(), Qt::LeftButton);
    EXPECT_EQ(panel(1), "Finsh");
    EXPECT_EQ(state.DataBuf[address], 0x5A);
    EXPECT_EQ(w->gridCellText(3, 5), "0x5A");
    // The neighbouring cell still holds the cleared value, so the single read did not bring in
    // more than its own byte.
    EXPECT_EQ(w->gridCellText(3, 6), "0xFF");
    EXPECT_EQ(w->Text_modify_hex()->text(), "5A") << "the panel shows the byte read";

    // The expected chip is blank, 0xFF throughout, with one byte changed. Comparing the full image
    // also catches writes to a wrong address.
    Bytes chip(p.bytes, 0xFF);
    chip[address] = 0x5A;
    EXPECT_EQ(board->image(), chip) << "only the one byte was written";
}

INSTANTIATE_TEST_SUITE_P(
    BothFamilies, ByteAccessOnBoard,
    ::testing::Values(ByteCase{"24C02", "5.00", 256}, ByteCase{"24C02", "4.00", 256},
                      ByteCase{"93C46", "5.00", 128}, ByteCase{"93C46", "4.00", 128}),
    [](const auto& tp) {
        return std::string(tp.param.chip) + "_fw" + std::string(tp.param.firmware).substr(0, 1);
    });

// A byte read into a buffer of 0xFF: where its text goes, and what follows it.
struct ByteReadCase {
    const char* chip;
    int col;             // the current cell's column, 17 being the text column
    int address;         // the byte read
    std::uint8_t value;  // the chip's byte there
};

void PrintTo(const ByteReadCase& c, std::ostream* os) {
    *os << c.chip << ", column " << c.col << ", 0x" << std::hex << std::uppercase << c.address
        << " holds 0x" << int{c.value} << std::dec << std::nouppercase;
}

class ByteReadShows : public WindowCommands, public ::testing::WithParamInterface<ByteReadCase> {};

// Reads one byte and checks every place that shows it: buffer, cell, row text, checksum and hex
// box. The cases with column 17 start from the text column, where the read has to settle on the
// row's last byte.
TEST_P(ByteReadShows, TheByteInItsCellRowTextAndChecksum) {
    const ByteReadCase& p = GetParam();
    start(p.chip, "5.00", p.chip);
    // Goes straight into the chip model, so the buffer still holds 0xFF there and only a real read
    // can bring the value in.
    board->poke(static_cast<std::uint32_t>(p.address), p.value);
    // The cell where the byte must appear, which may differ from the current one: for 0x2F it is
    // row 3, column 16, while the case starts in column 17.
    const int row = p.address / 16 + 1;
    const int col = p.address % 16 + 1;
    // Reached without a click (the arrow keys), so no refresh moved it yet.
    w->setGridCell(row, p.col);
    const QString rowTextBefore = w->gridCellText(row, 17);
    QTest::mouseClick(w->Cmd_READ_single(), Qt::LeftButton);
    ASSERT_EQ(panel(1), "Finsh");
    ASSERT_EQ(state.DataBuf[static_cast<std::size_t>(p.address)], p.value);

    EXPECT_EQ(w->gridCellText(row, col).toStdString(), byteCell(p.value).toStdString());
    // Only the character at the byte's own position may differ from the earlier row text. The text
    // is indexed from 0 and the grid from 1, hence col - 1.
    QString rowText = rowTextBefore;
    rowText[col - 1] = QChar(p.value);  // the test values are ASCII letters
    EXPECT_EQ(w->gridCellText(row, 17).toStdString(), rowText.toStdString())
        << "the row's text column shows the byte";
    // The label shows the low 16 bits of the byte sum. On the 24C02 with 'A' read, 255 * 0xFF +
    // 0x41 = 0xFE42; on the 93C46, 127 * 0xFF + 0x41 = 0x7EC2.
    unsigned sum = 0;
    for (auto b : state.DataBuf)
        sum += b;
    char expected[32];
    std::snprintf(expected, sizeof expected, "CheckSum:%04X", sum & 0xFFFF);
    EXPECT_EQ(w->LblCheckSUM()->text().toStdString(), expected);
    // mid(2) drops the "0x" of the cell form, as the hex box holds the bare digits.
    EXPECT_EQ(w->Text_modify_hex()->text().toStdString(), byteCell(p.value).mid(2).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    BothFamilies, ByteReadShows,
    ::testing::Values(ByteReadCase{"24C02", 5, 0x24, 'A'}, ByteReadCase{"24C02", 17, 0x2F, 'Z'},
                      ByteReadCase{"93C46", 5, 0x24, 'A'}, ByteReadCase{"93C46", 17, 0x2F, 'Z'}),
    [](const auto& tp) {
        return std::string(tp.param.chip) + (tp.param.col == 17 ? "_textColumn" : "_byteColumn");
    });

TEST_F(WindowCommands, FailedBlockReadKeepsBufferAndGrid) {
    start("none", "5.00", "24C02");
    const Bytes data = randomBytes(256, 3);
    loadFile(writeHexFile("before.hex", data));
    const QString checksum = w->LblCheckSUM()->text();

    unasked([&] { QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton); });
    EXPECT_NE(panel(1).find("error"), std::string::npos) << panel(1);
    EXPECT_EQ(panel(1).find("読み出し終了"), std::string::npos);
    EXPECT_EQ(state.DataBuf, data);
    expectGridShows(data);
    EXPECT_EQ(w->LblCheckSUM()->text(), checksum);
    expectIdleAfterCommand();
}

TEST_F(WindowCommands, TransferLocksTheWindowAndASecondClickDoesNothing) {
    start("24C02", "5.00", "24C02");
    // The defaults are the opposite of what is expected, so a field that was never filled in fails
    // its check instead of passing by accident.
    struct Seen {
        bool sampled = false;
        bool busy = false;
        bool readEnabled = true, writeEnabled = true, byteEnabled = true;
        bool gridEnabled = true, panelEnabled = true, deviceEnabled = true, openEnabled = true;
        std::string panel1;
        bool stillBusy = false;
        std::string panelAfter;
    } seen;
    int readsStarted = 0;
    // A disabled button emits no pressed signal for a mouse click, so the count stays at 1, from
    // the outer click alone, if the lock holds.
    QObject::connect(w->Cmd_READ_all(), &QPushButton::pressed, [&] { ++readsStarted; });
    // Looked at from the events the transfer lets through, once the board has answered the
    // connection check.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, w, [&] {
        // Samples once, and not before panel 2 shows the board's answer; until then the timer's
        // calls do nothing.
        if (seen.sampled || panel(2).rfind("COM1 : MOXTEL", 0) != 0) return;
        // Set before the clicks below: if one of them did process events, the timer could fire
        // again inside this handler, and the flag stops a second pass.
        seen.sampled = true;
        seen.busy = w->isBusy();
        seen.readEnabled = w->Cmd_READ_all()->isEnabled();
        seen.writeEnabled = w->Cmd_WRITE_all()->isEnabled();
        // Joined with "or", so one expectation fails if either of the two byte buttons is still
        // enabled.
        seen.byteEnabled = w->Cmd_READ_single()->isEnabled() || w->Cmd_WRITE_single()->isEnabled();
        seen.gridEnabled = w->MSFGrid1()->isEnabled();
        seen.panelEnabled = w->Frame1()->isEnabled();
        seen.deviceEnabled = w->Combo_device()->isEnabled();
        seen.openEnabled = w->Cmd_Open()->isEnabled();
        seen.panel1 = panel(1);
        QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
        // Also the slot itself, as a shortcut or a queued click would call it.
        w->Cmd_READ_all_Click();
        w->mnuBufferClear_Click();
        // A second read would have run to its end inside this call and left the window idle;
        // a clear would have put its text into panel 1.
        seen.stillBusy = w->isBusy();
        seen.panelAfter = panel(1);
    });
    // A zero interval fires whenever events are processed. It has to be started before the click,
    // since the click returns only when the whole read is over.
    look.start(0);
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    look.stop();

    ASSERT_TRUE(seen.sampled) << "the transfer ended before the window was looked at";
    EXPECT_TRUE(seen.busy);
    EXPECT_FALSE(seen.readEnabled);
    EXPECT_FALSE(seen.writeEnabled);
    EXPECT_FALSE(seen.byteEnabled);
    EXPECT_FALSE(seen.gridEnabled);
    EXPECT_FALSE(seen.panelEnabled);
    EXPECT_FALSE(seen.deviceEnabled) << "a new device would recreate the buffer being read";
    EXPECT_FALSE(seen.openEnabled);
    EXPECT_EQ(seen.panel1, "読み出し中.....");
    EXPECT_EQ(readsStarted, 1);
    EXPECT_TRUE(seen.stillBusy);
    EXPECT_EQ(seen.panelAfter, "読み出し中.....");
    EXPECT_EQ(panel(1).rfind("読み出し終了。 (", 0), 0u) << panel(1);
    EXPECT_EQ(panel(1).find("ＰＣのバッファをクリアしました。"), std::string::npos);
    // The board's chip was never written, so the completed read gives 256 bytes of 0xFF.
    EXPECT_EQ(state.DataBuf, Bytes(256, 0xFF));
    expectIdleAfterCommand();
}

TEST_F(WindowCommands, ComWindowStoresAPortThatCannotBeOpened) {
    settings.values[{"Ports", "COM6"}] = m_tmp.filePath("no-such-tty").toStdString();
    start("24C02", "5.00", "24C02");
    test::ModalDriver driver;
    driver.then([](QDialog* d) {
        auto* com = qobject_cast<frmCom*>(d);
        ASSERT_NE(com, nullptr);
        EXPECT_EQ(com->Cmb_com->currentText(), "1");
        // COM6 has no board behind it.
        com->Cmb_com->setCurrentIndex(5);
        emit com->Cmb_com->activated(5);
        EXPECT_TRUE(com->LabelPath->toolTip().endsWith("no-such-tty"))
            << com->LabelPath->toolTip().toStdString();
        com->Cmd_Close->click();
    });
    driver.thenAnswer(QMessageBox::Ok);
    QTest::mouseClick(w->Cmd_Port(), Qt::LeftButton);

    ASSERT_EQ(driver.seen().size(), 2u);
    EXPECT_EQ(driver.seen()[0].className, "zanto::frmCom");
    EXPECT_EQ(driver.seen()[0].title, QStringLiteral("通信設定"));
    EXPECT_EQ(driver.seen()[1].text, QStringLiteral("指定した通信ポートは使用できませんでした。"));
    EXPECT_EQ(driver.seen()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(driver.seen()[1].title, "zanto") << "the program's title";
    EXPECT_EQ(settings.get("ComNo"), "5");

    // The next chip command tries that port and says so.
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    EXPECT_EQ(panel(1).rfind("指定した通信ポートは使用できませんでした。", 0), 0u) << panel(1);
    EXPECT_EQ(panel(2), "COM6 : ライター未接続");
    EXPECT_EQ(state.DataBuf, Bytes(256, 0xFF));
}

TEST_F(WindowCommands, ClearBufferTextsAndPanels) {
    start("24C02", "5.00", "24C02");
    loadFile(writeHexFile("some.hex", randomBytes(256, 11)));
    w->setPanel(2, "COM1 : MOXTEL test");
    const std::string note = panel(4);
    ASSERT_FALSE(note.empty()) << "the device note";
    unasked([&] { w->mnuBufferClear_Click(); });
    EXPECT_EQ(panel(1), "ＰＣのバッファをクリアしました。");
    EXPECT_EQ(panel(2), "COM1 : MOXTEL test");
    EXPECT_EQ(panel(4), note);
    EXPECT_EQ(state.DataBuf, Bytes(256, 0xFF));
    expectGridShows(Bytes(256, 0xFF));
    EXPECT_EQ(w->LblCheckSUM()->text(), "CheckSum:FF00");
}

// The window as a person sees it after a Block Read; with ZANTO_UI_SHOTS set it is saved there.
TEST_F(WindowCommands, WindowAfterBlockReadShowsTheChip) {
    Bytes chip(256, 0xFF);
    const std::string text = "zanto EEPROM programmer - 24C02 on the simulated board. ";
    // The text is 56 characters long, so it ends below 0x40, where the next pattern starts.
    for (std::size_t i = 0; i < text.size(); ++i)
        chip[i] = static_cast<std::uint8_t>(text[i]);
    // Runs through the codes 0xA1 to 0xDF, the single-byte katakana range; that is 63 values, so
    // the 64th byte wraps to 0xA1 again.
    for (std::size_t i = 0; i < 64; ++i)
        chip[0x40 + i] = static_cast<std::uint8_t>(0xA1 + i % 63);
    // Steps of 4 from 0x00 to 0xFC cover control, ASCII and high codes without overflowing a byte.
    // From 0xC0 on the chip stays blank.
    for (std::size_t i = 0; i < 64; ++i)
        chip[0x80 + i] = static_cast<std::uint8_t>(i * 4);
    start("24C02", "5.00", "24C02");
    // Loaded after start(), which creates the board. The buffer knows nothing of this image until
    // the read.
    board->load(chip);
    w->resize(w->size());
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    ASSERT_EQ(state.DataBuf, chip);
    w->setGridCell(1, 1);
    w->MSFGrid1_Click();
    QApplication::processEvents();

    const QImage shot = w->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The grid's first row carries the chip's first bytes and its text column their characters.
    EXPECT_EQ(w->gridCellText(1, 1), "0x7A");
    EXPECT_TRUE(w->gridCellText(1, 17).startsWith("zanto"));
    EXPECT_EQ(w->Text_modify_hex()->text(), "7A");
    // Saving the picture is optional: without the variable the test makes the same checks and
    // writes no file.
    if (const char* dir = std::getenv("ZANTO_UI_SHOTS")) {
        shot.save(QString::fromLocal8Bit(dir) + "/main-after-block-read.png");
    }
}

// File > Compare against the chip: what differs is listed and marked, the buffer is not
// touched, and the chip's bytes can be taken into the buffer (one undoable step).
TEST_F(WindowCommands, CompareWithTheChipListsWhatDiffersAndTakesItsBytes) {
    start("24C02", "5.00", "24C02");
    Bytes chip = randomBytes(256, 50);
    board->load(chip);
    Bytes buffer = chip;
    buffer[0x10] ^= 0xFF;
    for (int a = 0x80; a < 0x84; ++a)
        buffer[static_cast<std::size_t>(a)] ^= 0x0F;
    state.DataBuf = buffer;
    w->GridFill();
    w->mnuFileCompare_Click();
    CompareWindow* c = w->compareWindow();
    QTest::mouseClick(c->CmdCompareChip(), Qt::LeftButton);
    EXPECT_EQ(state.DataBuf, buffer) << "reading the chip leaves the buffer alone";
    EXPECT_EQ(board->image(), chip);
    ASSERT_EQ(c->ranges().size(), 2u) << panel(1);
    EXPECT_EQ(c->ranges()[0], (DiffRange{0x10, 0x10}));
    EXPECT_EQ(c->ranges()[1], (DiffRange{0x80, 0x83}));
    EXPECT_EQ(w->gridModel()->markedCount(), 5);
    EXPECT_TRUE(state.VerifyMismatches.empty()) << "listed by the compare window only";
    expectIdleAfterCommand();
    QTest::mouseClick(c->CmdCompareCopy(), Qt::LeftButton);
    EXPECT_EQ(state.DataBuf, chip);
    EXPECT_EQ(c->LblCompareSummary()->text(), "一致しました。");
    w->mnuEditUndo_Click();
    EXPECT_EQ(state.DataBuf, buffer);
    EXPECT_EQ(c->ranges().size(), 2u);
    c->close();
    // Closed, the comparison follows the buffer once asked: after a redo there is nothing left.
    w->mnuEditRedo_Click();
    EXPECT_EQ(state.DataBuf, chip);
    w->mnuCompareNext_Click();
    EXPECT_TRUE(c->ranges().empty());
    EXPECT_EQ(panel(1), "相違はありません。");
    w->mnuEditUndo_Click();

    // An empty socket: the read fails, nothing is compared, the buffer stays.
    board->selectChip("none");
    w->mnuFileCompare_Click();
    QTest::mouseClick(c->CmdCompareChip(), Qt::LeftButton);
    EXPECT_EQ(state.DataBuf, buffer);
    EXPECT_EQ(c->ranges().size(), 2u) << "the last comparison stays until another succeeds";
    c->close();
}

// A Byte Read is a change of the buffer like an edit: one step that undo takes back, also when
// the current cell is a row's text column (the row's last byte).
TEST_F(WindowCommands, AByteReadIsOneUndoableStep) {
    start("24C02", "5.00", "24C02");
    const Bytes chip = randomBytes(256, 51);
    board->load(chip);
    for (int col : {5, 17}) {
        SCOPED_TRACE(col);
        w->setGridCell(2, col);
        const std::size_t address = col == 17 ? 31 : 20;
        ASSERT_EQ(state.DataBuf[address], 0xFF);
        QTest::mouseClick(w->Cmd_READ_single(), Qt::LeftButton);
        ASSERT_EQ(state.DataBuf[address], chip[address]) << panel(1);
        EXPECT_TRUE(w->isModified());
        w->mnuEditUndo_Click();
        EXPECT_EQ(state.DataBuf, Bytes(256, 0xFF));
        EXPECT_FALSE(w->isModified());
        expectGridShows(Bytes(256, 0xFF));
    }
}

}  // namespace
}  // namespace zanto
