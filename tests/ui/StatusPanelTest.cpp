// No status text is ever cut: a text wider than its panel is shortened with an ellipsis and
// kept whole in the tooltip, in both languages, at the window's first size and at 1024x768.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

#include "UiTestSupport.h"
#include "i18n/Language.h"
#include "ui/StatusPanel.h"
#include "ui/TransferEstimate.h"
#include "ui/frmMain.h"

namespace zanto::test {
namespace {

class StatusTexts : public ::testing::TestWithParam<i18n::Language> {
protected:
    void SetUp() override { ASSERT_TRUE(i18n::Install(GetParam())); }
    void TearDown() override { i18n::Install(i18n::Language::Japanese); }
};

TEST_P(StatusTexts, NoneIsWiderThanItsPanel) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    std::vector<std::string> texts;
    for (QString t : i18n::KnownCoreTexts())
        texts.push_back(t.replace(QStringLiteral("%1"), QStringLiteral("131072"))
                            .replace(QStringLiteral("%2"), QStringLiteral("/home/user/eeprom.hex"))
                            .replace(QStringLiteral("%3"), QStringLiteral("12"))
                            .replace(QStringLiteral("%4"), QStringLiteral("abc"))
                            .toStdString());
    // The longest joined ones the window shows.
    texts.push_back(
        "書き込み終了。 (92sec) ベリファイエラー。3 バイトが一致しません (最初は "
        "0x1FFF)。 (再書き込み 2 ページ)");
    texts.push_back("MOXTEL Ver 5.00 (COM20)");
    for (const QSize size : {w.size(), QSize(1024, 768)}) {
        w.resize(size);
        QTest::qWait(1);
        for (int panel = 1; panel <= 4; ++panel) {
            auto* label =
                w.statusBar()->findChild<StatusPanel*>(QStringLiteral("Panel%1").arg(panel));
            ASSERT_NE(label, nullptr);
            for (const std::string& text : texts) {
                w.setPanel(panel, text);
                QApplication::processEvents();
                const QString whole = i18n::CoreText(QString::fromStdString(text));
                const QString shown = label->shownText();
                EXPECT_LE(label->fontMetrics().horizontalAdvance(shown),
                          label->contentsRect().width())
                    << "panel " << panel << " at " << size.width() << ": " << text;
                EXPECT_EQ(label->toolTip(), whole);
                EXPECT_EQ(w.panelText(panel), whole.toStdString());
                if (shown != whole) {
                    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << text;
                }
            }
        }
    }
}

// A long message is elided in its own panel; it never takes the device note's room.
TEST_P(StatusTexts, ALongMessageLeavesTheOtherPanelsTheirRoom) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    w.resize(1024, 768);
    w.setPanel(1, "");
    w.setPanel(2, "COM1 : MOXTEL Ver 5.00");
    w.setPanel(4, "I2C・16Kバイト・64バイトページ・2バイトアドレス");
    w.setPanel(1, std::string(400, 'x'));
    QTest::qWait(1);
    QApplication::processEvents();
    for (int panel : {2, 3, 4}) {
        auto* label = w.statusBar()->findChild<StatusPanel*>(QStringLiteral("Panel%1").arg(panel));
        EXPECT_EQ(label->shownText(), label->text()) << "panel " << panel << " is cut";
    }
    auto* message = w.statusBar()->findChild<StatusPanel*>(QStringLiteral("Panel1"));
    EXPECT_TRUE(message->shownText().endsWith(QChar(0x2026)));
}

// The transfer bar's times never lose a glyph: the bar is wider than its widest text.
TEST_P(StatusTexts, TheTransferBarHoldsItsWidestText) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    w.resize(1024, 768);
    QProgressBar* bar = w.TransferBar();
    for (double seconds : {59.0, 3599.0, 35999.0, 359999.0}) {
        const QString text = barText(seconds, seconds);
        EXPECT_GE(bar->minimumWidth(), bar->fontMetrics().horizontalAdvance(text) + 16)
            << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, StatusTexts,
                         ::testing::Values(i18n::Language::Japanese, i18n::Language::English),
                         [](const auto& p) {
                             return p.param == i18n::Language::English ? "English" : "Japanese";
                         });

}  // namespace
}  // namespace zanto::test
