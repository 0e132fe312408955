// The program as a user starts it on an X display, with a real decorating window manager
// (openbox) and without one: where its main window comes back to, and whether the start-up
// stop box can be seen and clicked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <string>
#include <vector>

#include "XSession.h"
#include "buffer/DeviceState.h"
#include "hexfile/IntelHex.h"
#include "support/Images.h"

namespace zanto {
namespace {

using test::XSession;

const QString kProgram = QStringLiteral(ZANTO_BIN_DIR "/zanto");

class OnXDisplay : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const QString missing = XSession::missingTool();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString() << " is not installed";
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(QDir().mkpath(m_tmp.filePath("run")));
        QFile::setPermissions(m_tmp.filePath("run"), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner);
        ASSERT_TRUE(m_x.start(GetParam())) << "X server or window manager did not start";
    }

    QString settingsFile() const { return m_tmp.filePath("config/zanto/zanto.conf"); }

    // Starts `program` as the user would on this display, with this test's own settings.
    void launch(QProcess& process, const QString& program) {
        QProcessEnvironment env = m_x.environment();
        env.insert("XDG_CONFIG_HOME", m_tmp.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_tmp.filePath("run"));
        // The system's D-Bus and font libraries keep buffers to the end of the process; in a
        // sanitizer build the leak report would make the program's exit status 1.
        const QString suppressions = m_tmp.filePath("lsan.supp");
        QFile file(suppressions);
        if (file.open(QIODevice::WriteOnly))
            file.write("leak:libdbus-1.so\nleak:libfontconfig.so\n");
        env.insert("LSAN_OPTIONS", "suppressions=" + suppressions);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        XSession::dieWithTest(process);
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // The window's frame on the screen once the window manager has done with it: the same in
    // two looks apart. A busy machine may take a while to map and place it.
    QRect settledRect(const QString& window) const {
        QRect last;
        XSession::waitFor(
            [&] {
                const QRect first = m_x.frameRect(window).value_or(QRect());
                QThread::msleep(200);
                last = m_x.frameRect(window).value_or(QRect());
                return !last.isEmpty() && last == first;
            },
            15000);
        return last;
    }

    // The window that has the keyboard, "" when none does.
    QString activeWindow() const {
        return m_x.tool("xdotool", {"getactivewindow"}).value_or(QString()).trimmed();
    }

    static void expectEnds(QProcess& process) {
        const bool ended = process.waitForFinished(10000);
        if (!ended) process.kill();
        EXPECT_TRUE(ended) << "the program did not end";
    }

    QTemporaryDir m_tmp;
    XSession m_x;
};

TEST_P(OnXDisplay, StartsAndClosesLeaveTheSavedPositionWhereItWas) {
    {
        QSettings seed(settingsFile(), QSettings::IniFormat);
        seed.setValue("Settings/MainLeft", "1500");  // 100 pixels at 96 dpi
        seed.setValue("Settings/MainTop", "1200");
    }
    // Each run under a window manager would lose a title bar's height; without one the check is
    // only that nothing moves, which a few runs show.
    const int runs = GetParam() ? 10 : 3;
    for (int run = 0; run < runs; ++run) {
        QProcess program;
        launch(program, kProgram);
        const auto window = m_x.waitForWindow("Serial EEPROM Programmer");
        ASSERT_TRUE(window) << "run " << run << ": no main window";
        // A user looks at the window before closing it; by then the frame is where it stays.
        const QPoint framePlace(100, 80);  // the twips above at 96 dpi
        XSession::waitFor([&] { return m_x.framePosition(*window) == framePlace; }, 15000);
        if (GetParam()) {
            // The frame's close box, as the window manager passes it on.
            ASSERT_TRUE(m_x.tool("wmctrl", {"-i", "-c", *window}));
        } else {
            // No frame to close it by: File > Exit from the keyboard.
            ASSERT_TRUE(m_x.tool("xdotool", {"windowfocus", "--sync", *window}));
            ASSERT_TRUE(m_x.tool("xdotool", {"key", "--delay", "100", "alt+f", "x"}));
        }
        expectEnds(program);
        QSettings saved(settingsFile(), QSettings::IniFormat);
        ASSERT_EQ(saved.value("Settings/MainLeft").toString().toStdString(), "1500")
            << "after run " << run;
        ASSERT_EQ(saved.value("Settings/MainTop").toString().toStdString(), "1200")
            << "after run " << run;
    }
}

TEST_P(OnXDisplay, TheMissingDeviceFileBoxIsOnTopAndTakesTheMouse) {
    // The program alone in a folder: no zanto.ini beside it.
    const QString lonely = m_tmp.filePath("bin/zanto");
    ASSERT_TRUE(QDir().mkpath(m_tmp.filePath("bin")));
    ASSERT_TRUE(QFile::copy(kProgram, lonely));
    QProcess program;
    launch(program, lonely);
    const auto box =
        m_x.waitForWindow(QStringLiteral("シリアルＥＥＰＲＯＭプログラマー メッセージ"));
    ASSERT_TRUE(box) << "no stop box";
    settledRect(*box);
    const auto g = m_x.geometry(*box);
    ASSERT_TRUE(g);
    // Its middle is where the splash would lie, both centred on the screen.
    EXPECT_TRUE(m_x.pointerReaches(*box, g->x + g->width / 2, g->y + g->height / 2))
        << "something lies over the box";
    ASSERT_TRUE(m_x.tool("xdotool", {"click", "1"}));
    QThread::msleep(200);
    // The click gave it the keyboard: Return answers OK and the program ends.
    ASSERT_TRUE(m_x.tool("xdotool", {"key", "Return"}));
    expectEnds(program);
    EXPECT_EQ(program.exitCode(), 0);
}

// The main window low on the right of the screen: the verify list opens beside it, not over
// it, and the help window wholly on the screen, though centred on the main window it would not
// be.
TEST_P(OnXDisplay, TheVerifyListAndTheHelpOpenBesideTheWindowAndOnTheScreen) {
    {
        QSettings seed(settingsFile(), QSettings::IniFormat);
        seed.setValue("Settings/MainLeft", "6000");  // 400 pixels at 96 dpi
        seed.setValue("Settings/MainTop", "6000");
    }
    QProcess program;
    launch(program, kProgram);
    const auto window = m_x.waitForWindow("Serial EEPROM Programmer");
    ASSERT_TRUE(window) << "no main window";
    const QRect screen(0, 0, 1280, 1024);
    auto rect = [&](const QString& id) { return settledRect(id); };
    const QRect main = rect(*window);
    ASSERT_FALSE(main.isEmpty());

    ASSERT_TRUE(m_x.tool("xdotool", {"windowfocus", "--sync", *window}));
    ASSERT_TRUE(m_x.tool("xdotool", {"key", "--delay", "150", "alt+c", "l"}));
    const auto list = m_x.waitForWindow(QStringLiteral("ベリファイ結果"));
    ASSERT_TRUE(list) << "no verify list";
    const QRect listRect = rect(*list);
    EXPECT_FALSE(listRect.intersects(main))
        << "list at " << listRect.x() << "," << listRect.y() << " " << listRect.width() << "x"
        << listRect.height() << ", window at " << main.x() << "," << main.y() << " " << main.width()
        << "x" << main.height();
    EXPECT_TRUE(screen.contains(listRect));

    ASSERT_TRUE(m_x.tool("xdotool", {"windowfocus", "--sync", *window}));
    ASSERT_TRUE(m_x.tool("xdotool", {"key", "--delay", "150", "alt+h", "c"}));
    const auto help = m_x.waitForWindow(QStringLiteral("ヘルプ"));
    ASSERT_TRUE(help) << "no help window";
    const QRect helpRect = rect(*help);
    EXPECT_TRUE(screen.contains(helpRect)) << "help at " << helpRect.x() << "," << helpRect.y()
                                           << " " << helpRect.width() << "x" << helpRect.height();

    if (GetParam()) {
        ASSERT_TRUE(m_x.tool("wmctrl", {"-i", "-c", *window}));
    } else {
        ASSERT_TRUE(m_x.tool("xdotool", {"windowfocus", "--sync", *window}));
        ASSERT_TRUE(m_x.tool("xdotool", {"key", "--delay", "100", "alt+f", "x"}));
    }
    expectEnds(program);
}

// As a user does it from the keyboard: a file opened leaves nothing unsaved, so Exit asks
// nothing; Ctrl+G from the Hex box (where the focus starts, as after a click on a cell), then two
// hex digits edit the byte gone to, which a save puts into the file.
TEST_P(OnXDisplay, OpenGoToTypeSaveAndExitFromTheKeyboard) {
    if (!GetParam()) GTEST_SKIP() << "the keys are driven through the window manager's focus";
    std::vector<std::uint8_t> image(128);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 3);
    const QString loaded = m_tmp.filePath("image.hex");
    const QString saved = m_tmp.filePath("saved.hex");
    {
        QFile f(loaded);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(test::hexImage(image)));
    }
    QProcess program;
    launch(program, kProgram);
    const auto window = m_x.waitForWindow("Serial EEPROM Programmer");
    ASSERT_TRUE(window) << "no main window";
    auto title = [&] { return m_x.netWmName(*window).value_or(QString()); };
    auto keys = [&](const QStringList& k) {
        ASSERT_TRUE(m_x.tool("xdotool", QStringList{"windowfocus", "--sync", *window}));
        ASSERT_TRUE(m_x.tool("xdotool", QStringList{"key", "--delay", "80"} + k));
    };
    auto typeIntoDialog = [&](const QString& text) {
        // The dialog up and given the keyboard, then a moment for its name box to get it.
        ASSERT_TRUE(XSession::waitFor(
            [&] {
                const QString active = activeWindow();
                return !active.isEmpty() && active != *window;
            },
            20000))
            << "no dialog came up";
        QThread::msleep(300);
        ASSERT_TRUE(m_x.tool("xdotool", {"key", "ctrl+a"}));
        ASSERT_TRUE(m_x.tool("xdotool", {"type", "--delay", "20", text}));
        ASSERT_TRUE(m_x.tool("xdotool", {"key", "Return"}));
    };

    keys({"ctrl+o"});
    typeIntoDialog(loaded);
    EXPECT_TRUE(XSession::waitFor([&] { return title().endsWith(loaded); }, 5000))
        << "caption " << title().toStdString() << ": loaded, nothing unsaved";

    keys({"ctrl+g"});
    typeIntoDialog(QStringLiteral("10"));
    ASSERT_TRUE(XSession::waitFor([&] { return activeWindow() == *window; }, 20000))
        << "the Go To dialog stayed";
    keys({"7", "f"});
    EXPECT_TRUE(XSession::waitFor([&] { return title().endsWith('*'); }, 3000))
        << "caption " << title().toStdString() << ": the typed byte is an edit";

    keys({"ctrl+s"});
    typeIntoDialog(saved);
    ASSERT_TRUE(XSession::waitFor([&] { return QFile::exists(saved); }, 5000)) << "not saved";
    EXPECT_TRUE(XSession::waitFor([&] { return title().endsWith(saved); }, 3000));

    keys({"alt+f", "x"});
    expectEnds(program);  // no question came in the way

    DeviceState back;
    back.MemSize = 17;
    ASSERT_TRUE(LoadHexFile(saved.toStdString(), back).loaded);
    for (std::size_t i = 0; i < image.size(); ++i)
        EXPECT_EQ(back.DataBuf[i], i == 0x10 ? 0x7F : image[i]) << "address " << i;
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, OnXDisplay, ::testing::Bool(),
                         [](const auto& tp) {
                             return std::string(tp.param ? "openbox" : "noWindowManager");
                         });

}  // namespace
}  // namespace zanto
