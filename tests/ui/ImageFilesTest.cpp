// Binary images through the window's Open and Save dialogs, the recent files of the File menu
// and files dropped on the window, on the real program window (no board needed).
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CmdTestSupport.h"
#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "hexfile/SRecord.h"
#include "ui/HexDialogs.h"
#include "ui/QtSettingsStore.h"
#include "ui/RecentFiles.h"
#include "ui/StartUp.h"
#include "ui/frmMain.h"

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::byteCell;
using test::fileBytes;
using test::randomBytes;

void writeBytes(const QString& path, const Bytes& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()));
}

class ImageFiles : public test::StartedAppTest {
protected:
    void SetUp() override {
        startApp({"files"});
        if (HasFatalFailure()) return;
        selectDevice("24C02");
    }

    void selectDevice(const char* name) {
        const auto& rows = w->deviceTable().DevTable;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Name == name) w->selectDevice(static_cast<int>(i));
        ASSERT_EQ(w->deviceTable()
                      .DevTable[static_cast<std::size_t>(w->Combo_device()->currentIndex())]
                      .Name,
                  name);
    }
    void fill(const Bytes& data) {
        ASSERT_EQ(state().DataBuf.size(), data.size());
        state().DataBuf = data;
        w->GridFill();
    }

    DeviceState& state() { return m_app->state(); }
    std::string panel1() const { return w->panelText(1); }
    QString file(const QString& name) const { return m_tmp.filePath("files/" + name); }

    // In the next file dialog: choose the filter that starts with `filterStart` as a user does
    // (empty: leave it), type `name` and accept. `look` sees the dialog after the filter choice.
    static void choose(test::ModalDriver& driver, const QString& filterStart, const QString& name,
                       std::function<void(QFileDialog*)> look = {}) {
        driver.then([filterStart, name, look](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(fd, nullptr) << "expected a file dialog";
            if (!filterStart.isEmpty()) {
                auto* types = fd->findChild<QComboBox*>("fileTypeCombo");
                ASSERT_NE(types, nullptr);
                int i = 0;
                while (i < types->count() && !types->itemText(i).startsWith(filterStart))
                    ++i;
                ASSERT_LT(i, types->count()) << filterStart.toStdString();
                types->setCurrentIndex(i);
                emit types->activated(i);
                emit types->textActivated(types->itemText(i));
            }
            if (look) look(fd);
            auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            // A file still selected in the list (the preset one, once the folder is read) would
            // be taken over the typed name; a user's typing ends that selection, selectFile too.
            fd->selectFile(name);
            edit->setText(name);
            d->accept();
        });
    }
    void save(const QString& filterStart, const QString& name,
              std::function<void(QFileDialog*)> look = {}) {
        test::ModalDriver driver;
        choose(driver, filterStart, name, std::move(look));
        QTest::mouseClick(w->Cmd_SaveAs(), Qt::LeftButton);
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(driver.unexpected(), 0);
        for (const auto& seen : driver.seen())
            if (!seen.expected)
                ADD_FAILURE() << seen.className.toStdString() << " " << seen.title.toStdString()
                              << " " << seen.text.toStdString();
    }
    // `discard`: the buffer is modified, and its question is answered so.
    void open(const QString& filterStart, const QString& name, bool discard = false) {
        test::ModalDriver driver;
        choose(driver, filterStart, name);
        if (discard) driver.thenAnswer(QMessageBox::Discard);
        QTest::mouseClick(w->Cmd_Open(), Qt::LeftButton);
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(driver.unexpected(), 0);
    }
};

const QString kBinary = QStringLiteral("バイナリ");
const QString kHex = QStringLiteral("Hex");
const QString kAll = QStringLiteral("全て");
const QString kSrec = QStringLiteral("Sレコード");

// --- Binary images through the dialogs

class BinaryRoundTrip : public ImageFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(BinaryRoundTrip, SavedImageHoldsExactlyTheBufferAndLoadsBackTheSame) {
    selectDevice(GetParam());
    const std::size_t size = state().DataBuf.size();
    const Bytes data = randomBytes(size, static_cast<unsigned>(size));
    fill(data);

