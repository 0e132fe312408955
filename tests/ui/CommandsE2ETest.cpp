// The main window's commands end to end: the real program window, its serial port on a pty, and
// zanto-board-sim at the other end with its chip models.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CmdTestSupport.h"
#include "app/Settings.h"
#include "buffer/DeviceState.h"
#include "ui/HexGridModel.h"
#include "ui/QtSettingsStore.h"
#include "ui/StartUp.h"
#include "ui/frmCom.h"
#include "ui/frmMain.h"

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An Intel HEX text written here, independent of the program's own writer: 16-byte data records
// and the end record.
std::string hexText(const Bytes& data) {
    std::string out;
    char line[64];
    for (std::size_t a = 0; a < data.size(); a += 16) {
        unsigned sum = 0x10 + ((a >> 8) & 0xFF) + (a & 0xFF);
        std::snprintf(line, sizeof line, ":10%04X00", static_cast<unsigned>(a));
        out += line;
        for (std::size_t i = 0; i < 16; ++i) {
            std::snprintf(line, sizeof line, "%02X", data[a + i]);
            out += line;
            sum += data[a + i];
        }
        std::snprintf(line, sizeof line, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        out += line;
    }
    return out + ":00000001FF\r\n";
}

Bytes randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(gen() & 0xFF);
    return b;
}

QString byteCell(std::uint8_t b) {
    return QStringLiteral("0x%1").arg(b, 2, 16, QChar(u'0')).toUpper().replace("0X", "0x");
}

Bytes fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    return Bytes(all.begin(), all.end());
}

// zanto-board-sim on COM<n> of the test's runtime folder; its chip image is saved at its end.
class SimBoard {
public:
    SimBoard(const QString& runtimeDir, const QString& imagePath)
        : m_runtime(runtimeDir), m_image(imagePath) {}
    ~SimBoard() { stop(); }

    static QString program() { return QStringLiteral(ZANTO_BIN_DIR "/zanto-board-sim"); }

    bool start(const QStringList& extra, int com = 1) {
        m_link = m_runtime + QStringLiteral("/zanto/COM%1").arg(com);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtime);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test program that dies must not leave its board running.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        QStringList args = extra;
        args << "--com" << QString::number(com) << "--save" << m_image;
        m_process.start(program(), args);
        if (!m_process.waitForStarted(5000)) return false;
        for (int i = 0; i < 500; ++i) {
            if (QFileInfo::exists(m_link)) return true;
            if (m_process.state() != QProcess::Running) return false;
            QTest::qWait(10);
        }
        return false;
    }

    // Ends the board and returns the chip contents it saved.
    Bytes stopAndImage() {
        stop();
        return fileBytes(m_image);
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

private:
    QString m_runtime;
    QString m_image;
    QString m_link;
    QProcess m_process;
};

class CommandsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        testing::cmdTestApp();
        testing::clearPendingQuit();
        if (!QFileInfo(SimBoard::program()).isExecutable()) {
            GTEST_SKIP() << "zanto-board-sim has not been built";
        }
        ASSERT_TRUE(m_tmp.isValid());
        m_runtime = m_tmp.filePath("run");
        ASSERT_TRUE(QDir().mkpath(m_runtime + "/zanto"));
        QFile::setPermissions(
            m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_runtime.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_tmp.filePath("config").toLocal8Bit());
        m_settings = std::make_unique<QtSettingsStore>(m_tmp.filePath("config/zanto/zanto.conf"));
        // The manual lives beside the program; keep the help file name as shipped.
        m_sim = std::make_unique<SimBoard>(m_runtime, m_tmp.filePath("chip.bin"));
    }

    void TearDown() override {
        m_app.reset();
        m_sim.reset();
    }

    void startSim(const QStringList& args) { ASSERT_TRUE(m_sim->start(args)) << "board start"; }

    void startProgram(const char* device) {
        m_app = std::make_unique<Application>(
            *m_settings,
            Application::Options{QStringLiteral(ZANTO_BIN_DIR), m_runtime + "/zanto-lock",
                                 [](const QString&, const QString&) {}, [] {}});
        ASSERT_TRUE(m_app->start());
        w = m_app->mainWindow();
        ASSERT_NE(w, nullptr);
        const auto& rows = w->deviceTable().DevTable;
        int index = -1;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i][0] == device) index = static_cast<int>(i);
        ASSERT_GE(index, 0) << device;
        w->selectDevice(index);
        ASSERT_TRUE(w->hasDevice());
        // The whole chip in one block.
        QComboBox* size = w->CmbSize();
        size->setCurrentIndex(size->count() - 1);
        w->CmbSize_Click();
    }

    DeviceState& state() { return m_app->state(); }

    // Whether another program could open COM1 now (serial ports are opened exclusively).
    bool portFree() const {
        QSerialPort probe(m_runtime + "/zanto/COM1");
        const bool opened = probe.open(QIODevice::ReadWrite);
        probe.close();
        return opened;
    }
    std::string panel(int n) const { return w->panelText(n); }

    QString writeHexFile(const QString& name, const Bytes& data) {
        const QString path = m_tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string text = hexText(data);
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }

    // Chooses `path` in the next file dialog.
    static void choose(testing::ModalDriver& driver, const QString& path) {
        driver.then([path](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(fd, nullptr) << "expected a file dialog";
            // Typed into the name box, as a user does (selectFile leaves a focused box alone).
            auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(path);
            // Through QDialog: QFileDialog keeps its override protected.
            d->accept();
        });
    }

    void loadFile(const QString& path) {
        testing::ModalDriver driver;
        choose(driver, path);
        QTest::mouseClick(w->Cmd_Open(), Qt::LeftButton);
        ASSERT_EQ(driver.pending(), 0u);
        ASSERT_EQ(driver.unexpected(), 0);
    }

    // Runs `command`, which finds the buffer modified, with "discard" as the answer to its
    // question.
    void discarding(const std::function<void()>& command) {
        testing::ModalDriver driver;
        driver.thenAnswer(QMessageBox::Discard);
        command();
        EXPECT_EQ(driver.pending(), 0u) << "no question about the modified buffer";
        EXPECT_EQ(driver.unexpected(), 0);
    }

    void expectGridShows(const Bytes& data) {
        ASSERT_EQ(w->gridModel()->rowCount(), static_cast<int>(data.size() / 16));
        for (std::size_t a = 0; a < data.size(); ++a) {
            const int row = static_cast<int>(a / 16) + 1, col = static_cast<int>(a % 16) + 1;
            ASSERT_EQ(w->gridCellText(row, col), byteCell(data[a])) << "address " << a;
        }
        unsigned sum = 0;
        for (auto b : data)
            sum += b;
        char expected[32];
        std::snprintf(expected, sizeof expected, "CheckSum:%04X", sum & 0xFFFF);
        EXPECT_EQ(w->LblCheckSUM()->text().toStdString(), expected);
    }

    void expectIdleAfterCommand() {
        EXPECT_FALSE(w->isBusy());
        EXPECT_TRUE(w->Cmd_READ_all()->isEnabled());
        EXPECT_TRUE(w->MSFGrid1()->isEnabled());
        EXPECT_TRUE(w->Frame1()->isEnabled());
        // The port is given back after every command: the board can be opened by another.
        EXPECT_TRUE(portFree()) << "port still held by the window";
    }

    QTemporaryDir m_tmp;
    QString m_runtime;
    std::unique_ptr<QtSettingsStore> m_settings;
    std::unique_ptr<SimBoard> m_sim;
    std::unique_ptr<Application> m_app;
    frmMain* w = nullptr;
};

struct RoundTrip {
    const char* device;
    const char* chip;
    const char* firmware;
    std::size_t bytes;
};

