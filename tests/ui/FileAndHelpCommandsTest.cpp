// The File menu's Intel HEX load and save with their dialogs driven as a user would, and the Help
// menu's contents, on the real program window (no board needed).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "CmdTestSupport.h"
#include "buffer/DeviceState.h"
#include "i18n/Language.h"
#include "support/Images.h"
#include "ui/HelpWindow.h"
#include "ui/HexDialogs.h"
#include "ui/QtSettingsStore.h"
#include "ui/StartUp.h"
#include "ui/frmMain.h"

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The file a 16-byte-record writer gives, from the test support's own HEX builder.
std::string expectedHex(const Bytes& data) {
    return test::hexImage(data);
}

// Reads raw bytes without the Text flag, so CR LF line ends survive into the comparison. A file
// that can't be opened gives a marker text instead of an empty string, so a failed comparison
// shows the cause.
std::string readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
    return f.readAll().toStdString();
}

// The filter lines a file dialog shows the user.
QStringList shownFilters(QFileDialog* fd) {
    // The filter box is found by the object name Qt gives it in its own widget dialog. If there is
    // no such box, the result is an empty list and the caller's comparison fails instead of
    // crashing.
    QStringList shown;
    if (auto* box = fd->findChild<QComboBox*>("fileTypeCombo")) {
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
    }
    return shown;
}

// The file is opened in binary, so the "\r\n" in the texts is written as it stands. The QFile
// closes on return, which flushes the contents before the program under test reads them. A failed
// ASSERT here leaves this helper but not the test that called it.
void writeText(const QString& path, const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// Gives the tests a started program with a 256-byte device selected and a buffer whose contents
// are known. A test first queues its answers on a ModalDriver, then clicks a button through save()
// or open(), then looks at the status panel, caption, buffer, settings and files.
class FileCommands : public test::StartedAppTest {
protected:
    void SetUp() override {
        startApp({"files/sub"});
        // A fatal failure inside startApp returns from that call alone. Without this check the
        // lines below would go on with a window that may not have been set up.
        if (HasFatalFailure()) return;
        // The row is looked up by name, so the tests do not depend on the order of the device
        // table. The size check after the loop confirms that the selection left a 256-byte buffer.
        const auto& rows = w->deviceTable().DevTable;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Name == "24C02") w->selectDevice(static_cast<int>(i));
        ASSERT_EQ(state().DataBuf.size(), 256u);
        // Byte i holds the value i, so a wrong offset or a changed buffer shows up at once. Later
        // tests rely on this when they expect grid cell (1, 2), which shows byte 1, to read 0x01.
        for (std::size_t i = 0; i < 256; ++i)
            state().DataBuf[i] = static_cast<std::uint8_t>(i);
        // The buffer was written directly, behind the window's back, so the grid has to be filled
        // again before its cells can be compared.
        w->GridFill();
    }

    DeviceState& state() { return m_app->state(); }
    std::string panel1() const { return w->panelText(1); }
    // The default "-" tells a key that was not stored from one stored as empty. Tests use it to
    // prove that a cancelled action left the folder setting alone.
    std::string setting(const char* key) const { return m_settings->read("Settings", key, "-"); }
    QString file(const QString& name) const { return m_tmp.filePath("files/" + name); }

    // Types `text` into the next file dialog's name box and accepts it; `look` sees the dialog
    // as it was offered.
    static void type(test::ModalDriver& driver, const QString& text,
                     std::function<void(QFileDialog*)> look = {}) {
        driver.thenTypeFileName(text, std::move(look));
    }
    static void cancelDialog(test::ModalDriver& driver) {
        driver.then([](QDialog* d) { d->reject(); });
    }

    // The click does not return until the dialogs it opens are finished, so the answers must be
    // queued on a driver beforehand, and the results can be checked right after the call.
    void save() { QTest::mouseClick(w->Cmd_SaveAs(), Qt::LeftButton); }
    void open() { QTest::mouseClick(w->Cmd_Open(), Qt::LeftButton); }
};

