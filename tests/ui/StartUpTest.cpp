// The start routine and shutdown: caption, missing device file, a second copy, the window
// position saved at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "CmdTestSupport.h"
#include "UiTestSupport.h"
#include "ui/StartUp.h"
#include "ui/frmAbout.h"
#include "ui/frmSplash.h"

namespace zanto::test {
namespace {

// Runs a real Application through start() and shutdown inside the test process, with two temporary
// folders serving as its program folder and its lock folder. The fixture tests take their settings
// from options(), whose callbacks collect stop messages in m_messages and count process ends in
// m_processEnds, so neither a box nor an exit disturbs the run. A new program folder holds no
// device file, so a test that expects start() to succeed must first call shipDeviceFile() or write
// its own zanto.ini. Tests that need no fixture check the lock folder, program folder, title and
// File > Exit on their own.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // Saved before the assertions below because start() makes the program folder the current
        // directory. TearDown restores it before the temporary folders are removed, even when an
        // assertion here fails.
        m_cwd = QDir::currentPath();
        ASSERT_TRUE(m_program.isValid());
        ASSERT_TRUE(m_runtime.isValid());
    }
    void TearDown() override { QDir::setCurrent(m_cwd); }

    void shipDeviceFile() {
        // QFile::copy never overwrites, so a second call within one test would fail. The assertion
        // only leaves this helper; the calling test carries on and fails at its own start().
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZANTO_SOURCE_DIR "/data/zanto.ini"),
                                m_program.filePath("zanto.ini")));
    }
    Application::Options options() {
        // The braces fill the Options members by position, so this order must follow their
        // declaration. Both callbacks capture the fixture, which is fine as long as each
        // Application is a local of the test body.
        return {m_program.path(), m_runtime.path(),
                [this](const QString& title, const QString& text) {
                    m_messages.push_back({title, text});
                },
                [this] { ++m_processEnds; }};
    }

    QString m_cwd;
    QTemporaryDir m_program;
    QTemporaryDir m_runtime;
    // Title and text of each stop message, in order. Two Applications built from options() in the
    // same test share this list and the counter below.
    std::vector<std::pair<QString, QString>> m_messages;
    int m_processEnds = 0;  // times the program would have ended the process
};

TEST_F(StartUp, ShowsTheMainWindowWithTheTitleEndingInTwoBlanks) {
    shipDeviceFile();
    RecordingSettings settings;
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    frmMain* w = program.mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(program.splash()->isVisible());
    EXPECT_EQ(w->windowTitle(), "Serial EEPROM Programmer Ver " ZANTO_PROJECT_VERSION "  ");
    EXPECT_EQ(w->AppTitle(), "Serial EEPROM Programmer Ver " ZANTO_PROJECT_VERSION "  ");
    EXPECT_TRUE(m_messages.empty());
    // The shipped file's first device, its 128-byte grid and the panel brought up to date.
    EXPECT_EQ(w->Combo_device()->currentIndex(), 0);
    // The grid shows 16 bytes a row, so the first device's 128 bytes make 128 / 16 = 8 rows.
    EXPECT_EQ(w->gridModel()->rowCount(), 8);
    EXPECT_EQ(w->panelText(3), "アドレス:0");
    EXPECT_EQ(w->Text_modify_hex()->text(), "FF");
    EXPECT_EQ(program.about()->lblVersion()->text(), "Ver " ZANTO_PROJECT_VERSION);
    EXPECT_EQ(program.about()->lblTitle()->text(), "ZANTO");
    EXPECT_TRUE(program.about()->Label_zanto_rev()->text().startsWith("ZANTO.INI  Ver"));
    EXPECT_TRUE(program.about()->lblDisclaimer()->text().startsWith("ｻﾎﾟｰﾄﾍﾟｰｼﾞ : http"));
    EXPECT_EQ(w->Label_eepini()->text(), program.about()->Label_zanto_rev()->text());
    // The program folder became the current directory.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(m_program.path()).canonicalPath());
    EXPECT_EQ(w->AppPath(), QDir(m_program.path()).absolutePath().toStdString() + "/");
}

