// Device list and size list: selection effects, the size list rules, saved values that do not
// fit, entries that cannot be used.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include "UiTestSupport.h"

namespace zanto::test {
namespace {

// Drives the main window's device list and size list and checks the window, the device state and
// the saved settings against each other. Choosing a device sets its geometry, refills the buffer
// with 0xFF, rebuilds the size list and saves the index under DUT; choosing a size sets AccessSize
// and saves its index. Several cases use a rig that holds window, state and settings; those about
// saved values fill the settings first, because the window reads them while it is built and while
// the device table loads. Memory sizes are held as exponents of two, so MemSize 7 means 128 bytes.
QStringList items(QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// One notch of the wheel (down: the next line) over the middle of a list.
void wheelDown(QComboBox* box) {
    const QPointF at = QRectF(box->rect()).center();
    QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so callers can check the result at once and the event
    // can live on the stack.
    QApplication::sendEvent(box, &wheel);
}

TEST(DeviceSelection, TheWheelOverAListWithoutFocusSelectsNothing) {
    MainWindowRig rig;  // shown: focus is real
    frmMain& w = *rig.window;
    w.MSFGrid1_Click();  // the focus goes to the hex box
    // A marker: selecting a device, even the same one, refills the buffer with 0xFF, so this byte
    // survives only if no selection ran.
    rig.state.DataBuf[3] = 0x12;
    w.GridFill();
    const int size = w.CmbSize()->currentIndex();
    // With focus on either list the wheel would be allowed to select, and the checks below would
    // prove nothing.
    ASSERT_FALSE(w.Combo_device()->hasFocus());
    ASSERT_FALSE(w.CmbSize()->hasFocus());

    wheelDown(w.Combo_device());
    wheelDown(w.CmbSize());
    EXPECT_EQ(w.Combo_device()->currentIndex(), 0);
    EXPECT_EQ(rig.settings.get("DUT"), "0");
    EXPECT_EQ(rig.state.DataBuf.size(), 128u);
    EXPECT_EQ(rig.state.DataBuf[3], 0x12);  // the buffer was not discarded
    EXPECT_EQ(w.CmbSize()->currentIndex(), size);
    EXPECT_EQ(rig.state.AccessSize, size + 4);

    // A list the user went to takes the wheel as before.
    w.Combo_device()->setFocus();
    ASSERT_TRUE(w.Combo_device()->hasFocus());
    wheelDown(w.Combo_device());
    EXPECT_EQ(w.Combo_device()->currentIndex(), 1);
    // The new buffer size shows that the selection handler ran, not just that the list moved.
    EXPECT_EQ(rig.state.DataBuf.size(), 4096u);
}

TEST(DeviceSelection, ListLinesVersionLabelAndFirstDevice) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    // Names are padded to nine columns so that the capacities line up: 24C01 gets four spaces,
    // 24C1024 two.
    EXPECT_EQ(items(w.Combo_device()), QStringList({"24C01    (1Kbit)", "24C32    (32Kbit)",
                                                    "93C46    (1Kbit)", "24C1024  (1Mbit)"}));
    EXPECT_EQ(w.Label_eepini()->text(), "ZANTO.INI  Ver 9.87 test");
    EXPECT_EQ(w.Combo_device()->currentIndex(), 0);
    EXPECT_EQ(rig.settings.get("DUT"), "0");
    EXPECT_EQ(rig.state.MemSize, 7);
    EXPECT_EQ(rig.state.DataBuf.size(), 128u);
    EXPECT_FALSE(rig.state.Updating);
}

TEST(DeviceSelection, LabelsAndPanelsOfA24CxxDevice) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    w.selectDevice(1);
    // MemSize 12 gives the 4096 bytes shown here; the page size is held as a plain byte count.
    EXPECT_EQ(w.Lbl_PageSize()->text(), "Mem. Size: 4096 byte\nPage Size: 32 byte");
    EXPECT_EQ(w.Lbl_Spec()->text(),
              "VDD:2.5-5.5V Endurance:1M Density:4096x8 WriteSpeed:5ms ClockSpeed:400kHz ");
    EXPECT_EQ(w.panelText(4), "note-24C32");
    // Panel 1 carries messages such as the reason for a refused entry; a normal selection leaves
    // none there.
    EXPECT_EQ(w.panelText(1), "");
    EXPECT_EQ(rig.settings.get("DUT"), "1");
    EXPECT_EQ(rig.state.DevFamily, 2);
    EXPECT_EQ(rig.state.PageSize, 32);
    EXPECT_EQ(rig.state.AddrMode24, 2);
}

TEST(DeviceSelection, A93CxxDeviceShowsNoPageSize) {
    MainWindowRig rig(testTable(), false);
    rig.window->selectDevice(2);
    // The whole label is compared, so a second line with a page size would fail here.
    EXPECT_EQ(rig.window->Lbl_PageSize()->text(), "Mem. Size: 128 byte");
    EXPECT_EQ(rig.state.AddrBits93, 7);
}

TEST(DeviceSelection, SizeListFollowsTheDeviceWithMinOfOldAndLast) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    w.selectDevice(1);  // 4096 bytes
    EXPECT_EQ(items(w.CmbSize()),
              QStringList({"16", "32", "64", "128", "256", "512", "1024", "2048", "4096"}));
    // setCurrentIndex does not emit Qt's activated signal as a user's pick does, so the handler is
    // called by hand on the next line.
    w.CmbSize()->setCurrentIndex(6);
    w.CmbSize_Click();  // the user picks 1024
    EXPECT_EQ(rig.state.AccessSize, 10);