// The input is a bar-separated list of label and pattern pairs. Qt takes its patterns from the
// last parentheses of a filter line, and there "*.*" would require a dot in the name, so it has to
// become "*".
TEST_F(FileCommands, FilterPairsBecomeQtFilters) {
    // Shown as written; what each filter matches in the last parentheses, "*.*" being every file.
    EXPECT_EQ(QtNameFilters(QStringLiteral("Hexファイル|*.HEX|全てのファイル|*.*|")),
              QStringList({QStringLiteral("Hexファイル (*.HEX) (*.HEX)"),
                           QStringLiteral("全てのファイル (*.*) (*)")}));
    // Semicolons between patterns become spaces. B has an empty pattern, so no filter line comes
    // out for it.
    EXPECT_EQ(QtNameFilters("A|*.a;*.b|B|"), QStringList({"A (*.a *.b) (*.a *.b)"}));
    // "*.*" is replaced inside a longer list too, while "*.c" beside it stays as it is.
    EXPECT_EQ(QtNameFilters("C|*.*;*.c|"), QStringList({"C (*.* *.c) (* *.c)"}));
    EXPECT_TRUE(QtNameFilters("").isEmpty());
    EXPECT_EQ(FolderOf("/x/y/z.hex"), "/x/y");
    // For a file directly under the root, the folder keeps its slash instead of becoming an empty
    // string.
    EXPECT_EQ(FolderOf("/z.hex"), "/");
}

// The files a file dialog lists in its folder under the filter shown as `filter`.
QStringList listedUnder(QFileDialog* fd, const QString& filter) {
    // Each early exit returns a one-line list naming what was not found, so the caller's
    // comparison reports the step that failed.
    auto* box = fd->findChild<QComboBox*>("fileTypeCombo");
    if (!box) return {"<no filter list>"};
    const int i = box->findText(filter);
    if (i < 0) return {"<no such filter>"};
    box->setCurrentIndex(i);
    // Changing the index from code does not emit activated, which Qt reserves for a user's choice.
    // The dialog applies its filter on that signal, so it is sent by hand.
    emit box->activated(i);
    auto* view = fd->findChild<QListView*>("listView");
    if (!view) return {"<no list>"};
    QStringList listed;
    // The folder is read in the background; its entries come in a moment later.
    for (int tries = 0; tries < 200; ++tries) {
        // Waiting this way runs the event loop, which the dialog needs to receive the folder's
        // entries. The limit is 200 tries of 10 ms, about 2 seconds; after that the last reading
        // is returned and the caller's check fails.
        QTest::qWait(10);
        // Each try reads the list afresh, otherwise entries from earlier tries would pile up as
        // duplicates.
        listed.clear();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            listed << view->model()->index(r, 0, root).data().toString();
        // image.HEX belongs to both filters the test asks for, so its appearance serves as the
        // sign that the folder has been read.
        if (listed.contains("image.HEX")) break;
    }
    listed.sort();
    return listed;
}

TEST_F(FileCommands, AllFilesListsAlsoFilesWithoutAnExtension) {
    writeText(file("image.HEX"), ":00000001FF\r\n");
    writeText(file("README"), "text\n");
    writeText(file("notes.txt"), "text\n");
    w->setPanel(1, "");
    // Load and save keep their folders under separate keys. Both are set here so that either
    // dialog starts in the folder holding the three files.
    m_settings->save("Settings", "OPEN_DIR0", file("").toStdString());
    m_settings->save("Settings", "SAVE_DIR", file("").toStdString());
    for (const bool saving : {false, true}) {
        test::ModalDriver driver;
        QStringList all, hex;
        driver.then([&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(fd, nullptr);
            // The two dialogs write the pattern in different case, "*.hex" for saving and "*.HEX"
            // for loading. image.HEX is expected under both, so the match must not depend on case.
            hex = listedUnder(fd, saving ? "Hexファイル (*.hex)" : "Hexファイル (*.HEX)");
            all = listedUnder(fd, QStringLiteral("全てのファイル (*.*)"));
            d->reject();
        });
        saving ? save() : open();
        EXPECT_EQ(driver.unexpected(), 0);
        // The list was sorted by character code, which puts the capital R of README before the
        // lower-case names. The folder "sub" is listed along with the files.
        EXPECT_EQ(all, QStringList({"README", "image.HEX", "notes.txt", "sub"})) << saving;
        EXPECT_TRUE(hex.contains("image.HEX")) << saving;
        EXPECT_FALSE(hex.contains("README")) << saving;
        EXPECT_FALSE(hex.contains("notes.txt")) << saving;
    }
}