class BlockRoundTrip : public CommandsE2E, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(BlockRoundTrip, WriteOfALoadedFileThenReadGivesTheSameBufferAndGrid) {
    const RoundTrip& p = GetParam();
    startSim({"--chip", p.chip, "--fw", p.firmware});
    startProgram(p.device);
    const Bytes data = randomBytes(p.bytes, 7);
    const QString file = writeHexFile("image.hex", data);

    loadFile(file);
    EXPECT_EQ(panel(1), "ファイルオープン完了");
    EXPECT_EQ(state().DataBuf, data);
    // Loaded, the buffer is not on the chip yet.
    EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle() + file.toStdString() + "*");

    QTest::mouseClick(w->Cmd_WRITE_all(), Qt::LeftButton);
    EXPECT_EQ(panel(1).rfind("書き込み終了。 (", 0), 0u) << panel(1);
    EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle() + file.toStdString());
    EXPECT_EQ(panel(2).rfind("COM1 : MOXTEL", 0), 0u) << panel(2);
    expectIdleAfterCommand();

    w->mnuBufferClear_Click();
    ASSERT_EQ(state().DataBuf, Bytes(p.bytes, 0xFF));

    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    EXPECT_EQ(panel(1).rfind("読み出し終了。 (", 0), 0u) << panel(1);
    EXPECT_EQ(state().DataBuf, data);
    expectGridShows(data);
    expectIdleAfterCommand();
    EXPECT_EQ(w->focusWidget(), w->Text_modify_hex());

    // The chip itself holds the file, as the board saw it.
    EXPECT_EQ(m_sim->stopAndImage(), data);
}

INSTANTIATE_TEST_SUITE_P(BothFamiliesBothFirmwares, BlockRoundTrip,
                         ::testing::Values(RoundTrip{"24C02", "24C02", "4.00", 256},
                                           RoundTrip{"24C02", "24C02", "5.00", 256},
                                           RoundTrip{"93C46", "93C46", "4.00", 128},
                                           RoundTrip{"93C46", "93C46", "5.00", 128}),
                         [](const auto& tp) {
                             std::string fw = tp.param.firmware;
                             return std::string(tp.param.device) + "_fw" + fw.substr(0, 1);
                         });

struct ByteCase {
    const char* chip;
    const char* firmware;
    std::size_t bytes;
};

class ByteAccess : public CommandsE2E, public ::testing::WithParamInterface<ByteCase> {};

TEST_P(ByteAccess, WriteAndReadGoThroughTheCurrentCell) {
    const ByteCase& p = GetParam();
    startSim({"--chip", p.chip, "--fw", p.firmware});
    startProgram(p.chip);
    const int address = 0x24;  // row 3, column 5
    w->setGridCell(3, 5);
    w->MSFGrid1_Click();
    w->Text_modify_hex()->selectAll();
    QTest::keyClicks(w->Text_modify_hex(), "5A");
    ASSERT_EQ(state().DataBuf[address], 0x5A) << "edited through the data-modify panel";
    QTest::mouseClick(w->Cmd_WRITE_single(), Qt::LeftButton);
    EXPECT_EQ(panel(1), "Finsh");
    expectIdleAfterCommand();

    // One byte on the chip does not put the edited buffer there.
    discarding([&] { w->mnuBufferClear_Click(); });
    w->setGridCell(3, 5);
    QTest::mouseClick(w->Cmd_READ_single(), Qt::LeftButton);
    EXPECT_EQ(panel(1), "Finsh");
    EXPECT_EQ(state().DataBuf[address], 0x5A);
    EXPECT_EQ(w->gridCellText(3, 5), "0x5A");
    EXPECT_EQ(w->gridCellText(3, 6), "0xFF");
    EXPECT_EQ(w->Text_modify_hex()->text(), "5A") << "the panel shows the byte read";

    Bytes chip(p.bytes, 0xFF);
    chip[address] = 0x5A;
    EXPECT_EQ(m_sim->stopAndImage(), chip) << "only the one byte was written";
}

