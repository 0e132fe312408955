// Renders the windows offscreen into PNG files, for looking at the layout:
//   QT_QPA_PLATFORM=offscreen ui_screenshot OUTDIR
// With --startup-only it prints the time from entering main to the main window shown, and ends.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "ui/StartUp.h"
#include "ui/frmAbout.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"

int main(int argc, char** argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    QTemporaryDir lock;
    zanto::MemorySettings settings;
    zanto::Application program(settings, {QStringLiteral(ZANTO_BIN_DIR), lock.path(), {}, {}});
    if (!program.start()) return 1;
    if (out == QLatin1String("--startup-only")) {
        std::printf("main() to main window shown: %.1f ms\n", sinceMain.nsecsElapsed() / 1e6);
        return 0;
    }
    zanto::frmMain* main = program.mainWindow();
    program.splash()->show();
    program.splash()->grab().save(out + QStringLiteral("/splash.png"));
    program.splash()->hide();
    main->grab().save(out + QStringLiteral("/main-start.png"));

    // Some bytes with text, a selected cell and a bigger device.
    main->selectDevice(5);
    zanto::DeviceState& state = program.state();
    const char* text = "Hello, EEPROM \"zanto\" ";
    for (int i = 0; text[i]; ++i)
        state.DataBuf[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(text[i]);
    for (int i = 0; i < 64; ++i)
        state.DataBuf[static_cast<std::size_t>(32 + i)] = static_cast<std::uint8_t>(0xA1 + i % 63);
    state.DataBuf[0x60] = 0x7F;
    state.DataBuf[0x61] = 0xA0;
    state.DataBuf[0x62] = 0x41;
    main->GridFill();
    // An edit in row 7 rebuilds its text with the edit rule.
    main->setGridCell(7, 4);
    main->Text_modify_hex()->setText(QStringLiteral("42"));
    main->setGridCell(3, 5);
    main->MSFGrid1_Click();
    main->setPanel(2, "COM1 : MOXTEL 0005.0");
    main->setMemo(
        "パフォーマンスの関係で、アクセスサイズを[AllRead]=４０９６バイト,[AllWrite]="
        "４０９６バイトに制限しています。[ByteRead],[ByteWrite]は制限がありません。");
    main->grab().save(out + QStringLiteral("/main-edited.png"));
    // Close-ups at three times the size for the small glyphs.
    const auto zoom = [&](QWidget* w, QRect r, const char* name) {
        QPixmap p = w->grab(r);
        p.scaled(p.size() * 3).save(out + u'/' + QLatin1String(name));
    };
    zoom(main->menuBar(), QRect(0, 0, 300, main->menuBar()->height()), "zoom-menu.png");
    zoom(main->MSFGrid1(), QRect(0, 0, 330, 110), "zoom-grid.png");
    zoom(main->MSFGrid1(), QRect(560, 90, 140, 50), "zoom-text.png");
    zoom(main->Frame1(), QRect(), "zoom-panel.png");
    main->setBusy(true);
    main->grab().save(out + QStringLiteral("/main-busy.png"));
    main->setBusy(false);

    program.about()->show();
    program.about()->grab().save(out + QStringLiteral("/about.png"));
    program.about()->hide();
    return 0;
}