TEST_F(FileCommands, SaveWritesTheBufferAddsTheExtensionAndRemembersTheFolder) {
    test::ModalDriver driver;
    // Set from inside the dialog callback. If the dialog did not come up, the expectations in the
    // callback would be skipped without notice, so the flag is asserted after the save.
    bool offered = false;
    // The name is typed without an extension; the dialog's default suffix turns "dump" into
    // "dump.HEX".
    type(driver, file("sub/dump"), [&](QFileDialog* fd) {
        offered = true;
        EXPECT_EQ(fd->objectName(), kHexSaveDialogName);
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(shownFilters(fd),
                  QStringList({QStringLiteral("Hexファイル (*.hex)"),
                               QStringLiteral("バイナリファイル (*.bin)"),
                               QStringLiteral("Sレコードファイル (*.s19 *.s28 *.s37 *.srec *.mot)"),
                               QStringLiteral("全てのファイル (*.*)")}));
        EXPECT_TRUE(fd->selectedNameFilter().startsWith(QStringLiteral("Hexファイル (*.hex)")));
        EXPECT_EQ(fd->defaultSuffix(), "HEX");
        // Qt's own overwrite question is switched off because the program asks its own; with both,
        // the user would be asked twice.
        EXPECT_TRUE(fd->testOption(QFileDialog::DontConfirmOverwrite));
        // A picture of the dialog is written when the variable names a folder. Without it the test
        // runs the same checks and leaves no picture.
        if (const char* dir = std::getenv("ZANTO_UI_SHOTS")) {
            fd->grab().save(QString::fromLocal8Bit(dir) + "/save-dialog.png");
        }
    });
    save();
    ASSERT_TRUE(offered);
    const QString written = file("sub/dump.HEX");
    ASSERT_TRUE(QFileInfo::exists(written));
    EXPECT_EQ(readText(written), expectedHex(state().DataBuf));
    EXPECT_EQ(panel1(), "ファイルに保存終了。 ");
    EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle() + written.toStdString());
    // The folder of the written file is stored, not the file itself. The tests for a refused and a
    // cancelled save expect this key to stay unset.
    EXPECT_EQ(setting("SAVE_DIR"), file("sub").toStdString());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left on";
    EXPECT_EQ(driver.unexpected(), 0);

    // The next save starts there, with the file just saved in the name box.
    test::ModalDriver again;
    QStringList preset;
    QString folder;
    // The dialog is rejected after its presets have been read, so this second round shows what is
    // offered without writing the file again.
    again.then([&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        preset = fd->selectedFiles();
        folder = fd->directory().absolutePath();
        d->reject();
    });
    save();
    EXPECT_EQ(preset, QStringList({written}));
    EXPECT_EQ(folder, file("sub"));
    EXPECT_EQ(panel1(), "ファイル保存をキャンセルしました。");
}

