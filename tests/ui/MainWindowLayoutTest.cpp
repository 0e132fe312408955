// Captions, menus and controls of the main window.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <cstdlib>

#include "UiTestSupport.h"

namespace zanto::test {
namespace {

// Builds a main window for each test and compares its captions, input limits and geometry with
// fixed expectations. Menus are flattened by this helper into a list of texts with "-" for a
// separator, so one comparison covers wording, shortcut letters, grouping and order. The status
// bar tests set the window width and the panel texts first, then let Qt process its events, and
// only then measure, since the layout has not settled before that.
QStringList entries(QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions())
        list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
}

TEST(MainWindowLayout, MenusInOrderWithTheirExactCaptions) {
    MainWindowRig rig(testTable(), false);
    const QList<QAction*> menus = rig.window->menuBar()->actions();
    // The Edit menu carries the grid's editing commands, the Chip menu the block commands with
    // their keys.
    ASSERT_EQ(menus.size(), 5);
    // The size was asserted above, so indexes 0 to 4 are valid from here on.
    EXPECT_EQ(menus[0]->text(), "ファイル(&F)");
    EXPECT_EQ(menus[1]->text(), "編集(&E)");
    EXPECT_EQ(menus[2]->text(), "オプション(&T)");
    EXPECT_EQ(menus[3]->text(), "チップ(&C)");
    EXPECT_EQ(menus[4]->text(), QString::fromUtf8("ヘルプ\uFF9F(&H)"));  // half-width sound mark
    EXPECT_EQ(entries(menus[0]->menu()),
              QStringList({"ファイルをロード(&O)...", "名前を付けて保存(&A)...", "比較(&M)...",
                           "次の相違(&D)", "前の相違(&I)", "-", "最近使ったファイル(&R)", "-",
                           "終了(&X)"}));
    EXPECT_EQ(entries(menus[1]->menu()),
              QStringList({"元に戻す(&U)", "やり直し(&R)", "-", "コピー(&C)", "貼り付け(&P)", "-",
                           "アドレスへ移動(&G)...", "-", "検索(&F)...", "次を検索(&N)",
                           "前を検索(&V)", "範囲を埋める(&L)..."}));
    // The language submenu counts as one entry under its own title; entries() does not go down
    // into it.
    EXPECT_EQ(entries(menus[2]->menu()),
              QStringList({"バッファをクリア(&B)", "-", "COMポート設定(&O)...", "高速通信(&F)", "-",
                           "Language/言語(&L)"}));
    EXPECT_EQ(
        entries(menus[3]->menu()),
        QStringList({"Block Read(&R)", "Block Write(&W)", "-", "Byte Read(&Y)", "Byte Write(&T)",
                     "-", "ベリファイ(&V)", "消去(&E)", "ブランクチェック(&K)",
                     "チップを調べる(&P)", "-", "ベリファイ結果(&L)...", "-", "中止(&S)"}));
    // The last caption is in half-width katakana; the same word in full-width letters would not
    // match.
    EXPECT_EQ(entries(menus[4]->menu()), QStringList({"目次(&C)", "-", "ﾊﾞｰｼﾞｮﾝ情報(&A)"}));
}

TEST(MainWindowLayout, ButtonsFramesAndLabels) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    const std::pair<const char*, const char*> buttons[] = {{"Cmd_READ_single", "Byte Read"},
                                                           {"Cmd_WRITE_single", "Byte Write"},
                                                           {"Cmd_READ_all", "Block Read"},
                                                           {"Cmd_WRITE_all", "Block Write"},
                                                           {"Cmd_Open", "開く"},
                                                           {"Cmd_SaveAs", "保存"},
                                                           {"Cmd_Port", "通信ポート"}};
    for (const auto& [name, caption] : buttons) {
        auto* b = w.findChild<QPushButton*>(QLatin1String(name));
        // Stops the test at a missing button, since the next lines use the pointer; a wrong
        // caption or an empty icon only fails its own check.
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
        EXPECT_FALSE(b->icon().isNull()) << name;
    }
    const std::pair<const char*, const char*> frames[] = {
        {"Frame1", "データ変更"}, {"Frame2", "ブロック アクセス"}, {"Frame3", "バイト アクセス"}};
    for (const auto& [name, caption] : frames) {
        auto* f = w.findChild<QGroupBox*>(QLatin1String(name));
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->title(), QString::fromUtf8(caption));
    }
    // The leading digit is the full-width １, not the ASCII 1.
    EXPECT_EQ(w.findChild<QLabel*>("Label4")->text(), "１Byteのリードとライト");
    EXPECT_EQ(w.findChild<QLabel*>("Label3")->text(), "サイズ(Byte)");
    const char* panelLabels[] = {"Hex", "Dec", "Bin", "Ascii"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label2_%1").arg(i))->text(),
                  QLatin1String(panelLabels[i]));
    }
    // Each field holds one byte, so the lengths fit its longest forms: FF in hex, 255 in decimal
    // and a single character. They limit the length only, not the value: 999 also has three
    // digits.
    EXPECT_EQ(w.Text_modify_hex()->maxLength(), 2);
    EXPECT_EQ(w.Text_modify_dec()->maxLength(), 3);
    EXPECT_EQ(w.Text_modify_asc()->maxLength(), 1);
}