INSTANTIATE_TEST_SUITE_P(
    BothFamilies, ByteAccess,
    ::testing::Values(ByteCase{"24C02", "5.00", 256}, ByteCase{"24C02", "4.00", 256},
                      ByteCase{"93C46", "5.00", 128}, ByteCase{"93C46", "4.00", 128}),
    [](const auto& tp) {
        return std::string(tp.param.chip) + "_fw" + std::string(tp.param.firmware).substr(0, 1);
    });

TEST_F(CommandsE2E, FailedBlockReadKeepsBufferAndGrid) {
    startSim({"--chip", "none", "--fw", "5.00"});
    startProgram("24C02");
    const Bytes data = randomBytes(256, 3);
    loadFile(writeHexFile("before.hex", data));
    const QString checksum = w->LblCheckSUM()->text();

    discarding([&] { QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton); });
    EXPECT_NE(panel(1).find("error"), std::string::npos) << panel(1);
    EXPECT_EQ(panel(1).find("読み出し終了"), std::string::npos);
    EXPECT_EQ(state().DataBuf, data);
    expectGridShows(data);
    EXPECT_EQ(w->LblCheckSUM()->text(), checksum);
    expectIdleAfterCommand();
}

TEST_F(CommandsE2E, TransferLocksTheWindowAndASecondClickDoesNothing) {
    // Real line pacing makes the transfer last long enough to look at the window meanwhile.
    startSim({"--chip", "24C02", "--fw", "5.00", "--pace"});
    startProgram("24C02");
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
    QObject::connect(w->Cmd_READ_all(), &QPushButton::pressed, [&] { ++readsStarted; });
    // Looked at once the transfer is under way: the board has answered the connection check.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, w, [&] {
        if (seen.sampled || panel(2).rfind("COM1 : MOXTEL", 0) != 0) return;
        seen.sampled = true;
        seen.busy = w->isBusy();
        seen.readEnabled = w->Cmd_READ_all()->isEnabled();
        seen.writeEnabled = w->Cmd_WRITE_all()->isEnabled();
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
    look.start(10);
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
    EXPECT_EQ(state().DataBuf, Bytes(256, 0xFF));
    expectIdleAfterCommand();
}

