// The program as a user runs it on an X display under a real window manager (openbox), with the
// simulated board on a paced line: closing the window, or SIGTERM, while the chip is written.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "XSession.h"
#include "support/BoardSimProcess.h"

namespace zanto {
namespace {

using test::XSession;
using Bytes = std::vector<std::uint8_t>;

const QString kProgram = QStringLiteral(ZANTO_BIN_DIR "/zanto");
constexpr int kChipBytes = 8192;  // 24C64
constexpr int kPage = 32;

Bytes readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    return Bytes(all.begin(), all.end());
}

class WriteOnXDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = XSession::missingTool();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString() << " is not installed";
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(QDir().mkpath(m_tmp.filePath("run")));
        QFile::setPermissions(m_tmp.filePath("run"), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner);
        ASSERT_TRUE(m_x.start(true)) << "X server or window manager did not start";

        // A chip full of data, so that erased pages show.
        m_before.resize(kChipBytes);
        for (int a = 0; a < kChipBytes; ++a)
            m_before[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(a * 7 + 3);
        QFile image(m_tmp.filePath("before.bin"));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(reinterpret_cast<const char*>(m_before.data()), kChipBytes);
        image.close();

        // The program starts with the 24C64 line and the whole chip as the block, on COM1.
        QSettings seed(m_tmp.filePath("config/zanto/zanto.conf"), QSettings::IniFormat);
        seed.setValue("Settings/DUT", "6");
        seed.setValue("Settings/AccessSize", "9");
        seed.setValue("Settings/ComNo", "0");
        seed.setValue("Settings/MainLeft", "1500");
        seed.setValue("Settings/MainTop", "1200");
        seed.setValue("Settings/VerifyAfterWrite", "0");
    }

    void startBoard() {
        m_board = std::make_unique<test::BoardSimProcess>(
            std::vector<std::string>{"--chip", "24C64", "--pace", "--com", "1", "--image",
                                     m_tmp.filePath("before.bin").toStdString(), "--save",
                                     m_tmp.filePath("after.bin").toStdString()},
            m_tmp.filePath("run").toStdString());
        ASSERT_TRUE(m_board->ok()) << "no simulated board";
    }

    // The chip as the board saved it when it ended.
    Bytes chipAfter() {
        m_board.reset();
        return readAll(m_tmp.filePath("after.bin"));
    }

    void launch() {
        QProcessEnvironment env = m_x.environment();
        env.insert("XDG_CONFIG_HOME", m_tmp.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_tmp.filePath("run"));
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        XSession::dieWithTest(m_program);
        m_program.start(kProgram, {});
        ASSERT_TRUE(m_program.waitForStarted(5000));
        const auto window = m_x.waitForWindow("Serial EEPROM Programmer");
        ASSERT_TRUE(window) << "no main window";
        m_window = *window;
        QThread::msleep(400);
    }

    // Block Write (F6) of the fresh buffer, all 0xFF, over the whole chip: page writes.
    void startBlockWrite() {
        ASSERT_TRUE(m_x.tool("xdotool", {"windowfocus", "--sync", m_window}));
        ASSERT_TRUE(m_x.tool("xdotool", {"key", "F6"}));
    }
    // チップ > 消去 from the keyboard, its question answered yes: the same page writes of 0xFF.
    void startErase() {
        ASSERT_TRUE(m_x.tool("xdotool", {"windowfocus", "--sync", m_window}));
        ASSERT_TRUE(m_x.tool("xdotool", {"key", "--delay", "150", "alt+c", "e"}));
        QThread::msleep(600);
        ASSERT_TRUE(m_x.tool("xdotool", {"key", "alt+y"}));
    }

    // Every page old or all 0xFF, never half of each; returns the 0xFF pages.
    int expectWholePages(const Bytes& chip) {
        EXPECT_EQ(chip.size(), static_cast<std::size_t>(kChipBytes));
        if (chip.size() != static_cast<std::size_t>(kChipBytes)) return -1;
        int erased = 0;
        for (int p = 0; p < kChipBytes / kPage; ++p) {
            const auto first = chip.begin() + p * kPage;
            const Bytes got(first, first + kPage);
            const Bytes old(m_before.begin() + p * kPage, m_before.begin() + (p + 1) * kPage);
            if (got == Bytes(kPage, 0xFF)) {
                ++erased;
            } else {
                EXPECT_EQ(got, old) << "page " << p << " half written";
            }
        }
        return erased;
    }

    bool ends(int ms) {
        const bool ended = m_program.waitForFinished(ms);
        if (!ended) m_program.kill();
        return ended;
    }

    QString setting(const char* key) {
        QSettings saved(m_tmp.filePath("config/zanto/zanto.conf"), QSettings::IniFormat);
        return saved.value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
    }