TEST_F(StartUp, MissingDeviceFileShowsTheMessageAndEnds) {
    RecordingSettings settings;
    Application program(settings, options());
    EXPECT_FALSE(program.start());
    EXPECT_EQ(program.mainWindow(), nullptr);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].first, "シリアルＥＥＰＲＯＭプログラマー メッセージ");
    const QString folder = QDir(m_program.path()).absolutePath() + "/";
    // The whole text is compared, including the run of blanks before the line break, so any change
    // to the message's spacing has to be made here too.
    EXPECT_EQ(m_messages[0].second, folder +
                                        "内に zanto.iniファイルがありませんので         \r\n"
                                        "シリアルＥＥＰＲＯＭプログラマーの起動を中止しました。");
    EXPECT_EQ(settings.saves, 0);
}

TEST_F(StartUp, AFolderNamedZantoIniIsNoDeviceFile) {
    // A folder passes a plain existence check, so this start is refused only if the program also
    // looks at what kind of entry it found.
    ASSERT_TRUE(QDir(m_program.path()).mkdir("zanto.ini"));
    RecordingSettings settings;
    Application program(settings, options());
    EXPECT_FALSE(program.start());
    EXPECT_EQ(m_messages.size(), 1u);
}

// A pipe in the device file's place would hold the start for ever on the open.
TEST_F(StartUp, APipeNamedZantoIniIsRefusedAtOnce) {
    const QString ini = m_program.filePath("zanto.ini");
    ASSERT_EQ(::mkfifo(ini.toLocal8Bit().constData(), 0600), 0);
    RecordingSettings settings;
    Application program(settings, options());
    EXPECT_FALSE(program.start());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].first, "シリアルＥＥＰＲＯＭプログラマー メッセージ");
    const QString path = QDir(m_program.path()).absolutePath() + "/zanto.ini";
    // A file that is present but unusable gets a different text from a missing one: it names the
    // full path and the reason.
    EXPECT_EQ(m_messages[0].second, "デバイス定義ファイルを読み込めません: " + path +
                                        " (通常のファイルではありません (名前付きパイプ))");
}