    // A name typed without an extension gets the binary filter's.
    save(kBinary, file("image"), [](QFileDialog* fd) { EXPECT_EQ(fd->defaultSuffix(), "bin"); });
    const QString written = file("image.bin");
    ASSERT_TRUE(QFileInfo::exists(written)) << panel1();
    EXPECT_EQ(fileBytes(written), data);
    EXPECT_EQ(panel1(), "ファイルに保存終了。 ");
    EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle() + written.toStdString());

    w->mnuBufferClear_Click();  // saved: no question
    ASSERT_EQ(state().DataBuf, Bytes(size, 0xFF));
    open(kBinary, written);
    EXPECT_EQ(state().DataBuf, data);
    EXPECT_EQ(panel1(), "ファイルオープン完了");
    const int rows = static_cast<int>(size / 16);
    EXPECT_EQ(w->gridCellText(1, 1), byteCell(data[0]));
    EXPECT_EQ(w->gridCellText(rows, 16), byteCell(data[size - 1]));
    EXPECT_EQ(w->LblCheckSUM()->text().toStdString(), state().CheckSumText());
    EXPECT_FALSE(w->isModified()) << "a loaded image is the file's: nothing unsaved";
}

INSTANTIATE_TEST_SUITE_P(From256BytesTo128KiB, BinaryRoundTrip,
                         ::testing::Values("24C02", "24C16", "24C64", "24C256", "24C512", "24C1024",
                                           "93C46"));

TEST_F(ImageFiles, LargerBinaryStoresWhatFitsAndReportsTheRest) {
    const Bytes data = randomBytes(300, 5);
    writeBytes(file("big.bin"), data);
    // Left-out data is also shown in a box, as for an Intel HEX file.
    test::ModalDriver driver;
    choose(driver, kBinary, file("big.bin"));
    QString warning;
    driver.then([&](QDialog* d) {
        warning = qobject_cast<QMessageBox*>(d)->text();
        d->accept();
    });
    QTest::mouseClick(w->Cmd_Open(), Qt::LeftButton);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(warning.toStdString(), panel1());
    EXPECT_EQ(state().DataBuf, Bytes(data.begin(), data.begin() + 256));
    EXPECT_NE(panel1().find("44 バイト"), std::string::npos) << panel1();
    EXPECT_EQ(w->gridCellText(16, 16), byteCell(data[255]));
}

TEST_F(ImageFiles, SmallerBinaryFillsFromAddressZeroAndSaysHowMuch) {
    fill(Bytes(256, 0x00));  // what was there before does not show through
    const Bytes data = randomBytes(100, 6);
    writeBytes(file("small.bin"), data);
    open(kBinary, file("small.bin"));
    Bytes expected(256, 0xFF);
    std::copy(data.begin(), data.end(), expected.begin());
    EXPECT_EQ(state().DataBuf, expected);
    EXPECT_NE(panel1().find("100 バイトを読み込みました"), std::string::npos) << panel1();
    EXPECT_NE(panel1().find("156 バイトは 0xFF"), std::string::npos) << panel1();
}