TEST_F(CommandsE2E, ComWindowStoresAPortThatCannotBeOpened) {
    startSim({"--chip", "24C02"});
    // COM6 names a device that is not there, whatever this machine has plugged in.
    m_settings->save("Ports", "COM6", m_tmp.filePath("no-such-tty").toStdString());
    startProgram("24C02");
    testing::ModalDriver driver;
    driver.then([](QDialog* d) {
        auto* com = qobject_cast<frmCom*>(d);
        ASSERT_NE(com, nullptr);
        EXPECT_EQ(com->Cmb_com->currentText(), "1");
        EXPECT_TRUE(com->LabelPath->toolTip().endsWith("/zanto/COM1"))
            << com->LabelPath->toolTip().toStdString();
        // COM6 has no board behind it.
        com->Cmb_com->setCurrentIndex(5);
        emit com->Cmb_com->activated(5);
        EXPECT_TRUE(com->LabelPath->toolTip().endsWith("no-such-tty"));
        com->Cmd_Close->click();
    });
    driver.thenAnswer(QMessageBox::Ok);
    QTest::mouseClick(w->Cmd_Port(), Qt::LeftButton);

    ASSERT_EQ(driver.seen().size(), 2u);
    EXPECT_EQ(driver.seen()[0].className, "zanto::frmCom");
    EXPECT_EQ(driver.seen()[0].title, QStringLiteral("通信設定"));
    EXPECT_EQ(driver.seen()[1].text, QStringLiteral("指定した通信ポートは使用できませんでした。"));
    EXPECT_EQ(driver.seen()[1].title.toStdString(), w->AppTitle());
    EXPECT_EQ(driver.seen()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(m_settings->read("Settings", "ComNo", ""), "5");

    // The next chip command tries that port and says so.
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    EXPECT_EQ(panel(1).rfind("指定した通信ポートは使用できませんでした。", 0), 0u) << panel(1);
    EXPECT_EQ(panel(2), "COM6 : ライター未接続");
    EXPECT_EQ(state().DataBuf, Bytes(256, 0xFF));
}

TEST_F(CommandsE2E, ComWindowOnTheBoardHoldsThePortWhileShown) {
    startSim({"--chip", "24C02"});
    startProgram("24C02");
    testing::ModalDriver driver;
    bool freeWhileShown = true;
    driver.then([&](QDialog* d) {
        freeWhileShown = portFree();
        if (const char* dir = std::getenv("ZANTO_UI_SHOTS")) {
            d->grab().save(QString::fromLocal8Bit(dir) + "/frmCom-on-board.png");
        }
        d->reject();
    });
    w->mnuToolsOptions_Click();
    EXPECT_EQ(driver.unexpected(), 0);
    EXPECT_FALSE(freeWhileShown) << "the window holds the chosen port open";
    EXPECT_TRUE(portFree());
    EXPECT_EQ(m_settings->read("Settings", "ComNo", ""), "0");
    EXPECT_EQ(m_settings->read("Settings", "RTS", ""), "1");
    EXPECT_EQ(m_settings->read("Settings", "DTR", ""), "0");
    // Closed again: a Block Read right after works.
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    EXPECT_EQ(panel(1).rfind("読み出し終了。 (", 0), 0u) << panel(1);
}

TEST_F(CommandsE2E, ClearBufferTextsAndPanels) {
    startSim({"--chip", "24C02"});
    startProgram("24C02");
    loadFile(writeHexFile("some.hex", randomBytes(256, 11)));
    w->setPanel(2, "COM1 : MOXTEL test");
    const std::string note = panel(4);
    ASSERT_FALSE(note.empty()) << "the device note";
    discarding([&] { w->mnuBufferClear_Click(); });
    EXPECT_EQ(panel(1), "ＰＣのバッファをクリアしました。");
    EXPECT_EQ(panel(2), "COM1 : MOXTEL test");
    EXPECT_EQ(panel(4), note);
    EXPECT_EQ(state().DataBuf, Bytes(256, 0xFF));
    expectGridShows(Bytes(256, 0xFF));
    EXPECT_EQ(w->LblCheckSUM()->text(), "CheckSum:FF00");
}

// The window as a person sees it after a Block Read; with ZANTO_UI_SHOTS set it is saved there.
TEST_F(CommandsE2E, WindowAfterBlockReadShowsTheChip) {
    Bytes chip(256, 0xFF);
    const std::string text = "zanto EEPROM programmer - 24C02 on the simulated board. ";
    for (std::size_t i = 0; i < text.size(); ++i)
        chip[i] = static_cast<std::uint8_t>(text[i]);
    for (std::size_t i = 0; i < 64; ++i)
        chip[0x40 + i] = static_cast<std::uint8_t>(0xA1 + i % 63);
    for (std::size_t i = 0; i < 64; ++i)
        chip[0x80 + i] = static_cast<std::uint8_t>(i * 4);
    const QString image = m_tmp.filePath("start.bin");
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(chip.data()), static_cast<qint64>(chip.size()));
    }
    startSim({"--chip", "24C02", "--image", image});
    startProgram("24C02");
    w->resize(w->size());
    QTest::mouseClick(w->Cmd_READ_all(), Qt::LeftButton);
    ASSERT_EQ(state().DataBuf, chip);
    w->setGridCell(1, 1);
    w->MSFGrid1_Click();
    QApplication::processEvents();

    const QImage shot = w->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The grid's first row carries the chip's first bytes and its text column their characters.
    EXPECT_EQ(w->gridCellText(1, 1), "0x7A");
    EXPECT_TRUE(w->gridCellText(1, 17).startsWith("zanto"));
    EXPECT_EQ(w->Text_modify_hex()->text(), "7A");
    if (const char* dir = std::getenv("ZANTO_UI_SHOTS")) {
        shot.save(QString::fromLocal8Bit(dir) + "/main-after-block-read.png");
    }
}

}  // namespace
}  // namespace zanto
