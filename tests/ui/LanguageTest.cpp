// The window in English (the setting or ZANTO_LANG) and the language menu; Japanese stays the
// default with its exact texts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "CmdTestSupport.h"
#include "UiTestSupport.h"
#include "i18n/Language.h"
#include "ui/StartUp.h"
#include "ui/VerifyListWindow.h"
#include "ui/frmAbout.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"

namespace zanto::test {
namespace {

// Starts the whole program on throwaway folders and reads back the texts its windows show, for
// each way the language can be chosen: by default, by the stored setting, by the environment
// variable and by the menu. The language is decided at start, so a test puts its setting or
// variable in place before start() and compares the texts after it. The variable, the installed
// language and the current folder belong to the process, not to one test, so the fixture resets
// them around each test.
class WindowLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ::unsetenv(i18n::kLanguageVariable);
        // Recorded ahead of the assertions: TearDown also runs when SetUp fails, and would then
        // have no folder to go back to.
        m_cwd = QDir::currentPath();
        ASSERT_TRUE(m_program.isValid());
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZANTO_SOURCE_DIR "/data/zanto.ini"),
                                m_program.filePath("zanto.ini")));
    }
    void TearDown() override {
        ::unsetenv(i18n::kLanguageVariable);
        // The installed language outlives the Application, so an English test would otherwise pass
        // its language on to the tests after it.
        i18n::Install(i18n::Language::Japanese);
        // The temporary folders are deleted later, with the fixture's members, so the process must
        // not still be in one of them.
        QDir::setCurrent(m_cwd);
    }
    Application::Options options() {
        return {m_program.path(), m_runtime.path(), [](const QString&, const QString&) {}, [] {}};
    }
    static QStringList menuTitles(frmMain& w) {
        QStringList out;
        for (QAction* a : w.menuBar()->actions())
            out << a->text();
        return out;
    }
    static QString frameTitle(frmMain& w, const char* name) {
        auto* box = w.findChild<QGroupBox*>(QLatin1String(name));
        return box ? box->title() : QStringLiteral("<none>");
    }

    QString m_cwd;
    QTemporaryDir m_program;
    QTemporaryDir m_runtime;
};

TEST_F(WindowLanguage, JapaneseByDefault) {
    RecordingSettings settings;
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    frmMain& w = *program.mainWindow();
    EXPECT_EQ(i18n::Current(), i18n::Language::Japanese);
    EXPECT_EQ(menuTitles(w), QStringList({"ファイル(&F)", "編集(&E)", "オプション(&T)",
                                          "チップ(&C)", QString::fromUtf8("ヘルプ\uFF9F(&H)")}));
    EXPECT_EQ(frameTitle(w, "Frame2"), "ブロック アクセス");
    w.setPanel(1, "読み出し終了。 (2sec)");
    EXPECT_EQ(w.panelText(1), "読み出し終了。 (2sec)");
}

TEST_F(WindowLanguage, TheSettingMakesItEnglish) {
    RecordingSettings settings;
    settings.set(i18n::kLanguageKey, "en");
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    frmMain& w = *program.mainWindow();
    EXPECT_EQ(i18n::Current(), i18n::Language::English);
    EXPECT_EQ(menuTitles(w), QStringList({"&File", "&Edit", "Op&tions", "&Chip", "&Help"}));
    EXPECT_EQ(frameTitle(w, "Frame1"), "Modify Data");
    EXPECT_EQ(frameTitle(w, "Frame2"), "Block Access");
    EXPECT_EQ(frameTitle(w, "Frame3"), "Byte Access");
    auto* open = w.findChild<QPushButton*>("Cmd_Open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Open");
    // The buttons that were English already stay as they are.
    EXPECT_EQ(w.findChild<QPushButton*>("Cmd_READ_all")->text(), "Block Read");
    // The core's texts reach the status bar in English, numbers kept.
    w.setPanel(1, "読み出し終了。 (2sec)");
    EXPECT_EQ(w.panelText(1), "Read finished. (2sec)");
    // Here the variable part comes first: "COM3" is kept and only the words after the colon
    // change.
    w.setPanel(2, "COM3 : ライター未接続");
    EXPECT_EQ(w.panelText(2), "COM3 : programmer not connected");
    // The other windows too.
    EXPECT_EQ(program.about()->windowTitle(), "About zanto");
    EXPECT_TRUE(program.about()->lblDisclaimer()->text().startsWith("Support page : http"));
    auto* splashText = program.splash()->findChild<QLabel*>("Label2");
    ASSERT_NE(splashText, nullptr);
    EXPECT_EQ(splashText->text(), "Serial EEPROM Programmer");
}

TEST_F(WindowLanguage, TheVariableOverridesTheSetting) {
    ::setenv(i18n::kLanguageVariable, "en", 1);
    RecordingSettings settings;
    settings.set(i18n::kLanguageKey, "ja");
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    // value(0) gives an empty string when there are no menus, so the check fails instead of
    // reading past the end.
    EXPECT_EQ(menuTitles(*program.mainWindow()).value(0), "&File");
    // The setting is left as it was.
    EXPECT_EQ(settings.get(i18n::kLanguageKey), "ja");
}

