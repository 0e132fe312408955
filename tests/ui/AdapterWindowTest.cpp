// The window with a CH341A adapter as its programmer: the COM port window lists the adapters
// beside COM1..COM20 and keeps the choice; the chip commands then run on the adapter (the
// simulated one, in this process).
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <memory>
#include <string>
#include <vector>

#include "CmdTestSupport.h"
#include "UiTestSupport.h"
#include "app/DeviceFile.h"
#include "buffer/DeviceState.h"
#include "sim/Ch341aSim.h"
#include "support/AdapterRig.h"
#include "support/FakePort.h"
#include "support/Images.h"
#include "ui/frmCom.h"
#include "ui/frmMain.h"

namespace zanto {
namespace {

// Drives the COM port window and the main window with a simulated CH341A in place of hardware. The
// choice of adapter travels through the settings: the port window saves it under CH341A/Port, and
// the main window tests write the same key before they build the window. Chip commands then run
// through the simulated bus, and the tests compare the chip's memory with the data buffer and read
// the status panels.
TEST(AdapterPortWindow, ListsAdaptersAfterTheComPortsAndKeepsTheChoice) {
    test::cmdTestApp();
    test::clearPendingQuit();
    test::BoxAnswerer boxes;
    test::FakePort port;
    MemorySettings settings;
    {
        frmCom com(port, settings, "zanto");
        com.setAdapters({"ch341a:1:5", "ch341a:2:3"});
        com.Form_Load();
        // Twenty COM ports take indexes 0 to 19, so the two adapters are at 20 and 21.
        ASSERT_EQ(com.Cmb_com->count(), 22);
        EXPECT_EQ(com.Cmb_com->itemText(20), QStringLiteral("ch341a:1:5"));
        com.Cmb_com->setCurrentIndex(21);
        com.Cmb_com_Click();
        EXPECT_EQ(settings.read("CH341A", "Port", ""), "ch341a:2:3");
        EXPECT_FALSE(port.isOpen()) << "an adapter opens no serial port";
        EXPECT_NE(com.LabelPath->text().indexOf(QStringLiteral("CH341A")), -1);
        com.Cmd_Close_Click();
    }
    {
        // Unplugged since: still listed and selected, so the choice shows.
        frmCom com(port, settings, "zanto");
        // No adapters are passed this time, so the 21st entry can come only from the saved
        // setting.
        com.Form_Load();
        ASSERT_EQ(com.Cmb_com->count(), 21);
        EXPECT_EQ(com.Cmb_com->currentText(), QStringLiteral("ch341a:2:3"));
        com.Cmb_com->setCurrentIndex(2);
        com.Cmb_com_Click();
        // The default differs from an empty string, so this tells a cleared key from one that is
        // missing.
        EXPECT_EQ(settings.read("CH341A", "Port", "<none>"), "");
        // The saved number counts from 0: index 2 is COM3.
        EXPECT_EQ(settings.read("Settings", "ComNo", ""), "2");
        com.Cmd_Close_Click();
    }
}

class AdapterWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::cmdTestApp();
        test::clearPendingQuit();
    }

    // The window with `chip` in the adapter's socket and `device` selected, the adapter chosen
    // in the settings.
    void start(const char* chip, const char* device, const char* port = "ch341a") {
        adapter.insert(sim::makeChip(chip));
        settings.save("CH341A", "Port", port);
        // The bus and the clock both refer to the fixture's adapter, so a test can look into the
        // same chip that the window works on.
        window = std::make_unique<frmMain>(state, settings, [this](SettingsStore&) {
            auto bus = std::make_unique<sim::Ch341aSimBus>();
            bus->plug(adapter);
            return SerialLine{std::make_unique<test::FakePort>(),
                              std::make_unique<test::AdapterClock>(adapter), std::move(bus)};
        });
        w = window.get();
        // The table has to be loaded before selectWholeChip, which looks the device up by name.
        w->LoadDeviceTable(LoadDeviceFile(ZANTO_BIN_DIR "/zanto.ini"), nullptr);
        w->show();
        test::selectWholeChip(*w, device);
    }

    // Members are destroyed in reverse order, so the window goes before the state, settings and
    // adapter it uses.
    sim::Ch341aSim adapter;
    test::RecordingSettings settings;
    DeviceState state;
    std::unique_ptr<frmMain> window;
    frmMain* w = nullptr;
};

class AdapterWindowParts : public AdapterWindow,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(AdapterWindowParts, BlockWriteAndReadRunOnTheAdapter) {
    start(GetParam(), GetParam());
    // start() has already selected the whole chip, so the buffer's size is the size of the image
    // to write.
    const std::vector<std::uint8_t> image = test::randomBytes(state.DataBuf.size(), 17);
    state.DataBuf = image;
    w->Cmd_WRITE_all_Click();
    EXPECT_EQ(adapter.chip()->memory(), image) << w->panelText(1);
    EXPECT_EQ(w->panelText(2), "ch341a:1:5 : CH341A");

    // Changes one byte behind the window's back; a read that did nothing would leave the old image
    // in the buffer and fail.
    adapter.chip()->memory()[7] ^= 0x42;
    w->Cmd_READ_all_Click();
    EXPECT_EQ(state.DataBuf, adapter.chip()->memory());
    // Tests only the start of the text, since the elapsed seconds after it can vary.
    EXPECT_EQ(w->panelText(1).rfind("読み出し終了。", 0), 0u) << w->panelText(1);
}

// One part from each chip family.
INSTANTIATE_TEST_SUITE_P(Both, AdapterWindowParts, ::testing::Values("24C16", "93C56"));

TEST_F(AdapterWindow, AnAdapterNotPluggedInIsReported) {
    start("24C02", "24C02", "ch341a:9:9");
    w->Cmd_READ_all_Click();
    EXPECT_EQ(w->panelText(1), "CH341A が見つかりません");
    EXPECT_EQ(w->panelText(2), "ch341a:9:9 : 未接続");
    // The simulated adapter is plugged in under another name and must not be used in its place.
    EXPECT_EQ(adapter.transfers(), 0u);
}

// チップ > チップを調べる with the adapter chosen probes the adapter's socket, not the board.
TEST_F(AdapterWindow, ProbeNamesThePartInTheAdaptersSocket) {
    for (const char* chip : {"93C66", "24C16"}) {
        SCOPED_TRACE(chip);
        // The selected device differs from both chips, so the name reported cannot come from the
        // selection.
        start(chip, "24C02");
        adapter.chip()->memory() = test::randomBytes(adapter.chip()->size(), 13);
        const std::vector<std::uint8_t> before = adapter.chip()->memory();
        // Must exist before the trigger: the message box is modal, and the answerer's timer closes
        // it from inside the box's own event loop.
        test::BoxAnswerer answers(QMessageBox::Ok);
        QAction* probe = w->findChild<QAction*>("mnuChipProbe");
        ASSERT_NE(probe, nullptr);
        probe->trigger();
        const std::string text = std::string("ソケットのチップは ") + chip + " です。";
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].text.toStdString(), text);
        EXPECT_EQ(w->panelText(1), text);
        EXPECT_EQ(w->panelText(2), "ch341a:1:5 : CH341A");
        EXPECT_EQ(adapter.chip()->memory(), before);
        EXPECT_FALSE(w->isBusy());
        // Ends this window before the next pass puts another chip into the adapter that both
        // passes share.
        window.reset();
    }
}

}  // namespace
}  // namespace zanto