    QTemporaryDir m_tmp;
    XSession m_x;
    std::unique_ptr<test::BoardSimProcess> m_board;
    QProcess m_program;
    QString m_window;
    Bytes m_before;
};

TEST_F(WriteOnXDisplay, CloseBoxAnsweredYesStopsTheWriteBetweenPagesAndEnds) {
    startBoard();
    launch();
    // Moved by the user: the place it ends at is saved.
    // Once the window manager has placed it; a busy machine may take a while to.
    ASSERT_TRUE(XSession::waitFor(
        [&] {
            m_x.tool("xdotool", {"windowmove", "--sync", m_window, "300", "200"});
            QThread::msleep(200);
            const auto g = m_x.geometry(m_window);
            return g && std::abs(g->x - 300) < 40 && std::abs(g->y - 200) < 60;
        },
        5000))
        << "the window would not move";
    startBlockWrite();
    QThread::msleep(2500);
    ASSERT_EQ(m_program.state(), QProcess::Running);
    // The frame's close box, as the window manager passes it on.
    ASSERT_TRUE(m_x.tool("wmctrl", {"-i", "-c", m_window}));
    QThread::msleep(800);
    EXPECT_EQ(m_program.state(), QProcess::Running) << "ended without asking";
    // A loaded machine may take a while to give the question the focus.
    std::optional<QString> box;
    XSession::waitFor(
        [&] {
            box = m_x.tool("xdotool", {"getactivewindow"});
            return box && box->trimmed() != m_window;
        },
        5000);
    ASSERT_TRUE(box);
    ASSERT_NE(box->trimmed(), m_window) << "the question did not come up";
    ASSERT_TRUE(m_x.tool("xdotool", {"key", "--window", box->trimmed(), "alt+y"}));
    QElapsedTimer stop;
    stop.start();
    ASSERT_TRUE(ends(10000)) << "the program did not end";
    EXPECT_LT(stop.elapsed(), 3000) << "took longer than a page";
    EXPECT_EQ(m_program.exitCode(), 0);
    const int erased = expectWholePages(chipAfter());
    EXPECT_GT(erased, 0);
    EXPECT_LT(erased, kChipBytes / kPage) << "the write ran to its end";
    EXPECT_NE(setting("MainLeft"), "1500") << "the position was not saved";
}

TEST_F(WriteOnXDisplay, SigtermStopsTheWriteBetweenPagesWithoutAsking) {
    startBoard();
    launch();
    startErase();
    QThread::msleep(2500);
    ASSERT_EQ(m_program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(m_program.processId()), SIGTERM);
    ASSERT_TRUE(ends(10000)) << "the program did not end";
    EXPECT_EQ(m_program.exitCode(), 0);
    const int erased = expectWholePages(chipAfter());
    EXPECT_GT(erased, 0);
    EXPECT_LT(erased, kChipBytes / kPage) << "the erase ran to its end";
}

// チップ > 消去 asks first: answered no, nothing reaches the chip and the window stays usable.
TEST_F(WriteOnXDisplay, EraseQuestionAnsweredNoLeavesTheChip) {
    startBoard();
    launch();
    ASSERT_TRUE(m_x.tool("xdotool", {"windowfocus", "--sync", m_window}));
    ASSERT_TRUE(m_x.tool("xdotool", {"key", "--delay", "150", "alt+c", "e"}));
    QThread::msleep(600);
    const auto box = m_x.tool("xdotool", {"getactivewindow"});
    ASSERT_TRUE(box);
    ASSERT_NE(box->trimmed(), m_window) << "the question did not come up";
    ASSERT_TRUE(m_x.tool("xdotool", {"key", "--window", box->trimmed(), "alt+n"}));
    QThread::msleep(600);
    EXPECT_EQ(m_program.state(), QProcess::Running);
    // The main window has the focus again and closes at once: nothing runs.
    ASSERT_TRUE(m_x.tool("wmctrl", {"-i", "-c", m_window}));
    ASSERT_TRUE(ends(10000)) << "the program did not end";
    EXPECT_EQ(chipAfter(), m_before);
}

TEST_F(WriteOnXDisplay, ASilentBoardStillLetsTheProgramEnd) {
    // No board at all behind COM1 once the erase has begun: the reply time-outs end it.
    startBoard();
    launch();
    startBlockWrite();
    QThread::msleep(1500);
    m_board.reset();  // the board goes away in the middle of the write
    ASSERT_TRUE(m_x.tool("wmctrl", {"-i", "-c", m_window}));
    QThread::msleep(500);
    if (m_program.state() == QProcess::Running) {
        const auto box = m_x.tool("xdotool", {"getactivewindow"});
        if (box && box->trimmed() != m_window)
            m_x.tool("xdotool", {"key", "--window", box->trimmed(), "alt+y"});
    }
    EXPECT_TRUE(ends(15000)) << "the program hung";
}

}  // namespace
}  // namespace zanto