TEST_F(WindowLanguage, TheMenuSavesTheChoiceForTheNextStart) {
    RecordingSettings settings;
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    frmMain& w = *program.mainWindow();
    auto* japanese = w.findChild<QAction*>("mnuLanguageJa");
    auto* english = w.findChild<QAction*>("mnuLanguageEn");
    ASSERT_NE(japanese, nullptr);
    ASSERT_NE(english, nullptr);
    EXPECT_TRUE(japanese->isChecked());
    EXPECT_FALSE(english->isChecked());

    QString note;
    // trigger() below opens a modal message box and does not return until it is closed. This timer
    // is queued first and fires inside the box's own event loop, where it copies the text and
    // accepts the box. If no message box is active then, the note stays empty and the checks on it
    // fail.
    QTimer::singleShot(0, [&note] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            note = box->text();
            box->accept();
        }
    });
    english->trigger();
    EXPECT_EQ(settings.get(i18n::kLanguageKey), "en");
    EXPECT_TRUE(english->isChecked());
    EXPECT_TRUE(note.contains("English")) << note.toStdString();
    EXPECT_TRUE(note.contains("英語")) << note.toStdString();
    // This run stays Japanese.
    EXPECT_EQ(menuTitles(w).value(0), "ファイル(&F)");

    // Back to the language shown: saved, nothing to announce.
    japanese->trigger();
    // No timer was queued to close a box this time, so a modal note here would have held the test
    // in trigger().
    EXPECT_EQ(settings.get(i18n::kLanguageKey), "ja");
}

// Hiragana, katakana, kanji and the full- and half-width forms.
bool hasJapanese(const QString& text) {
    // Works on UTF-16 units: ア (U+30A2) falls in the first range, 言 (U+8A00) in the second and the
    // half-width mark U+FF9F in the third. Empty text counts as having no Japanese.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) ||
            (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

TEST_F(WindowLanguage, AnEnglishWindowShowsNoJapaneseForAnyShippedDevice) {
    RecordingSettings settings;
    settings.set(i18n::kLanguageKey, "en");
    Application program(settings, options());
    ASSERT_TRUE(program.start());
    frmMain& w = *program.mainWindow();
    auto check = [&](const QString& where, const QString& text) {
        EXPECT_FALSE(hasJapanese(text)) << where.toStdString() << ": " << text.toStdString();
    };
    auto checkWidgets = [&](QWidget* top) {
        // findChildren() goes down through all levels but leaves out the window itself, which is
        // added by hand.
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all << top;
        for (QWidget* x : all) {
            const QString name = x->objectName();
            check(name + " tooltip", x->toolTip());
            check(name + " accessible name", x->accessibleName());
            if (auto* l = qobject_cast<QLabel*>(x)) check(name, l->text());
            if (auto* b = qobject_cast<QAbstractButton*>(x)) check(name, b->text());
            if (auto* g = qobject_cast<QGroupBox*>(x)) check(name, g->title());
        }
        // The language menu names each language in its own, so that either can be found.
        auto* languages = top->findChild<QMenu*>(QStringLiteral("mnuLanguage"));
        // The entries are known by their name prefix, as in mnuLanguageJa; the action that opens
        // the menu is matched by pointer. A window without this menu leaves the pointer null,
        // hence the test before its use.
        auto ownLanguage = [&](QAction* a) {
            return a->objectName().startsWith(QStringLiteral("mnuLanguage")) ||
                   (languages && a == languages->menuAction());
        };
        for (QAction* a : top->findChildren<QAction*>()) {
            if (ownLanguage(a)) continue;
            check(a->objectName(), a->text());
            check(a->objectName() + " tooltip", a->toolTip());
        }
        for (QMenu* m : top->findChildren<QMenu*>())
            if (m != languages) check(m->objectName(), m->title());
        check(top->objectName() + " title", top->windowTitle());
    };
    // With an empty device list the loop would check nothing and still pass.
    ASSERT_GT(w.Combo_device()->count(), 0);
    for (int i = 0; i < w.Combo_device()->count(); ++i) {
        // The note, data sheet line and size follow the selected device, so they are read only
        // after the selection.
        w.selectDevice(i);
        const QString device = w.Combo_device()->itemText(i);
        check(device + " note", QString::fromStdString(w.panelText(4)));
        check(device + " data sheet line", w.Lbl_Spec()->text());
        check(device + " size", w.Lbl_PageSize()->text());
    }
    checkWidgets(&w);
    checkWidgets(program.about());
    checkWidgets(w.verifyList());
    // The port window, as the menu opens it.
    bool portWindowSeen = false;
    {
        ModalDriver driver;
        // Registered before the click, because the port window is modal and holds the call until
        // reject() closes it.
        driver.then([&](QDialog* d) {
            portWindowSeen = true;
            checkWidgets(d);
            d->reject();
        });
        w.mnuToolsOptions_Click();
    }
    // Without this flag the test would also pass if the port window never opened and none of its
    // texts were checked.
    EXPECT_TRUE(portWindowSeen);
}

}  // namespace
}  // namespace zanto::test
