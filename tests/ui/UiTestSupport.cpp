#include "UiTestSupport.h"

#include <gtest/gtest.h>
#include <QTableView>
#include <QTest>
#include <cstdlib>

#include "i18n/Language.h"
#include "ui/HexGridModel.h"

namespace zanto::test {

namespace {

// Every test starts in Japanese, the program's own language, whatever the user's environment
// (ZANTO_LANG) or an earlier test chose; the programs the tests start inherit the same.
class JapaneseForEveryTest final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        ::unsetenv(i18n::kLanguageVariable);
        if (i18n::Current() != i18n::Language::Japanese) i18n::Install(i18n::Language::Japanese);
    }
};

[[maybe_unused]] const bool kJapanesePinned = [] {
    ::unsetenv(i18n::kLanguageVariable);
    ::testing::UnitTest::GetInstance()->listeners().Append(new JapaneseForEveryTest);
    return true;
}();

}  // namespace

QApplication& app() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

DeviceTable tableOf(const std::string& text) {
    return ParseDeviceFile(text);
}

DeviceTable testTable() {
    return tableOf(
        "Ver 9.87 test\r\n"
        "; comment\r\n"
        "24C01 (1Kbit) 2 7 8 1 0 note-24C01 1.8-5.5V 1M 128x8 5ms 400kHz\r\n"
        "24C32 (32Kbit) 2 12 32 2 0 note-24C32 2.5-5.5V 1M 4096x8 5ms 400kHz\r\n"
        "93C46 (1Kbit) 3 7 16 0 7 note-93C46 4.5-5.5V 1M 128x8 10ms 2MHz\r\n"
        "24C1024 (1Mbit) 2 17 256 2 0 note-24C1024 1.8-5.5V 1M 131072x8 5ms 1MHz\r\n");
}

MainWindowRig::MainWindowRig(const DeviceTable& table, bool show) {
    app();
    window = std::make_unique<frmMain>(state, settings);
    window->LoadDeviceTable(table, nullptr);
    if (show) {
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
}

MainWindowRig::~MainWindowRig() = default;

void MainWindowRig::clickCell(int row, int col) {
    QTableView* grid = window->MSFGrid1();
    const QModelIndex at = window->gridModel()->index(row - 1, col - 1);
    grid->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
}

}  // namespace zanto::test

// fontconfig keeps its font cache for the life of the process; under LeakSanitizer that shows
// as leaks that are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