    w.selectDevice(0);  // 128 bytes
    EXPECT_EQ(w.CmbSize()->count(), 4);
    EXPECT_EQ(w.CmbSize()->currentText(), "128");
    EXPECT_EQ(rig.settings.get("AccessSize"), "3");
    EXPECT_EQ(rig.state.AccessSize, 7);

    w.selectDevice(1);  // back to 4096: index 3 still exists
    // The larger device does not bring 1024 back: the cut index 3 has replaced the earlier choice.
    EXPECT_EQ(w.CmbSize()->currentText(), "128");
    EXPECT_EQ(rig.state.AccessSize, 7);

    w.selectDevice(3);  // 131072: fourteen lines, same index
    EXPECT_EQ(w.CmbSize()->count(), 14);
    EXPECT_EQ(w.CmbSize()->currentIndex(), 3);
}

TEST(DeviceSelection, HostSelectionOfTheSameSizeLineStillSavesIt) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    w.selectDevice(1);
    // The saved value is removed first, so finding the key again proves a write even though the
    // index did not change.
    rig.settings.values.erase({"Settings", "AccessSize"});
    w.selectSizeIndex(w.CmbSize()->currentIndex());
    EXPECT_TRUE(rig.settings.has("AccessSize"));
    // Index 8 is the last of the nine lines of a 4096-byte device: 8 + 4 = 12, and 2^12 = 4096.
    w.selectSizeIndex(8);
    EXPECT_EQ(rig.settings.get("AccessSize"), "8");
    EXPECT_EQ(rig.state.AccessSize, 12);
}

TEST(DeviceSelection, TheUsersChoiceInEitherListRunsItsHandler) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    w.Combo_device()->setFocus();
    // A real key press takes Qt's own route for a user's choice, unlike the direct handler calls
    // in other cases; this checks that the window has its handlers connected.
    QTest::keyClick(w.Combo_device(), Qt::Key_Down);
    EXPECT_EQ(w.Combo_device()->currentIndex(), 1);
    EXPECT_EQ(rig.state.MemSize, 12);
    EXPECT_EQ(rig.settings.get("DUT"), "1");
    // Sixteen bytes go in a grid row: 4096 / 16 = 256.
    EXPECT_EQ(w.gridModel()->rowCount(), 256);
    QTest::keyClick(w.CmbSize(), Qt::Key_Down);
    EXPECT_EQ(w.CmbSize()->currentIndex(), 1);
    EXPECT_EQ(rig.settings.get("AccessSize"), "1");
    EXPECT_EQ(rig.state.AccessSize, 5);
}