TEST_F(FileCommands, OverwriteQuestionRefusedLeavesTheFileAlone) {
    const QString target = file("old.hex");
    writeText(target, "keep me\r\n");
    const QString captionBefore = w->windowTitle();
    test::ModalDriver driver;
    // The typed name already has an extension, so no suffix is added and the path hits the
    // existing file, which brings up the overwrite question.
    type(driver, target);
    driver.then([](QDialog* d) {
        if (const char* dir = std::getenv("ZANTO_UI_SHOTS")) {
            d->grab().save(QString::fromLocal8Bit(dir) + "/overwrite.png");
        }
        qobject_cast<QMessageBox*>(d)->button(QMessageBox::Cancel)->click();
    });
    save();
    // Entry 0 is the file dialog and entry 1 the question. The count is asserted because reading
    // entry 1 of a shorter list would be undefined.
    ASSERT_EQ(driver.seen().size(), 2u);
    const auto& ask = driver.seen()[1];
    EXPECT_EQ(ask.text, QStringLiteral("ファイルが存在します。上書きしますか？"));
    EXPECT_EQ(ask.title, QStringLiteral("上書き保存"));
    EXPECT_EQ(ask.icon, QMessageBox::Question);
    EXPECT_EQ(ask.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(readText(target), "keep me\r\n");
    EXPECT_EQ(panel1(), "ファイル保存をキャンセルしました。");
    EXPECT_EQ(w->windowTitle(), captionBefore);
    // Answering Cancel to the question counts as a cancelled save, so even the folder the user had
    // chosen is not remembered.
    EXPECT_EQ(setting("SAVE_DIR"), "-");
}

TEST_F(FileCommands, OverwriteQuestionAcceptedReplacesTheWholeFile) {
    const QString target = file("old.hex");
    // A 16-byte record takes 1+2+4+2+32+2 = 43 characters, so 256 bytes need 16 × 43 = 688 plus
    // line ends and the end record. That is far below 20000, so a save that did not truncate would
    // leave a tail of x's.
    writeText(target, std::string(20000, 'x'));  // longer than the new file
    test::ModalDriver driver;
    type(driver, target);
    driver.thenAnswer(QMessageBox::Ok);
    save();
    EXPECT_EQ(driver.seen().size(), 2u);
    EXPECT_EQ(readText(target), expectedHex(state().DataBuf));
    EXPECT_EQ(panel1(), "ファイルに保存終了。 ");
}

TEST_F(FileCommands, CancelledSaveWritesNothing) {
    const QString captionBefore = w->windowTitle();
    test::ModalDriver driver;
    cancelDialog(driver);
    save();
    EXPECT_EQ(panel1(), "ファイル保存をキャンセルしました。");
    EXPECT_EQ(w->windowTitle(), captionBefore);
    EXPECT_EQ(setting("SAVE_DIR"), "-");
    // QDir::Files leaves out folders, so the existing "sub" does not disturb the check for an
    // empty result.
    EXPECT_TRUE(QDir(m_tmp.filePath("files")).entryList(QDir::Files).isEmpty());
}

TEST_F(FileCommands, FailedSaveIsReportedAndNotShownAsTheWindowsFile) {
    const QString captionBefore = w->windowTitle();
    test::ModalDriver driver;
    // A folder nobody may create files in, not even the superuser.
    type(driver, "/proc/zanto-test.HEX");
    save();
    // A search with rfind from position 0 can match at the start and nowhere else, so this is a
    // test for a prefix. The system's reason that follows it is left open.
    EXPECT_EQ(panel1().rfind("ファイルを保存できませんでした: ", 0), 0u) << panel1();
    EXPECT_EQ(w->windowTitle(), captionBefore);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FileCommands, LoadReplacesTheBufferAndOffersTheFileForSaving) {
    const QString source = file("sub/image.hex");
    // The expected buffer: 0xA0 to 0xBF in the first 32 bytes and 0xFF in the remaining 224.
    Bytes data(256, 0xFF);
    for (std::size_t i = 0; i < 32; ++i)
        data[i] = static_cast<std::uint8_t>(0xA0 + i);
    std::string text = expectedHex(data);
    // ":10002000" begins the record of 16 bytes at address 0x0020. Cutting the text there keeps
    // the records at 0x0000 and 0x0010, and a new end record closes the file, so it holds exactly
    // the first 32 bytes.
    writeText(source, text.substr(0, text.find(":10002000")) + ":00000001FF\r\n");

    test::ModalDriver driver;
    type(driver, source, [](QFileDialog* fd) {
        EXPECT_EQ(fd->objectName(), kHexOpenDialogName);
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(shownFilters(fd),
                  QStringList({QStringLiteral("Hexファイル (*.HEX)"),
                               QStringLiteral("バイナリファイル (*.bin)"),
                               QStringLiteral("Sレコードファイル (*.s19 *.s28 *.s37 *.srec *.mot)"),
                               QStringLiteral("全てのファイル (*.*)")}));
        EXPECT_TRUE(fd->selectedNameFilter().startsWith(QStringLiteral("Hexファイル (*.HEX)")));
        EXPECT_EQ(fd->defaultSuffix(), "HEX");
        EXPECT_EQ(fd->findChild<QLineEdit*>("fileNameEdit")->text(), "*.HEX");
    });
    open();
    EXPECT_EQ(panel1(), "ファイルオープン完了");
    // Bytes the file does not hold are 0xFF again, not what the buffer had before.
    EXPECT_EQ(state().DataBuf, data);
    // With 16 bytes to a grid row, cell (1, 1) is byte 0, the first from the file, and cell (3, 1)
    // is byte 32, the first one the file lacks. The latter held 0x20 before the load.
    EXPECT_EQ(w->gridCellText(1, 1), "0xA0");
    EXPECT_EQ(w->gridCellText(3, 1), "0xFF");
    // Loaded, the buffer is the file's: the caption names it and marks nothing unsaved.
    EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle() + source.toStdString());
    EXPECT_EQ(setting("OPEN_DIR0"), file("sub").toStdString());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A second open, rejected once its folder has been read, shows that the stored folder is used
    // as the starting point.
    test::ModalDriver next;
    QString openFolder;
    next.then([&](QDialog* d) {
        openFolder = qobject_cast<QFileDialog*>(d)->directory().absolutePath();
        d->reject();
    });
    open();
    EXPECT_EQ(openFolder, file("sub"));

    // Nothing has been saved in this test, yet the save dialog must already propose the loaded
    // file, so that edits can go back to where the data came from.
    test::ModalDriver saving;
    QStringList preset;
    saving.then([&](QDialog* d) {
        preset = qobject_cast<QFileDialog*>(d)->selectedFiles();
        d->reject();
    });
    save();
    EXPECT_EQ(preset, QStringList({source}));
}