TEST_F(ImageFiles, TheFilterOrTheExtensionChoosesTheFormat) {
    const Bytes data = randomBytes(256, 8);
    fill(data);
    struct Case {
        QString filter;
        QString typed;
        QString written;
        bool raw;
    };
    const std::vector<Case> cases = {
        {kHex, "a", "a.HEX", false},         // the HEX filter's default suffix
        {kBinary, "b", "b.bin", true},       // the binary filter's
        {kBinary, "c.img", "c.img", true},   // another name: the filter says
        {kHex, "d.img", "d.img", false},     //
        {kAll, "e.dat", "e.dat", false},     // all files: as before, Intel HEX
        {kHex, "f.bin", "f.bin", true},      // a .bin name is raw whatever the filter
        {kBinary, "g.hex", "g.hex", false},  // and a .hex name Intel HEX
        {kBinary, "h.BIN", "h.BIN", true},   //
    };
    for (const Case& c : cases) {
        save(c.filter, file(c.typed));
        const Bytes got = fileBytes(file(c.written));
        ASSERT_FALSE(got.empty()) << c.written.toStdString() << ": " << panel1();
        if (c.raw) {
            EXPECT_EQ(got, data) << c.written.toStdString();
        } else {
            EXPECT_EQ(std::string(got.begin(), got.begin() + 3), ":10") << c.written.toStdString();
            EXPECT_EQ(got.size(), 16u * 45u + 13u) << c.written.toStdString();
        }
    }

    // Open reads by the same rule: a raw image under another name needs the binary filter.
    writeBytes(file("raw.dat"), randomBytes(256, 9));
    open(kBinary, file("raw.dat"));
    EXPECT_EQ(state().DataBuf, randomBytes(256, 9));
    open(kBinary, file("a.HEX"));
    EXPECT_EQ(state().DataBuf, data);
    open(kBinary, file("raw.dat"));
    ASSERT_EQ(state().DataBuf, randomBytes(256, 9));
    open(kAll, file("b.bin"));
    EXPECT_EQ(state().DataBuf, data);
}

// S-records through the dialogs: the filter gives a typed name its suffix and the format, an
// S-record name says the format whatever the filter, and the next save offers the filter again.
TEST_F(ImageFiles, SrecordFilterAndNames) {
    const Bytes data = randomBytes(256, 12);
    fill(data);
    save(kSrec, file("s"));
    EXPECT_EQ(fileBytes(file("s.srec")), [&] {
        const std::string text = FormatSrecText(data);
        return Bytes(text.begin(), text.end());
    }());
    save(kHex, file("t.S19"));
    const Bytes t = fileBytes(file("t.S19"));
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(std::string(t.begin(), t.begin() + 2), "S0");
    save(kSrec, file("u.img"));
    EXPECT_EQ(fileBytes(file("u.img")), fileBytes(file("s.srec")));

    fill(Bytes(256, 0));
    open(kSrec, file("u.img"));
    EXPECT_EQ(state().DataBuf, data);
    EXPECT_EQ(panel1(), "ファイルオープン完了");
    fill(Bytes(256, 0));
    open(kAll, file("t.S19"));
    EXPECT_EQ(state().DataBuf, data);

    test::ModalDriver driver;
    QString filter, suffix;
    driver.then([&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        filter = fd->selectedNameFilter();
        suffix = fd->defaultSuffix();
        d->reject();
    });
    QTest::mouseClick(w->Cmd_SaveAs(), Qt::LeftButton);
    EXPECT_EQ(FilterFormat(filter), ImageFormat::Srec) << filter.toStdString();
    EXPECT_EQ(suffix, "srec");
}

TEST_F(ImageFiles, SaveAfterABinaryFileOffersTheBinaryFilter) {
    const Bytes data = randomBytes(256, 10);
    writeBytes(file("last.bin"), data);
    open(QString(), file("last.bin"));
    ASSERT_EQ(state().DataBuf, data);
    test::ModalDriver driver;
    QString filter, suffix;
    QStringList preset;
    driver.then([&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        filter = fd->selectedNameFilter();
        suffix = fd->defaultSuffix();
        preset = fd->selectedFiles();
        d->reject();
    });
    QTest::mouseClick(w->Cmd_SaveAs(), Qt::LeftButton);
    EXPECT_TRUE(IsBinNameFilter(filter)) << filter.toStdString();
    EXPECT_EQ(filter, "バイナリファイル (*.bin)");
    EXPECT_EQ(suffix, "bin");
    EXPECT_EQ(preset, QStringList({file("last.bin")}));
}