TEST(DeviceSelection, ReselectingTheSameDeviceResetsTheBuffer) {
    MainWindowRig rig(testTable(), false);
    // Any value but 0xFF will do, since 0xFF is what the reset must leave behind.
    rig.state.DataBuf[3] = 0x00;
    rig.settings.values.erase({"Settings", "DUT"});
    rig.window->selectDevice(0);
    EXPECT_EQ(rig.state.DataBuf[3], 0xFF);
    EXPECT_EQ(rig.settings.get("DUT"), "0");
}

TEST(DeviceSelection, SavedDeviceAndSizeAreRestored) {
    RecordingSettings settings;
    settings.set("DUT", "1");
    settings.set("AccessSize", "5");
    // Qt requires an application object before the first widget, so this call has to come before
    // frmMain is built.
    app();
    DeviceState state;
    frmMain w(state, settings);
    EXPECT_EQ(w.CmbSize()->count(), 14);  // the window load's list
    EXPECT_EQ(w.CmbSize()->currentIndex(), 5);
    w.LoadDeviceTable(testTable(), nullptr);
    EXPECT_EQ(w.Combo_device()->currentIndex(), 1);
    // The 4096-byte device has nine lines, so the saved index 5 (512 bytes) fits and is kept
    // without a cut.
    EXPECT_EQ(w.CmbSize()->currentIndex(), 5);
    EXPECT_EQ(state.AccessSize, 9);
}

TEST(DeviceSelection, SavedValuesBeyondTheListsTakeTheNearestLine) {
    struct Case {
        const char* dut;
        const char* access;
        int device;
        // Too large takes the last line, negative or not a number takes the first. The last
        // device, index 3, has fourteen size lines, so access 40 becomes 13.
        int size;
    } cases[] = {{"99", "40", 3, 13}, {"-5", "-2", 0, 0}, {"x", "y", 0, 0}};
    for (const Case& c : cases) {
        RecordingSettings settings;
        settings.set("DUT", c.dut);
        settings.set("AccessSize", c.access);
        app();
        DeviceState state;
        frmMain w(state, settings);
        w.LoadDeviceTable(testTable(), nullptr);
        EXPECT_EQ(w.Combo_device()->currentIndex(), c.device) << c.dut;
        // The expected size is also limited to the lines the chosen device really has.
        EXPECT_EQ(w.CmbSize()->currentIndex(), std::min(c.size, w.CmbSize()->count() - 1))
            << c.access;
    }
}

TEST(DeviceSelection, UnusableEntryIsRefusedAndThePreviousDeviceKept) {
    MainWindowRig rig(tableOf("24C02 (2Kbit) 2 8 8 1 0 ok\r\n"
                              "HUGE (x) 2 20 8 1 0 bad-size\r\n"
                              "WORD (x) 2 abc 8 1 0 bad-number\r\n"),
                      false);
    frmMain& w = *rig.window;
    rig.state.DataBuf[0] = 0x12;
    // The fourth field is MemSize: 20 lies above the limit of 17, and abc is no number. Both must
    // be refused in the same way.
    for (int bad : {1, 2}) {
        w.Combo_device()->setCurrentIndex(bad);
        w.Combo_device_Click();
        // The list had already moved to the bad line, so the handler has to put it back to match
        // the device still in use.
        EXPECT_EQ(w.Combo_device()->currentIndex(), 0);
        EXPECT_EQ(rig.state.MemSize, 8);
        EXPECT_EQ(rig.state.DataBuf.size(), 256u);
        EXPECT_EQ(rig.state.DataBuf[0], 0x12);
        EXPECT_FALSE(w.panelText(1).empty());
        EXPECT_EQ(rig.settings.get("DUT"), "0");
    }
}

