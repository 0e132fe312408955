// The window started from an installed tree: programs in bin/, zanto.ini and the manual in
// share/zanto/ beside it, and a build folder's own copies taking precedence.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "UiTestSupport.h"
#include "ui/HelpWindow.h"
#include "ui/StartUp.h"
#include "ui/frmMain.h"

namespace zanto::test {
namespace {

// Builds a throwaway install prefix with empty bin and share/zanto folders and a separate runtime
// folder. Each test ships data files into the folders it wants searched, then starts an
// Application whose program folder is bin.
class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // Saved ahead of the assertions, because TearDown runs even when SetUp fails and restores
        // this directory.
        m_cwd = QDir::currentPath();
        ASSERT_TRUE(m_prefix.isValid());
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(QDir(m_prefix.path()).mkpath("bin"));
        ASSERT_TRUE(QDir(m_prefix.path()).mkpath("share/zanto"));
    }
    void TearDown() override { QDir::setCurrent(m_cwd); }

    // The folder is relative to the prefix and must exist already. QFile::copy does not overwrite,
    // so shipping twice into one folder fails the test.
    void ship(const QString& folder) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZANTO_SOURCE_DIR "/data/zanto.ini"),
                                m_prefix.filePath(folder + "/zanto.ini")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZANTO_SOURCE_DIR "/data/help/zanto.html"),
                                m_prefix.filePath(folder + "/zanto.html")));
    }
    Application::Options options() {
        // The message callback captures the fixture and records titles, so an empty m_messages
        // after start means that no stop message was shown.
        return {m_prefix.filePath("bin"), m_runtime.path(),
                [this](const QString& title, const QString&) { m_messages.push_back(title); },
                [] {}};
    }
    // Resolves links and .. parts, so two spellings of one file compare equal. A file that does
    // not exist gives an empty string.
    QString canonical(const QString& path) const { return QFileInfo(path).canonicalFilePath(); }

    QString m_cwd;
    QTemporaryDir m_prefix;
    QTemporaryDir m_runtime;
    std::vector<QString> m_messages;
};

TEST_F(InstalledTree, FindsTheDeviceFileAndTheManualInShare) {
    ship("share/zanto");
    RecordingSettings settings;
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(m_messages.empty());
    frmMain* w = program.mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_GT(w->Combo_device()->count(), 0);
    const QString help = HelpFilePath(settings, QString::fromStdString(w->AppPath()));
    EXPECT_EQ(canonical(help), canonical(m_prefix.filePath("share/zanto/zanto.html")));
}

TEST_F(InstalledTree, FilesBesideTheProgramComeFirst) {
    ship("share/zanto");
    // Both folders now hold the same files, so the path of the manual found is what shows which
    // folder won.
    ship("bin");
    RecordingSettings settings;
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    const QString help =
        HelpFilePath(settings, QString::fromStdString(program.mainWindow()->AppPath()));
    EXPECT_EQ(canonical(help), canonical(m_prefix.filePath("bin/zanto.html")));
}

TEST_F(InstalledTree, WithoutAnyDeviceFileTheProgramFolderIsNamed) {
    RecordingSettings settings;
    std::vector<QString> texts;
    Application::Options o = options();
    // Replaces the fixture's callback, which drops the message text, because this test checks the
    // text itself.
    o.showStop = [&](const QString&, const QString& text) { texts.push_back(text); };
    Application program(settings, o);
    EXPECT_FALSE(program.start());
    ASSERT_EQ(texts.size(), 1u);
    // The message must name the program folder, bin, and not share/zanto, although neither holds a
    // device file.
    EXPECT_TRUE(texts[0].startsWith(QDir(m_prefix.filePath("bin")).absolutePath() + "/内に"))
        << texts[0].toStdString();
}

}  // namespace
}  // namespace zanto::test