TEST(ImageFormatChoice, ExtensionFirstThenFilter) {
    EXPECT_EQ(FormatForChoice("/x/a.bin", false), ImageFormat::Bin);
    EXPECT_EQ(FormatForChoice("/x/a.Bin", false), ImageFormat::Bin);
    EXPECT_EQ(FormatForChoice("/x/a.HEX", true), ImageFormat::Hex);
    EXPECT_EQ(FormatForChoice("/x/a.hex", true), ImageFormat::Hex);
    EXPECT_EQ(FormatForChoice("/x/a.img", true), ImageFormat::Bin);
    EXPECT_EQ(FormatForChoice("/x/a.img", false), ImageFormat::Hex);
    EXPECT_EQ(FormatForChoice("/x/bin", false), ImageFormat::Hex);
    EXPECT_EQ(FormatForChoice("/x.bin/a", true), ImageFormat::Bin);
    EXPECT_EQ(FormatForChoice("/x/a.s28", true), ImageFormat::Srec);
    EXPECT_EQ(FormatForChoice("/x/a.MOT", ImageFormat::Hex), ImageFormat::Srec);
    EXPECT_EQ(FormatForChoice("/x/a.img", ImageFormat::Srec), ImageFormat::Srec);
    EXPECT_EQ(FormatForChoice("/x/a.hex", ImageFormat::Srec), ImageFormat::Hex);
    EXPECT_EQ(FilterFormat(SrecNameFilter()), ImageFormat::Srec);
    EXPECT_EQ(FilterFormat(BinNameFilter()), ImageFormat::Bin);
    EXPECT_EQ(FilterFormat(QStringLiteral("Hexファイル (*.hex)")), ImageFormat::Hex);
}

// --- Recent files

TEST(RecentFilesList, NewestFirstAtMostEightNoRepeats) {
    QTemporaryDir dir;
    MemorySettings settings;
    RecentFiles recent(settings);
    EXPECT_TRUE(recent.files().isEmpty());
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
        paths << dir.filePath(QStringLiteral("f%1.hex").arg(i));
        QFile(paths.last()).open(QIODevice::WriteOnly);
        recent.add(paths.last());
    }
    QStringList expected;
    for (int i = 9; i >= 2; --i)
        expected << paths[i];
    EXPECT_EQ(recent.files(), expected);

    // Used again: to the top, not twice; also when named another way.
    recent.add(paths[5]);
    recent.add(dir.filePath("sub/../f7.hex"));
    EXPECT_EQ(recent.files().size(), 8);
    EXPECT_EQ(recent.files()[0], dir.filePath("sub/../f7.hex"));
    EXPECT_EQ(recent.files()[1], paths[5]);
    EXPECT_EQ(recent.files().count(paths[7]), 0);

    // Kept in the settings: a new list over the same store reads the same.
    EXPECT_EQ(settings.read("RecentFiles", "File2", ""), paths[5].toStdString());
    EXPECT_EQ(RecentFiles(settings).files(), recent.files());

    recent.remove(paths[5]);
    EXPECT_EQ(recent.files().size(), 7);
    EXPECT_EQ(settings.read("RecentFiles", "File8", "-"), "");
    recent.clear();
    EXPECT_TRUE(RecentFiles(settings).files().isEmpty());
}

QStringList captions(QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions())
        list << a->text();
    return list;
}

TEST_F(ImageFiles, RecentFilesInTheFileMenuOpenAgain) {
    QMenu* menu = w->recentFilesMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_FALSE(menu->actions()[0]->isEnabled()) << "an empty list shows one greyed line";

    const Bytes first = randomBytes(256, 1);
    writeBytes(file("first.bin"), first);
    open(QString(), file("first.bin"));
    fill(randomBytes(256, 2));
    save(kHex, file("second"));
    EXPECT_EQ(captions(menu), QStringList({"&1 " + file("second.HEX"), "&2 " + file("first.bin")}));
    EXPECT_EQ(m_settings->read("RecentFiles", "File1", ""), file("second.HEX").toStdString());

    // Chosen from the menu: loaded as Open loads it (the saved buffer asks nothing).
    menu->actions()[1]->trigger();
    EXPECT_EQ(state().DataBuf, first);
    EXPECT_EQ(panel1(), "ファイルオープン完了");
    EXPECT_EQ(captions(menu), QStringList({"&1 " + file("first.bin"), "&2 " + file("second.HEX")}));

    // A file gone since: greyed with a note when the menu opens.
    QFile::remove(file("second.HEX"));
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    EXPECT_TRUE(menu->actions()[1]->text().endsWith("(見つかりません)"));

    // Gone between the menu's opening and the choice: dropped from the list with a note.
    QFile::remove(file("first.bin"));
    const Bytes before = state().DataBuf;
    menu->actions()[0]->trigger();
    EXPECT_EQ(state().DataBuf, before);
    EXPECT_NE(panel1().find("履歴から外しました"), std::string::npos) << panel1();
    EXPECT_EQ(w->recentFiles().files(), QStringList({file("second.HEX")}));
}

