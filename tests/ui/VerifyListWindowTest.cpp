/*
 * Drives the window that lists the bytes a verify found different, from filling it to saving its
 * text and picking a line. The fixture creates the QApplication and then a window. Tests that open
 * a dialog queue its answers on a ModalDriver first and then click the save button, since the
 * click does not return until the dialog is closed. The same entries, kFound, feed the table, the
 * saved text and the address signal, so a change to them changes the expected values in several
 * tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "CmdTestSupport.h"
#include "ui/VerifyListWindow.h"

namespace zanto {
namespace {

// Two neighbouring addresses, a 0x00 byte that shows the zero padding, and 0x1FFFF, which fills
// all five hex digits of the saved text.
const std::vector<VerifyListEntry> kFound = {
    {0x00012, 0x5A, 0xFF},
    {0x00013, 0x00, 0x80},
    {0x1FFFF, 0xA5, 0x5A},
};

QByteArray fileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
    return f.readAll();
}

// Types `path` into the next file dialog's name box and accepts it.
void choose(test::ModalDriver& driver, const QString& path) {
    driver.thenTypeFileName(path, [](QFileDialog* fd) {
        EXPECT_EQ(fd->objectName(), VerifyListWindow::kSaveDialogName);
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
    });
}

// Members are built in order of declaration and a QWidget needs an existing QApplication, so app
// must stay above w.
class VerifyList : public ::testing::Test {
protected:
    QApplication& app = test::cmdTestApp();  // before the window
    VerifyListWindow w;
};

TEST_F(VerifyList, ShowsEachMismatchWithBothBytes) {
    w.setMismatches(kFound);
    ASSERT_EQ(w.table()->model()->rowCount(), 3);
    // The table pads addresses to six digits while the saved text uses five: 0x12 is 0x000012 here
    // and 0x00012 there.
    const char* expected[3][3] = {
        {"0x000012", "5A", "FF"}, {"0x000013", "00", "80"}, {"0x01FFFF", "A5", "5A"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(w.cellText(r, c).toStdString(), expected[r][c]) << r << "," << c;
    }
    EXPECT_EQ(w.summary()->text().toStdString(), "3 バイトが一致しません。");
    EXPECT_TRUE(w.saveButton()->isEnabled());
    EXPECT_EQ(w.table()->model()->headerData(0, Qt::Horizontal).toString().toStdString(),
              "アドレス");

    w.setMismatches({});
    EXPECT_EQ(w.table()->model()->rowCount(), 0);
    EXPECT_EQ(w.summary()->text().toStdString(), "一致しないバイトはありません。");
    EXPECT_FALSE(w.saveButton()->isEnabled());

    // Filled again so that clearResult has something to remove. Having no result has its own text,
    // distinct from a verify that found nothing.
    w.setMismatches(kFound);
    w.clearResult();
    EXPECT_EQ(w.table()->model()->rowCount(), 0);
    EXPECT_EQ(w.summary()->text().toStdString(), "ベリファイの結果はありません。");
    EXPECT_FALSE(w.saveButton()->isEnabled());
}

TEST_F(VerifyList, TextHasOneLinePerMismatch) {
    EXPECT_EQ(VerifyListWindow::text(kFound).toStdString(),
              "0x00012 5A FF\n0x00013 00 80\n0x1FFFF A5 5A\n");
    EXPECT_EQ(VerifyListWindow::text({}).toStdString(), "");
}

TEST_F(VerifyList, SaveButtonWritesTheListAndReplacesAnOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("result.txt");
    {
        // 64 bytes against the 42 of the new list (3 lines of 14), so a save that did not truncate
        // would leave 22 old bytes. The scope closes the file before the dialog meets it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer file that must not leave a tail behind\n");
    }
    w.setMismatches(kFound);
    w.show();
    {
        test::ModalDriver driver;
        choose(driver, path);
        driver.thenAnswer(QMessageBox::Yes);  // the file dialog's own overwrite question
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        EXPECT_EQ(driver.unexpected(), 0);
        ASSERT_EQ(driver.seen().size(), 2u);
        EXPECT_EQ(driver.seen()[1].className, "QMessageBox");
    }
    EXPECT_EQ(fileText(path), VerifyListWindow::text(kFound));
    const QLabel* saved = w.findChild<QLabel*>("LblVerifySaved");
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->text().contains(QDir::toNativeSeparators(path)));
}

// The save dialog starts where the HEX files are saved until the list itself saved somewhere;
// without a folder given (or one that is gone) and an unwritable current folder, at home.
TEST_F(VerifyList, SaveStartsInTheSaveFolderThenInItsOwnLast) {
    QTemporaryDir saveDir, other;
    ASSERT_TRUE(saveDir.isValid() && other.isValid());
    QString folder = saveDir.path();
    w.setSaveFolder([&folder] { return folder; });
    w.setMismatches(kFound);
    w.show();
    // Clicks Save and returns the folder the dialog started in, read before a name is typed. With
    // no name it cancels. Paths are compared in canonical form, because a temporary folder may be
    // reached through a link.
    auto startFolder = [&](const QString& typeAfter) {
        QString seen;
        test::ModalDriver driver;
        auto look = [&seen](QFileDialog* fd) { seen = QDir(fd->directory()).canonicalPath(); };
        if (typeAfter.isEmpty()) {
            driver.then([&](QDialog* d) {
                auto* fd = qobject_cast<QFileDialog*>(d);
                ASSERT_NE(fd, nullptr);
                look(fd);
                d->reject();
            });
        } else {
            driver.thenTypeFileName(typeAfter, look);
        }
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        EXPECT_EQ(driver.unexpected(), 0);
        return seen;
    };
    EXPECT_EQ(startFolder({}), QDir(saveDir.path()).canonicalPath());
    // The cancelled dialog before left no folder behind, so this one starts in saveDir again; its
    // accepted save into other is what moves the third start.
    EXPECT_EQ(startFolder(other.filePath("list.txt")), QDir(saveDir.path()).canonicalPath());
    EXPECT_TRUE(QFile::exists(other.filePath("list.txt")));
    EXPECT_EQ(startFolder({}), QDir(other.path()).canonicalPath()) << "its own last folder";

    // A list that never saved, no saved folder, the current folder not writable: home (root
    // may write anywhere).
    if (::geteuid() == 0) return;
    VerifyListWindow fresh;
    fresh.setMismatches(kFound);
    fresh.show();
    const QString cwd = QDir::currentPath();
    QTemporaryDir locked;
    ASSERT_TRUE(locked.isValid());
    QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QDir::setCurrent(locked.path());
    QString seen;
    {
        test::ModalDriver driver;
        driver.then([&](QDialog* d) {
            seen = QDir(qobject_cast<QFileDialog*>(d)->directory()).canonicalPath();
            d->reject();
        });
        QTest::mouseClick(fresh.saveButton(), Qt::LeftButton);
    }
    // The current folder belongs to the whole process; without this, later tests would run in a
    // folder that is deleted along with locked.
    QDir::setCurrent(cwd);
    QFile::setPermissions(locked.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(seen, QDir(QDir::homePath()).canonicalPath());
}

TEST_F(VerifyList, SaveIntoAMissingFolderSaysWhyAndWritesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("missing/result.txt");
    w.setMismatches(kFound);
    QString error;
    // Goes past the dialog: the parent folder does not exist, and saveText is expected to fail
    // rather than create it.
    EXPECT_FALSE(w.saveText(path, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(VerifyList, ChoosingALineNamesItsAddress) {
    w.setMismatches(kFound);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QSignalSpy spy(&w, &VerifyListWindow::addressActivated);
    // Column 1 holds a byte, not the address, and the signal must still carry the address of the
    // row.
    const QModelIndex line = w.table()->model()->index(2, 1);
    const QRect r = w.table()->visualRect(line);
    // A double click is the second press of two.
    QTest::mouseClick(w.table()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.table()->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).toInt(), 0x1FFFF);
    w.table()->setFocus();
    // Return acts on the current line, so row 0 gives 0x12 and the signal count goes from 1 to 2.
    w.table()->setCurrentIndex(w.table()->model()->index(0, 0));
    QTest::keyClick(w.table(), Qt::Key_Return);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.last().at(0).toInt(), 0x12);
}

}  // namespace
}  // namespace zanto