TEST(MainWindowLayout, BitBoxesReadMostSignificantFirst) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    // The index is the bit number and a higher bit must stand further left. Seven comparisons of
    // neighbours, 1 against 0 up to 7 against 6, put all eight boxes in order. mapTo() gives
    // positions in the window, so boxes with different parents can still be compared.
    for (int i = 0; i < 7; ++i) {
        EXPECT_LT(w.ChkBin(i + 1)->mapTo(&w, QPoint()).x(), w.ChkBin(i)->mapTo(&w, QPoint()).x());
        EXPECT_TRUE(w.ChkBin(i)->text().isEmpty());
    }
}

TEST(MainWindowLayout, StatusBarHasFourPanels) {
    MainWindowRig rig(testTable(), false);
    frmMain& w = *rig.window;
    for (int p = 1; p <= 4; ++p)
        w.setPanel(p, "panel " + std::to_string(p));
    // Read in a second loop, after all four were written, so a panel that overwrites another is
    // noticed.
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(w.panelText(p), "panel " + std::to_string(p));
    // The count is exact: a memo label placed in the bar would make it five.
    EXPECT_EQ(w.statusBar()->findChildren<QLabel*>().size(), 4);
    w.setMemo("memo");
    EXPECT_EQ(w.memoText(), "memo");
    EXPECT_EQ(w.Lbl_memo()->text(), "memo");
}

// A long message or device note is shown whole once the window is wide enough for it, and the
// panels beside it keep room for their own texts.
TEST(MainWindowLayout, MessageAndDeviceNotePanelsTakeTheRoomTheirTextsNeed) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    const std::string note =
        "シリアルＥＥＰＲＯＭ 24C1024 (1Mbit)、ページ書き込み 256 バイト、書き込み時間 5ms、"
        "電源 1.8-5.5V、書き換え 100 万回";
    const std::string message =
        "ファイルオープン完了。デバイスの容量 (128 バイト) を超えるデータ 384 "
        "バイトを無視しました。"
        "チェックサムまたは書式に誤りのある行が 3 行あります (最初は 7 行目)。";
    // The first pass gives the note a 1200 pixel window with panel 1 empty; the second sets both
    // long texts side by side in 2200 pixels.
    for (const bool both : {false, true}) {
        w.resize(both ? 2200 : 1200, w.height());
        w.setPanel(1, both ? message : "");
        w.setPanel(2, "COM1 : MOXTEL 5.00");
        w.setPanel(3, "アドレス:100");
        w.setPanel(4, note);
        QApplication::processEvents();
        for (int p : {1, 4}) {
            auto* label = w.statusBar()->findChild<QLabel*>(QStringLiteral("Panel%1").arg(p));
            ASSERT_NE(label, nullptr);
            if (label->text().isEmpty()) continue;
            // The text's width plus frame and margin on both sides. With a text of 300, a frame of
            // 1 and a margin of 2 this is 306. contentsRect() leaves out the frame but not the
            // margin, so the check adds the frame back: 304 + 2 just passes.
            const int needed = label->fontMetrics().horizontalAdvance(label->text()) +
                               2 * label->frameWidth() + 2 * label->margin();
            EXPECT_GE(label->contentsRect().width() + 2 * label->frameWidth(), needed)
                << "panel " << p << (both ? " beside a long message" : "");
        }
        // No spare room after the last panel.
        auto* last = w.statusBar()->findChild<QLabel*>(QStringLiteral("Panel4"));
        // The right edge of the last panel may stop at most 8 pixels short of the bar's: in a bar
        // 2200 wide it must reach 2192.
        EXPECT_GE(last->mapTo(w.statusBar(), QPoint(last->width(), 0)).x(),
                  w.statusBar()->width() - 8);
        for (int p : {2, 3}) {
            auto* label = w.statusBar()->findChild<QLabel*>(QStringLiteral("Panel%1").arg(p));
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << "panel " << p;
        }
    }
}

// The transfer's bar, shown while a transfer runs, stands beside panel 3 and leaves the
// message and the device note their room.
TEST(MainWindowLayout, TransferBarStandsBetweenTheAddressAndTheDeviceNote) {
    MainWindowRig rig;
    frmMain& w = *rig.window;
    w.resize(1900, w.height());
    w.setPanel(1, "読み出し中.....");
    w.setPanel(4, "I2C・131072バイト・256バイトページ");
    // Shown directly, so the layout can be measured without running a transfer.
    w.TransferBar()->show();
    QApplication::processEvents();
    auto panel = [&](int p) {
        return w.statusBar()->findChild<QLabel*>(QStringLiteral("Panel%1").arg(p));
    };
    // Left edges are taken in the status bar's coordinates, which makes those of the panels and
    // the transfer bar comparable.
    auto left = [&](QWidget* x) { return x->mapTo(w.statusBar(), QPoint()).x(); };
    QProgressBar* bar = w.TransferBar();
    // The bar must begin at or after the right edge of panel 3 and end at or before the left edge
    // of panel 4; touching is allowed, overlapping is not.
    EXPECT_GE(left(bar), left(panel(3)) + panel(3)->width());
    EXPECT_LE(left(bar) + bar->width(), left(panel(4)));
    for (int p : {1, 4}) {
        EXPECT_GE(panel(p)->width(), panel(p)->fontMetrics().horizontalAdvance(panel(p)->text()))
            << "panel " << p;
    }
    // Saves a picture of the bar only when the variable names a folder; the outcome of save() does
    // not affect the test.
    if (const char* dir = std::getenv("ZANTO_UI_SHOTS")) {
        w.statusBar()->grab().save(QString::fromLocal8Bit(dir) + "/status-bar-in-transfer.png");
    }
}

}  // namespace
}  // namespace zanto::test