TEST_F(ImageFiles, RecentFilesListIsKeptPerUserBetweenRuns) {
    fill(randomBytes(256, 3));
    save(kBinary, file("kept"));
    m_app.reset();
    // The next start over the same per-user settings.
    m_app = std::make_unique<Application>(
        *m_settings,
        Application::Options{QStringLiteral(ZANTO_BIN_DIR), m_tmp.filePath("run/zanto"),
                             [](const QString&, const QString&) {}, [] {}});
    ASSERT_TRUE(m_app->start());
    w = m_app->mainWindow();
    EXPECT_EQ(captions(w->recentFilesMenu()), QStringList({"&1 " + file("kept.bin")}));
}

// --- Files dropped on the window

struct Drop {
    bool entered = false;
    bool dropped = false;
};

Drop dropOn(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    Drop result{enter.isAccepted(), drop.isAccepted()};
    // The load runs once the drop has returned.
    QApplication::processEvents();
    return result;
}

TEST_F(ImageFiles, ADroppedImageOpensAsOpenDoes) {
    const Bytes raw = randomBytes(256, 21);
    writeBytes(file("dropped.bin"), raw);
    const Drop d = dropOn(w, {QUrl::fromLocalFile(file("dropped.bin"))});
    EXPECT_TRUE(d.entered);
    EXPECT_TRUE(d.dropped);
    EXPECT_EQ(state().DataBuf, raw);
    EXPECT_EQ(panel1(), "ファイルオープン完了");
    // The buffer is the file's: nothing unsaved.
    EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle() + file("dropped.bin").toStdString());
    EXPECT_EQ(m_settings->read("Settings", "OPEN_DIR0", ""), file("").chopped(1).toStdString());
    EXPECT_EQ(w->recentFiles().files().value(0), file("dropped.bin"));
    EXPECT_EQ(w->gridCellText(1, 1), byteCell(raw[0]));

    // An Intel HEX file by its name, after the question about the loaded buffer.
    fill(randomBytes(256, 22));
    save(kHex, file("dropped.hex"));
    fill(Bytes(256, 0));
    w->setGridCell(1, 1);
    w->MSFGrid1_Click();
    w->Text_modify_dec()->setText("7");  // an edit
    {
        test::ModalDriver driver;
        driver.thenAnswer(QMessageBox::Discard);
        EXPECT_TRUE(dropOn(w, {QUrl::fromLocalFile(file("dropped.hex"))}).dropped);
        EXPECT_EQ(driver.seen().size(), 1u) << "the buffer was modified";
    }
    EXPECT_EQ(state().DataBuf, randomBytes(256, 22));
}

