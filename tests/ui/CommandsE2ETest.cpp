// The main window's commands end to end: the real program window, its serial port on a pty, and
// zanto-board-sim at the other end with its chip models. The commands themselves are tried on
// the in-process board (CommandsTest.cpp); these few runs show the real port and its release.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CmdTestSupport.h"
#include "app/Settings.h"
#include "buffer/DeviceState.h"
#include "support/BoardSimProcess.h"
#include "ui/HexGridModel.h"
#include "ui/QtSettingsStore.h"
#include "ui/StartUp.h"
#include "ui/frmCom.h"
#include "ui/frmMain.h"

namespace zanto {
namespace {

using test::byteCell;
using test::Bytes;
using test::fileBytes;
using test::hexText;
using test::randomBytes;

// zanto-board-sim on COM<n> of the test's runtime folder; its chip image is saved at its end.
class SimBoard {
public:
    SimBoard(const QString& runtimeDir, const QString& imagePath)
        : m_runtime(runtimeDir), m_image(imagePath) {}
    ~SimBoard() { stop(); }

    static QString program() { return QStringLiteral(ZANTO_BIN_DIR "/zanto-board-sim"); }

    bool start(const QStringList& extra, int com = 1) {
        std::vector<std::string> args;
        for (const QString& a : extra)
            args.push_back(a.toStdString());
        for (const QString& a :
             {QStringLiteral("--com"), QString::number(com), QStringLiteral("--save"), m_image})
            args.push_back(a.toStdString());
        // Ready once its first line is out, which it prints after making the COM link.
        m_board = std::make_unique<test::BoardSimProcess>(args, m_runtime.toStdString());
        return m_board->ok() &&
               QFileInfo::exists(m_runtime + QStringLiteral("/zanto/COM%1").arg(com));
    }

    // Ends the board and returns the chip contents it saved.
    Bytes stopAndImage() {
        stop();
        return fileBytes(m_image);
    }

    void stop() { m_board.reset(); }

private:
    QString m_runtime;
    QString m_image;
    std::unique_ptr<test::BoardSimProcess> m_board;
};

class CommandsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        test::cmdTestApp();
        test::clearPendingQuit();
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
        test::selectWholeChip(*w, device);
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
        return test::writeHexFile(m_tmp, name, data);
    }

    void loadFile(const QString& path) { test::openFile(*w, path); }

    void expectGridShows(const Bytes& data) { test::expectGridShows(*w, data); }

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

void PrintTo(const RoundTrip& r, std::ostream* os) {
    *os << r.device << " (board chip " << r.chip << ") fw " << r.firmware << ", " << r.bytes
        << " bytes";
}

class BlockRoundTripOverPty : public CommandsE2E,
                              public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(BlockRoundTripOverPty, WriteOfALoadedFileThenReadGivesTheSameBufferAndGrid) {
    const RoundTrip& p = GetParam();
    startSim({"--chip", p.chip, "--fw", p.firmware});
    startProgram(p.device);
    const Bytes data = randomBytes(p.bytes, 7);
    const QString file = writeHexFile("image.hex", data);

    loadFile(file);
    EXPECT_EQ(panel(1), "ファイルオープン完了");
    EXPECT_EQ(state().DataBuf, data);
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

INSTANTIATE_TEST_SUITE_P(OverAPty, BlockRoundTripOverPty,
                         ::testing::Values(RoundTrip{"24C02", "24C02", "5.00", 256}),
                         [](const auto& tp) {
                             std::string fw = tp.param.firmware;
                             return std::string(tp.param.device) + "_fw" + fw.substr(0, 1);
                         });

TEST_F(CommandsE2E, ComWindowOnTheBoardHoldsThePortWhileShown) {
    startSim({"--chip", "24C02"});
    startProgram("24C02");
    test::ModalDriver driver;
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

}  // namespace
}  // namespace zanto