TEST_F(StartUp, RowsPastTheTablesLimitAreSaidInPanelOne) {
    QFile f(m_program.filePath("zanto.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Ver 1\r\n");
    // 103 rows against the limit of 101 leave 2 over, which is the count expected in the panel
    // text below.
    for (int i = 0; i < 103; ++i)
        f.write(QStringLiteral("D%1 (x) 2 8 8 1 0 n\r\n").arg(i).toLatin1());
    f.close();
    RecordingSettings settings;
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    const std::string panel = program.mainWindow()->panelText(1);
    EXPECT_NE(panel.find("デバイス定義ファイルの 101 件を超える 2 行を無視しました。"),
              std::string::npos)
        << panel;
}

TEST_F(StartUp, ASecondCopyEndsSilentlyAndChangesNoSetting) {
    shipDeviceFile();
    RecordingSettings first;
    // Stays alive to the end of the test and so keeps holding the lock in the runtime folder that
    // both copies share.
    Application running(first, options());
    ASSERT_TRUE(running.start());
    RecordingSettings second;
    Application another(second, options());
    EXPECT_FALSE(another.start());
    EXPECT_EQ(another.mainWindow(), nullptr);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(second.saves, 0);
}

// The lock cannot be made here (its folder would lie under a file): that is no second copy.
TEST_F(StartUp, ALockThatCannotBeMadeDoesNotStopTheProgram) {
    shipDeviceFile();
    QFile blocker(QDir(m_runtime.path()).filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Application::Options o = options();
    // No folder can be created below a plain file, whatever rights the user running the test has,
    // so making the lock fails reliably even for root.
    o.lockDir = blocker.fileName() + "/zanto";
    RecordingSettings settings;
    Application program(settings, o);
    EXPECT_TRUE(program.start());
    EXPECT_NE(program.mainWindow(), nullptr);
    EXPECT_TRUE(m_messages.empty());
}

TEST(LockFolder, InTheRuntimeFolderElseOneOfThisUsersOwn) {
    EXPECT_EQ(DefaultLockDir("/run/user/1000"), "/run/user/1000/zanto");
    // An empty runtime folder selects the fallback in the temporary folder, with the user id
    // appended: user 1000 gets "zanto-1000" there. Without the id, all users of the machine would
    // meet in one folder and could hold up each other's start.
    const QString fallback = DefaultLockDir(QString());
    const QString shared =
        QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/zanto");
    EXPECT_NE(fallback, shared);
    EXPECT_EQ(fallback, shared + "-" + QString::number(::getuid()));
}

// The splash stays on top: the stop message comes with the splash gone and stays on top
// itself, so nothing can cover it (tried under a window manager in WindowManagerTest.cpp).
TEST_F(StartUp, TheMissingDeviceFileBoxOpensWithNothingAboveIt) {
    Application::Options o = options();
    o.showStop = nullptr;  // the program's own message box
    RecordingSettings settings;
    Application program(settings, o);
    bool seen = false;
    // This and onTop start at the values that fail the test, so a box that was never examined
    // cannot pass by accident.
    bool splashShown = true;
    bool onTop = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QTimer poll;
    // start() does not return while its message box is open, so the box can only be examined from
    // a timer that fires inside the box's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = true;
        splashShown = program.splash()->isVisible();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        icon = box->icon();
        text = box->text();
        // Closing the box is what lets start() return; without it the test would hang here.
        box->reject();
    });
    poll.start(10);
    EXPECT_FALSE(program.start());
    poll.stop();
    ASSERT_TRUE(seen);
    EXPECT_FALSE(splashShown);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_TRUE(text.endsWith("シリアルＥＥＰＲＯＭプログラマーの起動を中止しました。"));
}

TEST_F(StartUp, ALockLeftByAnEndedCopyIsTakenOver) {
    shipDeviceFile();
    {
        RecordingSettings settings;
        // Destroyed at the closing brace without its window ever being closed, so the lock has to
        // be free again through the destructor alone.
        Application ended(settings, options());
        ASSERT_TRUE(ended.start());
    }
    RecordingSettings settings;
    Application next(settings, options());
    EXPECT_TRUE(next.start());
}