TEST_F(FileCommands, CancelledOrUnreadableLoadChangesNothing) {
    const Bytes before = state().DataBuf;
    const QString captionBefore = w->windowTitle();
    {
        test::ModalDriver driver;
        cancelDialog(driver);
        open();
    }
    // A cancelled dialog gives this bare sentence. An open that fails on a real path adds the path
    // and the reason, as the pipe test below expects.
    EXPECT_EQ(panel1(), "ファイルをオープンできませんでした。");
    EXPECT_EQ(state().DataBuf, before);
    EXPECT_EQ(w->windowTitle(), captionBefore);
    EXPECT_EQ(setting("OPEN_DIR0"), "-");
    EXPECT_EQ(w->gridCellText(1, 2), "0x01");
}

TEST_F(FileCommands, ReadErrorAfterTheOpenNamesItsReasonOnce) {
    // The file opens, but reading it fails: the process's own memory at address 0 is not mapped.
    const QString source = file("mem.hex");
    // The symbolic link gives the special file an ordinary name with a .hex extension that can be
    // typed into the dialog like any other.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), source));
    const Bytes before = state().DataBuf;
    test::ModalDriver driver;
    type(driver, source);
    open();
    const std::string text = panel1();
    EXPECT_EQ(text.rfind("ファイルを読み込めませんでした: ", 0), 0u) << text;
    // The expected wording is taken from the C++ library for EIO, so the test does not hard-code
    // the text of a system message.
    const std::string reason = std::generic_category().message(EIO);
    const std::size_t first = text.find(reason);
    ASSERT_NE(first, std::string::npos) << text;
    // The search starts again one character after the first hit, so a second occurrence would be
    // found. A message built in two layers could easily add the same reason twice.
    EXPECT_EQ(text.find(reason, first + 1), std::string::npos) << "reason given twice: " << text;
    EXPECT_EQ(state().DataBuf, before);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FileCommands, LoadReportsDataBeyondTheDevice) {
    const QString source = file("big.hex");
    // Twice the size of the selected device: 512 − 256 = 256 bytes do not fit, which is the number
    // looked for in the message.
    Bytes big(512, 0x11);
    writeText(source, expectedHex(big));
    test::ModalDriver driver;
    type(driver, source);
    open();
    EXPECT_EQ(panel1().rfind("ファイルオープン完了", 0), 0u) << panel1();
    EXPECT_NE(panel1().find("256"), std::string::npos) << "says how much was left out";
    // The part that fits is loaded all the same, and the buffer keeps its 256 bytes instead of
    // growing to the size of the file.
    EXPECT_EQ(state().DataBuf, Bytes(256, 0x11));
}