// A newcomer's first session: drag an image in, change a byte by typing in the grid, save with
// Ctrl+S, and be asked before an edited buffer is lost.
TEST_F(ImageFiles, DropTypeSaveAndBeAskedOnExit) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const Bytes image = randomBytes(256, 31);
    writeBytes(file("first.bin"), image);
    ASSERT_TRUE(dropOn(w, {QUrl::fromLocalFile(file("first.bin"))}).dropped);
    ASSERT_EQ(state().DataBuf, image);

    w->MSFGrid1()->setFocus();
    w->setGridCell(2, 1);
    for (const char* digit : {"c", "3"})
        QTest::sendKeyEvent(QTest::KeyAction::Click, w->MSFGrid1(), Qt::Key_unknown,
                            QString::fromLatin1(digit), Qt::NoModifier);
    Bytes edited = image;
    edited[16] = 0xC3;
    ASSERT_EQ(state().DataBuf, edited);
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("first.bin*")));

    {
        test::ModalDriver driver;
        choose(driver, QString(), file("first.bin"));
        driver.thenAnswer(QMessageBox::Ok);  // it exists: overwrite
        QTest::keyClick(w->MSFGrid1(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(driver.pending(), 0u);
    }
    EXPECT_EQ(fileBytes(file("first.bin")), edited) << "saved raw, as it was loaded";
    EXPECT_FALSE(w->windowTitle().endsWith('*'));

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->MSFGrid1()->setFocus();
    QTest::sendKeyEvent(QTest::KeyAction::Click, w->MSFGrid1(), Qt::Key_unknown, "0",
                        Qt::NoModifier);
    QTest::sendKeyEvent(QTest::KeyAction::Click, w->MSFGrid1(), Qt::Key_unknown, "0",
                        Qt::NoModifier);
    test::ModalDriver driver;
    driver.thenAnswer(QMessageBox::Cancel);
    w->close();
    EXPECT_EQ(driver.pending(), 0u) << "no question before the edited buffer was lost";
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ImageFiles, DropsThatAreNotOneImageFileAreRefused) {
    writeBytes(file("a.bin"), randomBytes(256, 1));
    writeBytes(file("b.bin"), randomBytes(256, 2));
    writeBytes(file("notes.txt"), randomBytes(10, 3));
    const Bytes before = state().DataBuf;
    for (const QList<QUrl>& urls :
         {QList<QUrl>{QUrl::fromLocalFile(file("notes.txt"))},
          QList<QUrl>{QUrl::fromLocalFile(file("a.bin")), QUrl::fromLocalFile(file("b.bin"))},
          QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.bin"))}, QList<QUrl>{}}) {
        const Drop d = dropOn(w, urls);
        EXPECT_FALSE(d.entered);
        EXPECT_FALSE(d.dropped);
    }
    EXPECT_EQ(state().DataBuf, before);
    // The data-modify boxes take no drops, so a file's name never lands in one.
    EXPECT_FALSE(w->Text_modify_hex()->acceptDrops());
    EXPECT_FALSE(w->Text_modify_dec()->acceptDrops());
    EXPECT_FALSE(w->Text_modify_asc()->acceptDrops());
    EXPECT_TRUE(w->acceptDrops());
    // Wherever the file is let go, the drop goes to the window: the toolkit hands it to the
    // first widget from the one under the pointer outwards that takes drops.
    for (QWidget* under :
         {static_cast<QWidget*>(w->MSFGrid1()->viewport()),
          static_cast<QWidget*>(w->Text_modify_hex()), static_cast<QWidget*>(w->Text_modify_dec()),
          static_cast<QWidget*>(w->Combo_device()), static_cast<QWidget*>(w->Cmd_READ_all()),
          static_cast<QWidget*>(w->LblCheckSUM())}) {
        QWidget* target = under;
        while (target && !target->acceptDrops())
            target = target->parentWidget();
        EXPECT_EQ(target, w) << under->objectName().toStdString();
    }
}

TEST_F(ImageFiles, DropWhileBusyIsRefused) {
    writeBytes(file("a.bin"), randomBytes(256, 1));
    const Bytes before = state().DataBuf;
    w->setBusy(true);
    const Drop d = dropOn(w, {QUrl::fromLocalFile(file("a.bin"))});
    EXPECT_FALSE(w->recentFilesMenu()->isEnabled()) << "nor from the recent files";
    w->setBusy(false);
    EXPECT_TRUE(w->recentFilesMenu()->isEnabled());
    EXPECT_FALSE(d.entered);
    EXPECT_FALSE(d.dropped);
    QApplication::processEvents();
    EXPECT_EQ(state().DataBuf, before);
}

}  // namespace
}  // namespace zanto