TEST_F(StartUp, ACleanExitRemovesTheLockAndAStaleLockNeverStopsAStart) {
    shipDeviceFile();
    const QString lock = m_runtime.path() + "/zanto.lock";
    // What a copy that was killed leaves: a lock naming a process that is gone.
    {
        QFile stale(lock);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // The id 2147483646 is far above the process ids Linux hands out, so no live process can
        // match it. The host name is this machine's own, so the entry does not look like a lock
        // held from elsewhere. The file is flushed and closed at the end of this block, before
        // start() looks at it.
        stale.write("2147483646\nzanto\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    RecordingSettings settings;
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(QFileInfo::exists(lock)) << "held while the program runs";
    program.mainWindow()->close();
    EXPECT_EQ(m_processEnds, 1);
    // The Application object still exists at this point, so the lock must be removed on the exit
    // path itself. A process that really ends there would not get as far as the destructor.
    EXPECT_FALSE(QFileInfo::exists(lock)) << "the lock file outlived the program";
}

TEST_F(StartUp, ClosingSavesThePositionUnlessMinimized) {
    shipDeviceFile();
    RecordingSettings settings;
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    frmMain* w = program.mainWindow();
    int ends = 0;
    QObject::connect(w, &frmMain::unloaded, [&] { ++ends; });
    // The position is stored in twips. At 96 dpi a pixel is 15 twips, so 1500 and 3000 become 100
    // and 200 pixels and convert back without a rounding loss.
    w->move(QPoint(w->twipsToPixelsX(1500), w->twipsToPixelsY(3000)));
    w->close();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(m_processEnds, 1);
    EXPECT_EQ(settings.get("MainLeft"), "1500");
    EXPECT_EQ(settings.get("MainTop"), "3000");

    // Marker values: if closing the minimized window saved a position, it would overwrite them.
    settings.set("MainLeft", "111");
    settings.set("MainTop", "222");
    w->show();
    w->showMinimized();
    w->close();
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(m_processEnds, 2);
    EXPECT_EQ(settings.get("MainLeft"), "111");
    EXPECT_EQ(settings.get("MainTop"), "222");
}

// Closing during a chip operation (the window busy, its loop running) asks first; "yes" stops
// the transfer, and the process ends once it has stopped, with only the position saved.
TEST_F(StartUp, ClosingWhileBusyAsksThenEndsOnceTheTransferStops) {
    shipDeviceFile();
    RecordingSettings settings;
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    frmMain* w = program.mainWindow();
    w->setBusy(true);
    // Counted from here so that only the saves made by closing are compared below.
    const int savesBefore = settings.saves;
    test::BoxAnswerer answers(QMessageBox::Yes);
    // Stays -1 if the handler never ran; 0 shows that it did and that the exit action had not been
    // called by the time trigger() returned.
    int endsInsideTheLoop = -1;
    // A handler's loop: the close arrives while it is still processing events.
    QTimer::singleShot(0, w, [&] {
        w->findChild<QAction*>("mnuFileExit")->trigger();
        endsInsideTheLoop = m_processEnds;
    });
    // A busy machine may take a while to show the question and answer it.
    (void)QTest::qWaitFor([&] { return !answers.seen().empty() && w->cancelRequested(); }, 10000);
    EXPECT_EQ(endsInsideTheLoop, 0);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "転送中です。中止して終了しますか？");
    EXPECT_TRUE(w->cancelRequested());
    EXPECT_EQ(m_processEnds, 0);  // the transfer is still on its way to a safe point
    // Leaving the busy state is what releases the pending close. The end arrives through the event
    // loop, hence the wait that follows.
    w->setBusy(false);
    (void)QTest::qWaitFor([&] { return m_processEnds > 0; }, 10000);
    EXPECT_EQ(m_processEnds, 1);
    EXPECT_EQ(settings.saves - savesBefore, 2);  // MainLeft and MainTop, nothing else
    EXPECT_TRUE(settings.has("MainLeft"));
    EXPECT_TRUE(settings.has("MainTop"));
}

TEST(ProgramFolder, OneTrailingSeparator) {
    // ProgramFolder also changes the current directory, as the check on "/" below shows, so the
    // old one is kept and put back.
    const QString cwd = QDir::currentPath();
    QTemporaryDir dir;
    EXPECT_EQ(ProgramFolder(dir.path()), QDir(dir.path()).absolutePath().toStdString() + "/");
    EXPECT_EQ(ProgramFolder(dir.path() + "/"), QDir(dir.path()).absolutePath().toStdString() + "/");
    // The root already ends in a separator and must not get a second one.
    EXPECT_EQ(ProgramFolder("/"), "/");
    EXPECT_EQ(QDir::currentPath(), "/");
    QDir::setCurrent(cwd);
}

TEST(AppTitle, VersionTextAndTwoBlanks) {
    EXPECT_EQ(MakeAppTitle("Ver 1.2.10"), "Serial EEPROM Programmer Ver 1.2.10  ");
}

}  // namespace
}  // namespace zanto::test

namespace zanto::test {
namespace {

TEST(Shutdown, FileExitUnloadsTheWindowAndSavesItsPosition) {
    MainWindowRig rig;
    int ends = 0;
    QObject::connect(rig.window.get(), &frmMain::unloaded, [&] { ++ends; });
    // trigger() runs the whole unload before it returns, so the checks below need no waiting.
    rig.window->findChild<QAction*>("mnuFileExit")->trigger();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_TRUE(rig.settings.has("MainLeft"));
    EXPECT_TRUE(rig.settings.has("MainTop"));
}

}  // namespace
}  // namespace zanto::test