// A load that left data out or met broken lines says so also in a box; a clean one does not.
TEST_F(FileCommands, LoadWarningsAlsoComeInABox) {
    std::string broken = expectedHex(Bytes(256, 0x22));
    // The character before the first line end is the last digit of the first checksum. The
    // record's bytes add up to 0x10 + 16 × 0x22 = 0x230, so its checksum is 0xD0, and flipping the
    // lowest bit of '0' makes it 0xD1.
    broken[broken.find("\r\n") - 1] ^= 1;  // the first record's checksum
    const struct {
        const char* name;
        std::string text;
        bool warned;
    } cases[] = {
        {"clean", expectedHex(Bytes(256, 0x33)), false},
        {"beyond the device", expectedHex(Bytes(512, 0x11)), true},
        {"bad checksum", broken, true},
    };
    for (const auto& c : cases) {
        writeText(file("load.hex"), c.text);
        // The buffer of the case before counts as saved: no question before this load.
        w->setModified(false);
        test::ModalDriver driver;
        type(driver, file("load.hex"));
        // This answer is queued for the clean case as well. There it stays unused, and the count
        // of one dialog below proves that no box came up.
        driver.thenAnswer(QMessageBox::Ok);
        open();
        EXPECT_EQ(panel1().rfind("ファイルオープン完了", 0), 0u) << c.name;
        if (!c.warned) {
            EXPECT_EQ(driver.seen().size(), 1u) << c.name << ": only the file dialog";
            continue;
        }
        ASSERT_EQ(driver.seen().size(), 2u) << c.name;
        const auto& box = driver.seen()[1];
        EXPECT_EQ(box.icon, QMessageBox::Warning) << c.name;
        // The box repeats the status panel word for word, so the two cannot tell the user
        // different things.
        EXPECT_EQ(box.text.toStdString(), panel1()) << c.name;
        EXPECT_EQ(box.title, "zanto") << c.name;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.name;
    }
}

// A named pipe typed into the dialog would block an ordinary open for ever.
TEST_F(FileCommands, PipeIsRefusedAtOnceOnLoadAndSave) {
    const QString pipe = file("pipe.hex");
    // No process has the other end of the pipe open, so a plain blocking open would wait here and
    // hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const Bytes before = state().DataBuf;
    const QString captionBefore = w->windowTitle();
    {
        test::ModalDriver driver;
        type(driver, pipe);
        open();
    }
    EXPECT_EQ(panel1(), "ファイルをオープンできませんでした: " + pipe.toStdString() +
                            " (通常のファイルではありません (名前付きパイプ))");
    EXPECT_EQ(state().DataBuf, before);
    EXPECT_EQ(w->windowTitle(), captionBefore);
    {
        test::ModalDriver driver;
        type(driver, pipe);
        driver.thenAnswer(QMessageBox::Ok);  // it exists: the overwrite question comes first
        save();
    }
    EXPECT_EQ(panel1(), "ファイルを保存できませんでした: " + pipe.toStdString() +
                            " (通常のファイルではありません (名前付きパイプ))");
    EXPECT_EQ(w->windowTitle(), captionBefore);
    // Although the overwrite question was answered with Ok, the pipe must still exist: the refusal
    // comes before anything is removed at that path.
    EXPECT_TRUE(QFileInfo(pipe).exists());
}

// A text file or a binary image holds no Intel HEX data record: loading it would replace the
// user's buffer with 0xFF and report success.
TEST_F(FileCommands, FileWithoutHexRecordsKeepsBufferCaptionAndChecksum) {
    const QString notes = file("notes.txt");
    // The second line starts with a colon, as a record does, but no hex digits follow. It checks
    // that a colon alone is not taken for data.
    writeText(notes, "Shopping list\r\n: milk\r\n");
    const Bytes before = state().DataBuf;
    const QString captionBefore = w->windowTitle();
    // The checksum label is derived from the buffer, so it is recorded to show that a refused load
    // does not recalculate it over other contents.
    const QString sumBefore = w->LblCheckSUM()->text();
    test::ModalDriver driver;
    type(driver, notes);
    open();
    EXPECT_EQ(panel1(),
              "ファイルに有効な Intel HEX のデータレコードがありません: " + notes.toStdString());
    EXPECT_EQ(state().DataBuf, before);
    EXPECT_EQ(w->windowTitle(), captionBefore);
    EXPECT_EQ(w->LblCheckSUM()->text(), sumBefore);
    EXPECT_EQ(w->gridCellText(1, 2), "0x01");
}

// --- Help

