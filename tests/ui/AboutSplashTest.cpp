// The About and splash windows.
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "UiTestSupport.h"
#include "ui/frmAbout.h"
#include "ui/frmSplash.h"

namespace zanto::test {
namespace {

// Checks the texts of the about and splash windows and the ways they close. Windows built directly
// need app() first, because Qt allows no widget before the QApplication exists. The test that goes
// through the main window's help handler uses a rig instead and closes the window from inside the
// handler's own event loop.
TEST(About, CaptionsAndButtons) {
    app();
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), "zantoのﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(about.lblTitle()->text(), "ZANTO");
    EXPECT_FALSE(about.lblDescription()->text().isEmpty());
    EXPECT_EQ(about.Command1()->text(), "サポートホームページへジャンプ");
    EXPECT_EQ(about.cmdOK()->text(), "閉じる");
    EXPECT_TRUE(about.cmdOK()->isDefault());
}

TEST(About, ShownTwiceWithTheSameTexts) {
    MainWindowRig rig(testTable(), false);
    frmAbout about;
    about.lblVersion()->setText("Ver 1.2.10");
    about.lblDisclaimer()->setText("ｻﾎﾟｰﾄﾍﾟｰｼﾞ : https://x.example/");
    // The load gets this window too; the test never sets Label_zanto_rev itself, yet expects the
    // table's revision there after both showings.
    rig.window->LoadDeviceTable(testTable(), &about);
    // The timer must be queued before the handler is called: it fires only once the handler runs
    // an event loop, and without it nothing would close the window.
    for (int i = 0; i < 2; ++i) {
        // Escape closes it the first time, the close button the second.
        QTimer::singleShot(0, [&about, i] {
            if (i == 0) {
                QTest::keyClick(&about, Qt::Key_Escape);
            } else {
                about.cmdOK()->click();
            }
        });
        rig.window->mnuHelpAbout_Click();
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(about.lblVersion()->text(), "Ver 1.2.10");
        EXPECT_EQ(about.Label_zanto_rev()->text(), "ZANTO.INI  Ver 9.87 test");
        EXPECT_EQ(about.lblDisclaimer()->text(), "ｻﾎﾟｰﾄﾍﾟｰｼﾞ : https://x.example/");
    }
}

TEST(About, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* address;
        bool web;
    } cases[] = {
        {"https://zanto.example.org/support/", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/a?b=c", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frmAbout::isWebAddress(QString::fromLatin1(c.address)), c.web) << c.address;
    }
    app();
    frmAbout about;
    about.setSupportAddress("file:///bin/sh");
    EXPECT_FALSE(about.Command1_Click());
    EXPECT_TRUE(about.isHidden());
}

TEST(Splash, TitleVersionAndWaitText) {
    app();
    frmSplash splash;
    // The macro is joined to the prefix at compile time, so it has to be a string literal.
    EXPECT_EQ(splash.lblVersion()->text(), "ﾊﾞｰｼﾞｮﾝ " ZANTO_PROJECT_VERSION);
    EXPECT_EQ(splash.lblProductName()->text(), "ZANTO");
    EXPECT_EQ(splash.lblProductNameA()->text(), "ZANTO");
    // The second name label repeats the first 3 pixels right and down: at (10, 20) the copy would
    // sit at (13, 23).
    EXPECT_EQ(splash.lblProductNameA()->pos(), splash.lblProductName()->pos() + QPoint(3, 3));
    EXPECT_EQ(splash.Label2()->text(), "シリアルＥＥＰＲＯＭプログラマー");
    EXPECT_EQ(splash.Label1()->text(), "しばらくお待ちください。");
}

TEST(Splash, KeyPressOrFrameClickClosesIt) {
    app();
    frmSplash splash;
    splash.show();
    QTest::keyClick(&splash, Qt::Key_A);
    EXPECT_FALSE(splash.isVisible());
    // The same object is shown again, so closing must only hide it; it lives on the stack and must
    // not delete itself.
    splash.show();
    QTest::mouseClick(splash.Frame1(), Qt::LeftButton);
    EXPECT_FALSE(splash.isVisible());
}

}  // namespace
}  // namespace zanto::test
