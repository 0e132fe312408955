/*
 * Drives the port settings window with a fake serial port and a settings store made for the test,
 * so no device is needed. A typical test fills the store, builds the window on both, calls
 * Form_Load, which selects and opens the stored port, and then works the controls. The outcome is
 * read back from the store, the port's state and the message boxes that came up. The setting ComNo
 * holds the list index, one less than the port number shown: "3" means port 4, which is
 * /dev/ttyUSB3. A user's pick is played by setting the index and then emitting activated, since Qt
 * does not emit that signal for changes made from code.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>

#include "CmdTestSupport.h"
#include "app/SettingsStore.h"
#include "link/SerialPort.h"
#include "support/FakePort.h"
#include "ui/frmCom.h"

namespace zanto {
namespace {

// The shared fake port as the COM list's devices: port n is /dev/ttyUSB<n-1>, an open of a
// number in `broken` fails with `failWith`, and a failure reads as the OS would say it.
class ComListPort final : public test::FakePort {
public:
    ComListPort() {
        deviceOf = [](int n) { return "/dev/ttyUSB" + std::to_string(n - 1); };
        errorMessage = "Permission denied";
    }
    // Returns an empty text when there is no error. Otherwise the message stands alone or follows
    // the device name, depending on errorNamesDevice, so both shapes can be put before the window.
    std::string errorText() const override {
        if (error == PortError::None) return "";
        // The real port's text starts with its device, as the system's messages do.
        return errorNamesDevice ? deviceName() + ": " + errorMessage : errorMessage;
    }

    // Off by default: the window then has to add the device name to its message itself. When on,
    // the name is already in the text and must not be added a second time.
    bool errorNamesDevice = false;
};

class FrmComTest : public ::testing::Test {
protected:
    FrmComTest() {
        // Qt needs its application object before the first widget is built, so this runs in the
        // fixture's constructor, ahead of the test bodies.
        test::cmdTestApp();
        test::clearPendingQuit();
    }
    std::string stored(const char* key) const { return settings.read("Settings", key, "<none>"); }

    // The window still closes the port and stores the check box levels when it is destroyed. As
    // fixture members, these two outlive a window that is local to a test body.
    ComListPort port;
    MemorySettings settings;
};

TEST_F(FrmComTest, FreshSettingsShowPortOneRtsOnDtrOffAndStoreTheChoice) {
    test::BoxAnswerer boxes;
    frmCom com(port, settings, "zanto");
    com.Form_Load();

    EXPECT_EQ(com.windowTitle(), QStringLiteral("通信設定"));
    ASSERT_EQ(com.Cmb_com->count(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(com.Cmb_com->itemText(i), QString::number(i + 1));
    EXPECT_EQ(com.Cmb_com->currentText(), "1");
    EXPECT_TRUE(com.CheckRTS->isChecked());
    EXPECT_FALSE(com.CheckDTR->isChecked());
    // Port 1 is index 0 in the list. Loading writes it to the store even though nothing was saved
    // before.
    EXPECT_EQ(stored("ComNo"), "0");
    EXPECT_EQ(port.number, 1);
    EXPECT_TRUE(port.isOpen()) << "the chosen port is held open while the window is shown";
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(com.LabelPath->toolTip().contains("/dev/ttyUSB0"));
}

TEST_F(FrmComTest, CaptionsAndGeometryFollowTheTwipLayout) {
    frmCom com(port, settings, "zanto");
    EXPECT_EQ(com.Label1->text(), QStringLiteral("通信ポート番号"));
    EXPECT_EQ(com.Cmd_Close->text(), QStringLiteral("閉じる"));
    EXPECT_EQ(com.Frame1->title(), QStringLiteral("通信ができないとき変更してみてください。"));
    EXPECT_EQ(com.CheckRTS->text(), QStringLiteral("RTS (通常チェック有り)"));
    EXPECT_EQ(com.CheckDTR->text(), QStringLiteral("DTR (通常チェック無し)"));
    EXPECT_EQ(com.LabelCTS->text(), "CTS");
    EXPECT_EQ(com.LabelDSR->text(), "DSR");
    // Frame children are placed relative to the frame.
    EXPECT_EQ(com.CheckRTS->parentWidget(), com.Frame1);
    EXPECT_EQ(com.LabelDSR->parentWidget(), com.Frame1);

    // One factor for the whole window: the twip layout at the logical DPI, enlarged only as far
    // as the captions of the font need.
    const double scale = com.layoutScale();
    EXPECT_GE(scale, 1.0);
    const double dpi = com.logicalDpiX();
    // A twip is 1/1440 inch. At 96 dpi and a scale of 1, 1500 twips become 100 pixels and 585
    // become 39. Each value is rounded by itself, so the window must round in the same way for the
    // rectangles to agree.
    auto px = [dpi, scale](int t) {
        return static_cast<int>(std::lround(t * dpi / 1440.0 * scale));
    };
    EXPECT_EQ(com.Cmb_com->geometry(), QRect(px(450), px(585), px(1500), px(300)));
    EXPECT_EQ(com.Cmd_Close->geometry(), QRect(px(2430), px(495), px(1185), px(420)));
    EXPECT_EQ(com.Frame1->geometry(), QRect(px(180), px(1350), px(3435), px(1185)));
    EXPECT_EQ(com.LabelCTS->geometry(), QRect(px(2610), px(405), px(600), px(195)));
    EXPECT_EQ(com.size(), QSize(px(3810), px(2700)));

    // No caption is cut.
    for (QWidget* w : std::initializer_list<QWidget*>{com.Label1, com.Cmd_Close, com.CheckRTS,
                                                      com.CheckDTR, com.LabelCTS, com.LabelDSR}) {
        // A size hint no wider than the widget means the whole caption fits in the current font.
        EXPECT_LE(w->sizeHint().width(), w->width()) << w->objectName().toStdString();
    }
    const QFontMetrics fm(com.Frame1->font());
    EXPECT_LT(fm.horizontalAdvance(com.Frame1->title()), com.Frame1->width());
    // The CTS and DSR labels stand beside the boxes, not over them.
    EXPECT_LE(com.CheckRTS->geometry().right(), com.LabelCTS->geometry().left());
    EXPECT_LE(com.CheckDTR->geometry().right(), com.LabelDSR->geometry().left());
}

TEST_F(FrmComTest, SavedPortIsSelectedAndOpenedAtLoad) {
    settings.save("Settings", "ComNo", "3");
    // Both levels are the opposite of the defaults, so the check boxes can show them only if they
    // were read from the store.
    settings.save("Settings", "RTS", "0");
    settings.save("Settings", "DTR", "1");
    frmCom com(port, settings, "zanto");
    com.Form_Load();
    EXPECT_EQ(com.Cmb_com->currentText(), "4");
    EXPECT_EQ(port.number, 4);
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(com.CheckRTS->isChecked());
    EXPECT_TRUE(com.CheckDTR->isChecked());
}

TEST_F(FrmComTest, OutOfRangeSavedPortSelectsTheFirstLine) {
    // The list has 20 lines, so valid indexes run from 0 to 19. The three values are one past the
    // end, one below the start, and not a number; each selects index 0 and is replaced by "0" in
    // the store.
    for (const char* bad : {"20", "-1", "abc"}) {
        settings.save("Settings", "ComNo", bad);
        frmCom com(port, settings, "zanto");
        com.Form_Load();
        EXPECT_EQ(com.Cmb_com->currentText(), "1") << bad;
        EXPECT_EQ(stored("ComNo"), "0") << bad;
    }
}

TEST_F(FrmComTest, UnusablePortIsReportedAndTheChoiceStillStored) {
    // Port 7 is list index 6 and device /dev/ttyUSB6, which are the numbers used further down.
    port.broken = {7};
    port.failWith = PortError::Permission;
    test::BoxAnswerer boxes;
    frmCom com(port, settings, "zanto 1.2");
    com.Form_Load();
    com.show();
    // Port 1 is not among the broken ones, so loading and showing must stay silent. This ties the
    // box counted below to the new choice.
    ASSERT_TRUE(boxes.seen().empty());

    com.Cmb_com->setCurrentIndex(6);
    emit com.Cmb_com->activated(6);

    ASSERT_EQ(boxes.seen().size(), 1u);
    const test::SeenBox& box = boxes.seen()[0];
    EXPECT_EQ(box.text, QStringLiteral("指定した通信ポートは使用できませんでした。"));
    EXPECT_EQ(box.title, "zanto 1.2");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    // A Linux user is told which device it was and what usually fixes a permission failure.
    EXPECT_TRUE(box.informative.contains("/dev/ttyUSB6"));
    EXPECT_TRUE(box.informative.contains("dialout"));
    // The choice is kept although the open failed, so the next load starts from the port the user
    // picked.
    EXPECT_EQ(stored("ComNo"), "6");
    EXPECT_FALSE(port.isOpen());
}

TEST_F(FrmComTest, UnusableSavedPortIsReportedOverTheWindowOnceItIsShown) {
    settings.save("Settings", "ComNo", "3");
    port.broken = {4};
    frmCom com(port, settings, "zanto");
    struct Seen {
        bool seen = false;
        bool windowShown = false;
        bool overTheWindow = false;
        QString informative;
    } seen;
    // The message box holds the calling code until it is answered, but timers still run meanwhile.
    // The poll therefore finds the box from outside, records its state and clicks Ok, without
    // which the test would hang.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            // Once one box has been recorded, later ticks do nothing, so the values stay those of
            // the first box.
            if (!box || !box->isVisible() || seen.seen) continue;
            seen.seen = true;
            seen.windowShown = com.isVisible();
            // The box must belong to the settings window and have its centre within that window's
            // frame.
            seen.overTheWindow = box->parentWidget() == &com &&
                                 com.frameGeometry().contains(box->frameGeometry().center());
            seen.informative = box->informativeText();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(5);
    com.Form_Load();
    // Lets pending events run before the window is shown, so a report queued too early would get
    // its chance to appear and be caught by the next check.
    QApplication::processEvents();
    EXPECT_FALSE(seen.seen) << "a box before the window is there";
    com.show();
    // Waits up to 200 × 5 ms, about one second, and stops as soon as the box has been seen.
    for (int i = 0; i < 200 && !seen.seen; ++i)
        QTest::qWait(5);
    poll.stop();
    ASSERT_TRUE(seen.seen);
    EXPECT_TRUE(seen.windowShown);
    EXPECT_TRUE(seen.overTheWindow);
    EXPECT_FALSE(seen.informative.contains("dialout"))
        << "a missing device is not a permission problem";
    EXPECT_FALSE(port.isOpen());
    // The list still shows the saved port 4 after the failure; it does not fall back to the first
    // line as it does for a value out of range.
    EXPECT_EQ(com.Cmb_com->currentText(), "4");
}

TEST_F(FrmComTest, UnusablePortNamesItsDeviceOnce) {
    port.broken = {2};
    port.errorNamesDevice = true;
    port.errorMessage = "No such file or directory";
    test::BoxAnswerer boxes;
    frmCom com(port, settings, "zanto");
    com.Form_Load();
    com.show();
    com.Cmb_com->setCurrentIndex(1);
    emit com.Cmb_com->activated(1);
    ASSERT_EQ(boxes.seen().size(), 1u);
    // Port 2 is /dev/ttyUSB1, and the error text already starts with that name. The exact
    // comparison fails if the window puts the device in front once more.
    EXPECT_EQ(boxes.seen()[0].informative, "/dev/ttyUSB1: No such file or directory");
}

TEST_F(FrmComTest, CheckBoxesStoreAtOnceWithoutTouchingTheLines) {
    frmCom com(port, settings, "zanto");
    com.Form_Load();
    com.show();
    // A real click is used because setChecked would change the box without running the click
    // handler that stores the level.
    QTest::mouseClick(com.CheckRTS, Qt::LeftButton);
    EXPECT_EQ(stored("RTS"), "0");
    QTest::mouseClick(com.CheckDTR, Qt::LeftButton);
    EXPECT_EQ(stored("DTR"), "1");
    QTest::mouseClick(com.CheckDTR, Qt::LeftButton);
    EXPECT_EQ(stored("DTR"), "0");
    EXPECT_FALSE(port.rts) << "the line changes only at the next chip operation";
    EXPECT_FALSE(port.dtr);
}

TEST_F(FrmComTest, EveryWayOutClosesThePortAndSavesTheLevels) {
    enum class Exit { CloseButton, Escape, WindowClose, Destroyed };
    // Each way out gets its own store and port, so a result cannot be left over from the round
    // before.
    for (Exit how : {Exit::CloseButton, Exit::Escape, Exit::WindowClose, Exit::Destroyed}) {
        MemorySettings fresh;
        ComListPort p;
        {
            frmCom com(p, fresh, "zanto");
            com.Form_Load();
            com.show();
            // Changed without the click handler, so only the unload can have stored these.
            com.CheckRTS->setChecked(false);
            com.CheckDTR->setChecked(true);
            ASSERT_TRUE(p.isOpen());
            switch (how) {
                case Exit::CloseButton:
                    QTest::mouseClick(com.Cmd_Close, Qt::LeftButton);
                    break;
                case Exit::Escape:
                    QTest::keyClick(&com, Qt::Key_Escape);
                    break;
                case Exit::WindowClose:
                    com.close();
                    break;
                case Exit::Destroyed:
                    break;
            }
            // For the first three ways the window still exists here, hidden and with its port
            // closed. The fourth closes it by leaving the block, so its port can be checked only
            // after that.
            if (how != Exit::Destroyed) {
                EXPECT_FALSE(com.isVisible()) << static_cast<int>(how);
                EXPECT_FALSE(p.isOpen()) << static_cast<int>(how);
            }
        }
        // Checked after the destructor has run, so an unload at closing followed by destruction
        // must also leave the port closed and the levels as stored.
        EXPECT_FALSE(p.isOpen()) << static_cast<int>(how);
        EXPECT_EQ(fresh.read("Settings", "RTS", ""), "0") << static_cast<int>(how);
        EXPECT_EQ(fresh.read("Settings", "DTR", ""), "1") << static_cast<int>(how);
    }
}

TEST_F(FrmComTest, ReselectingReopensThePort) {
    frmCom com(port, settings, "zanto");
    com.Form_Load();
    const int before = port.opens;
    com.Cmb_com->setCurrentIndex(1);
    emit com.Cmb_com->activated(1);
    EXPECT_EQ(port.number, 2);
    // Exactly one more open is expected, although the index change and the activated signal both
    // reach the list; reacting to both would count two.
    EXPECT_EQ(port.opens, before + 1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(stored("ComNo"), "1");
    EXPECT_TRUE(com.LabelPath->toolTip().contains("/dev/ttyUSB1"));
}

}  // namespace
}  // namespace zanto

namespace zanto {
namespace {

// With ZANTO_UI_SHOTS set, the window is saved there as a PNG for a person to look at.
TEST_F(FrmComTest, RendersItsTextsWithinTheWindow) {
    frmCom com(port, settings, "zanto");
    com.Form_Load();
    com.show();
    QApplication::processEvents();
    const QImage shot = com.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The grabbed picture is measured in device pixels, so the window's logical size is multiplied
    // by the pixel ratio before comparing.
    EXPECT_EQ(shot.size(), com.size() * shot.devicePixelRatio());
    // Every control lies inside the client area.
    for (QWidget* w : com.findChildren<QWidget*>()) {
        // Controls inside the frame are skipped because their geometry is relative to the frame,
        // not to the window's client area.
        if (!w->isVisible() || w->parentWidget() != &com) continue;
        EXPECT_TRUE(com.rect().contains(w->geometry())) << w->objectName().toStdString();
    }
    if (const char* dir = std::getenv("ZANTO_UI_SHOTS")) shot.save(QString(dir) + "/frmCom.png");
}

}  // namespace
}  // namespace zanto