TEST_F(FileCommands, HelpShowsTheManualAtItsContents) {
    // No answers are queued because the help window is not modal: the menu call returns while the
    // window stays open, and the empty list below shows that no message box came up either.
    test::ModalDriver driver;
    w->mnuHelpContents_Click();
    EXPECT_TRUE(driver.seen().empty());
    // The help window is a child of the main window, which is how it is found here, and still a
    // separate top-level window.
    auto* help = w->findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(help->shownFile(), QStringLiteral(ZANTO_BIN_DIR "/zanto.html"));
    EXPECT_EQ(help->browser()->verticalScrollBar()->value(), 0) << "opened at the contents";
    const QString text = help->browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("目次")));
    // The manual explains what the window says.
    for (const char* message :
         {"指定した通信ポートは使用できませんでした。", "プログラマ接続確認エラー。",
          "ライター未接続", "24Cxx ACK error", "読み出し終了。", "書き込み終了。", "Finsh",
          "ファイル保存をキャンセルしました。", "ファイルをオープンできませんでした。",
          "ＰＣのバッファをクリアしました。", "dialout", "zanto-board-sim"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(message))) << message;
    }
    if (const char* dir = std::getenv("ZANTO_UI_SHOTS")) {
        help->grab().save(QString::fromLocal8Bit(dir) + "/help.png");
    }
    // Asked again, the same window comes back.
    w->mnuHelpContents_Click();
    // A second request must reuse the first window; a new one for each click would show up here as
    // a count of 2.
    EXPECT_EQ(w->findChildren<HelpWindow*>().size(), 1);
}

// In English the English manual opens, without a Japanese character, and it names the
// window's messages as the English window shows them.
TEST_F(FileCommands, AnEnglishWindowOpensTheEnglishManual) {
    ASSERT_TRUE(i18n::Install(i18n::Language::English));
    // The language is shared by the whole process. The destructor puts Japanese back even when an
    // ASSERT leaves the test early; otherwise later tests comparing Japanese texts would fail.
    struct Restore {
        ~Restore() { i18n::Install(i18n::Language::Japanese); }
    } restore;
    w->mnuHelpContents_Click();
    auto* help = w->findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->shownFile(), QStringLiteral(ZANTO_BIN_DIR "/zanto_en.html"));
    const QString text = help->browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Contents")));
    for (QChar c : text + help->windowTitle()) {
        const char16_t u = c.unicode();
        // The ranges are Unicode blocks: CJK punctuation with hiragana and katakana, then the CJK
        // ideographs, then the full-width and half-width forms.
        ASSERT_FALSE((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) ||
                     (u >= 0xFF00 && u <= 0xFFEF))
            << "Japanese in the English manual: U+" << std::hex << unsigned(u);
    }
    for (const char* message :
         {"指定した通信ポートは使用できませんでした。", "プログラマ接続確認エラー。",
          "ファイル保存をキャンセルしました。", "ファイルをオープンできませんでした。",
          "ＰＣのバッファをクリアしました。", "ベリファイ中.....", "中止中.....", "Finsh"}) {
        // The English text comes from the program's own translation of the message, so a changed
        // translation makes this test fail until the manual follows.
        const QString english = i18n::CoreText(QString::fromUtf8(message));
        EXPECT_TRUE(text.contains(english)) << english.toStdString();
    }
    for (const char* word : {"24Cxx ACK error", "Read finished.", "Write finished.", "dialout",
                             "zanto-board-sim", "programmer not connected"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word;
}

TEST_F(FileCommands, HelpWithoutAFileNameSaysSo) {
    m_settings->save("Settings", kHelpFileKey, "");
    test::ModalDriver driver;
    driver.thenAnswer(QMessageBox::Ok);
    w->mnuHelpContents_Click();
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(driver.seen()[0].text,
              QStringLiteral("ﾍﾙﾌﾟの目次を表示できません。 "
                             "このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。"));
    EXPECT_EQ(driver.seen()[0].title, w->windowTitle());
    EXPECT_EQ(driver.seen()[0].icon, QMessageBox::Information);
    // With no file to show, the help window is not even created; the message box is the whole
    // answer.
    EXPECT_EQ(w->findChild<HelpWindow*>(), nullptr);
}

TEST_F(FileCommands, HelpFileThatCannotBeReadIsReportedWithoutATitle) {
    m_settings->save("Settings", kHelpFileKey, "no-such-manual.html");
    test::ModalDriver driver;
    driver.thenAnswer(QMessageBox::Ok);
    w->mnuHelpContents_Click();
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_TRUE(driver.seen()[0].text.contains("no-such-manual.html"));
    EXPECT_TRUE(driver.seen()[0].title.isEmpty());
    EXPECT_EQ(driver.seen()[0].buttons, QMessageBox::Ok);
    HelpWindow* help = w->findChild<HelpWindow*>();
    // Whether a window object exists after the failed read is left open. What counts is that the
    // user does not see an empty one.
    EXPECT_TRUE(help == nullptr || !help->isVisible());
}

}  // namespace
}  // namespace zanto