TEST(DeviceSelection, SavedUnusableEntryGivesWayToTheNearestUsableOne) {
    RecordingSettings settings;
    settings.set("DUT", "1");
    app();
    DeviceState state;
    frmMain w(state, settings);
    w.LoadDeviceTable(tableOf("A (x) 2 7 8 1 0\r\nB (x) 2 99 8 1 0\r\nC (x) 2 9 8 1 0\r\n"),
                      nullptr);
    EXPECT_EQ(w.Combo_device()->currentIndex(), 0);
    EXPECT_TRUE(w.hasDevice());
    EXPECT_EQ(state.MemSize, 7);
    // Why the saved device was not taken.
    EXPECT_EQ(w.panelText(1), "B: デバイス定義の MemSize が範囲外です (4～17): 99");
}

TEST(DeviceSelection, NoUsableEntryOpensWithAnEmptyGridAndNoChipCommands) {
    // In the second table the entry's MemSize of 3 is one below the lower limit of 4.
    for (const char* text : {"", "; only a comment\r\nBAD (x) 2 3 8 1 0\r\n"}) {
        MainWindowRig rig(tableOf(text), false);
        frmMain& w = *rig.window;
        EXPECT_FALSE(w.hasDevice());
        EXPECT_EQ(w.gridModel()->rowCount(), 0);
        for (QPushButton* b :
             {w.Cmd_READ_all(), w.Cmd_READ_single(), w.Cmd_WRITE_all(), w.Cmd_WRITE_single()}) {
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        }
        // Leaving the busy state must not switch the chip buttons on while there is no device.
        w.setBusy(true);
        w.setBusy(false);
        EXPECT_FALSE(w.Cmd_READ_all()->isEnabled());
    }
}

TEST(DeviceSelection, WindowPositionComesFromTwips) {
    RecordingSettings settings;
    settings.set("MainLeft", "1440");
    settings.set("MainTop", "720");
    app();
    DeviceState state;
    frmMain w(state, settings);
    // 1440 twips are one inch, so at 96 dpi this is (96, 48). The window's own conversion is used
    // because the resolution depends on the screen.
    EXPECT_EQ(w.pos(), QPoint(w.twipsToPixelsX(1440), w.twipsToPixelsY(720)));
}

TEST(DeviceSelection, PositionOffEveryScreenMovesOntoOne) {
    app();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(300, 200);
    EXPECT_EQ(frmMain::placeOnScreen(screen.topLeft() + QPoint(10, 10), size),
              screen.topLeft() + QPoint(10, 10));
    // Partly past the left edge still shows the title bar: kept.
    EXPECT_EQ(frmMain::placeOnScreen(screen.topLeft() + QPoint(-100, 10), size),
              screen.topLeft() + QPoint(-100, 10));
    // Both coordinates are out of range; the whole 300 x 200 window must end up visible, not just
    // its corner.
    const QPoint far = frmMain::placeOnScreen(QPoint(1000000, 1000000), size);
    EXPECT_TRUE(screen.contains(QRect(far, size))) << far.x() << "," << far.y();
    // Only x is off the screen. It moves to the left edge while y stays 40, unless the usable area
    // starts lower than that.
    const QPoint neg = frmMain::placeOnScreen(QPoint(-50000, 40), size);
    EXPECT_EQ(neg, QPoint(screen.left(), std::max(40, screen.top())));

    // The last two values do not fit in an int even after conversion to pixels, so the limit has
    // to apply before the position becomes an integer.
    for (const char* value : {"99999999", "-99999999", "1e30", "-3e38"}) {
        RecordingSettings settings;
        settings.set("MainLeft", value);
        settings.set("MainTop", value);
        DeviceState state;
        frmMain w(state, settings);
        EXPECT_TRUE(screen.contains(w.pos())) << value << " " << w.pos().x() << "," << w.pos().y();
    }
}

}  // namespace
}  // namespace zanto::test
