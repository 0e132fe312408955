// Choosing the language, and the core's Japanese texts as the English user interface shows
// them: whole, as patterns with their numbers and names kept, and joined sentence by sentence.
#include "i18n/Language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

namespace zanto::i18n {
namespace {

// Every case leaves the process in Japanese again, as the other programs expect.
class English : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Install(Language::English)); }
    void TearDown() override { Install(Language::Japanese); }
};

TEST(ParseLanguageTest, NamesAndLocales) {
    struct Case {
        const char* text;
        std::optional<Language> expected;
    };
    const Case cases[] = {
        {"en", Language::English},
        {"EN", Language::English},
        {"en_US.UTF-8", Language::English},
        {"en-GB", Language::English},
        {"English", Language::English},
        {"C", Language::English},
        {" ja ", Language::Japanese},
        {"ja_JP.UTF-8", Language::Japanese},
        {"Japanese", Language::Japanese},
        {"日本語", Language::Japanese},
        {"", std::nullopt},
        {"de", std::nullopt},
        {"eng", std::nullopt},
        {"jap", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLanguage(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(LanguageCode(Language::English), "en");
    EXPECT_EQ(LanguageCode(Language::Japanese), "ja");
}

TEST(ChosenLanguageTest, TheVariableOverTheSettingOverJapanese) {
    ::unsetenv(kLanguageVariable);
    EXPECT_EQ(ChosenLanguage(""), Language::Japanese);
    EXPECT_EQ(ChosenLanguage("en"), Language::English);
    EXPECT_EQ(ChosenLanguage("something"), Language::Japanese);
    ::setenv(kLanguageVariable, "en", 1);
    EXPECT_EQ(ChosenLanguage("ja"), Language::English);
    ::setenv(kLanguageVariable, "ja", 1);
    EXPECT_EQ(ChosenLanguage("en"), Language::Japanese);
    // A variable that names no language leaves the choice to the setting.
    ::setenv(kLanguageVariable, "xx", 1);
    EXPECT_EQ(ChosenLanguage("en"), Language::English);
    ::unsetenv(kLanguageVariable);
}

TEST(JapaneseTest, EveryTextStaysExactlyAsWritten) {
    Install(Language::Japanese);
    EXPECT_EQ(Current(), Language::Japanese);
    for (const QString& text : KnownCoreTexts())
        EXPECT_EQ(CoreText(text), text);
    EXPECT_EQ(CoreText(std::string("読み出し終了。 (2sec)")), "読み出し終了。 (2sec)");
    EXPECT_EQ(Translate("CoreText", "読み出し中....."), QStringLiteral("読み出し中....."));
}

TEST_F(English, EveryKnownTextHasAnEnglishText) {
    EXPECT_EQ(Current(), Language::English);
    const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    for (const QString& text : KnownCoreTexts()) {
        const QString english = Translate("CoreText", text.toUtf8().constData());
        EXPECT_NE(english, text) << text.toStdString();
        EXPECT_FALSE(english.contains(japanese)) << english.toStdString();
    }
}

TEST_F(English, WholeTextsPatternsAndJoinedSentences) {
    struct Case {
        const char* japanese;
        const char* english;
    };
    const Case cases[] = {
        {"読み出し中.....", "Reading....."},
        {"読み出し終了。 (2sec)", "Read finished. (2sec)"},
        {"書き込み終了。 (13sec)", "Write finished. (13sec)"},
        {"アドレス:255", "Address:255"},
        {"COM3 : ライター未接続", "COM3 : programmer not connected"},
        {"プログラマ接続確認エラー。【12】", "Programmer connection check error. [12]"},
        // A name holding %2 is put in as it is, not replaced again.
        {"%2: デバイス定義の PageSize が不正です: x",
         "%2: PageSize of the device definition is invalid: x"},
        {"24C02: デバイス定義の MemSize (項目 5) が数値ではありません: abc",
         "24C02: MemSize (field 5) of the device definition is not a number: abc"},
        // Load report: a text without its full stop, then two sentences with numbers.
        {"ファイルオープン完了。デバイスの容量 (256 バイト) を超えるデータ 16 バイトを無視しました"
         "。チェックサムまたは書式に誤りのある行が 2 行あります (最初は 7 行目)。",
         "File opened. 16 bytes of data beyond the device's capacity (256 bytes) were ignored. "
         "2 lines have a checksum or format error (the first is line 7)."},
        // The port refused: a fixed sentence, then one with the device and the group.
        {"指定した通信ポートは使用できませんでした。/dev/ttyUSB0 を開く権限がありません（Linux "
         "では通常 dialout グループへの所属が必要です）。",
         "The selected serial port could not be used. No permission to open /dev/ttyUSB0 (on "
         "Linux this usually needs membership of the dialout group)."},
        {"ファイルを保存できませんでした: /tmp/a (b).hex (Permission denied)",
         "The file could not be saved: /tmp/a (b).hex (Permission denied)"},
        {"ベリファイエラー。3 バイトが一致しません (最初は 0x1F)。",
         "Verify error. 3 bytes do not match (the first at 0x1F)."},
        // Block Write's own text, then its verify result.
        {"書き込み終了。 (3sec) ベリファイ完了。一致しました。",
         "Write finished. (3sec) Verify finished. The chip matches the buffer."},
        {"書き込み終了。 (3sec) ベリファイエラー。2 バイトが一致しません (最初は 0x10)。 "
         "(再書き込み 1 "
         "ページ)",
         "Write finished. (3sec) Verify error. 2 bytes do not match (the first at 0x10). (1 page "
         "written again)"},
        // A text added to the end of another.
        {"ベリファイ完了。一致しました。 (再書き込み 3 ページ)",
         "Verify finished. The chip matches the buffer. (3 pages written again)"},
        {"書き込み終了。 (4sec) (再書き込み 2 バイト)",
         "Write finished. (4sec) (2 bytes written again)"},
        // A write followed by its verify's result.
        {"書き込み終了。 (3sec) ベリファイ完了。一致しました。",
         "Write finished. (3sec) Verify finished. The chip matches the buffer."},
        {"書き込み終了。 (3sec) ベリファイ完了。一致しました。 (再書き込み 3 ページ)",
         "Write finished. (3sec) Verify finished. The chip matches the buffer. (3 pages written "
         "again)"},
        {"書き込み終了。 (5sec) ベリファイエラー。3 バイトが一致しません (最初は 0x1F)。",
         "Write finished. (5sec) Verify error. 3 bytes do not match (the first at 0x1F)."},
        {"書き込み終了。 (5sec) ベリファイできません。読み出しに失敗しました。",
         "Write finished. (5sec) Cannot verify. The read failed."},
        {"中止しました。最後に書き込んだアドレス: 0x01F", "Stopped. Last address written: 0x01F"},
        // Parts that are core texts themselves are translated too; names and paths are not.
        {"読み出したデータは 256 バイトごとに繰り返しています。ソケットのチップは 512 バイトの品種 "
         "かもしれません。",
         "The data read repeats every 256 bytes. The chip in the socket may be a 512-byte type."},
        {"読み出したデータは 128 バイトごとに繰り返しています。ソケットのチップは 24C01 かもしれま"
         "せん。",
         "The data read repeats every 128 bytes. The chip in the socket may be 24C01."},
        {"ファイルをオープンできませんでした: /tmp/x (通常のファイルではありません (フォルダ))",
         "The file could not be opened: /tmp/x (not a regular file (folder))"},
        {"ファイルを読み込めませんでした: /tmp/フォルダ (Is a directory)",
         "The file could not be read: /tmp/フォルダ (Is a directory)"},
        // A count of one takes the singular, its verb too; other counts keep the plural.
        {"ベリファイエラー。1 バイトが一致しません (最初は 0x1F)。",
         "Verify error. 1 byte does not match (the first at 0x1F)."},
        {"ブランクではありません。1 バイトが 0xFF ではありません (最初は 0x7F)。",
         "Not blank. 1 byte is not 0xFF (the first at 0x7F)."},
        {"1 バイトを読み込みました (残りの 1 バイトは 0xFF)。",
         "1 byte was read (the remaining 1 byte is 0xFF)."},
        {"12 バイトを読み込みました (残りの 1 バイトは 0xFF)。",
         "12 bytes were read (the remaining 1 byte is 0xFF)."},
        {"ファイルオープン完了。デバイスの容量 (256 バイト) を超えるデータ 1 バイトを無視しました"
         "。",
         "File opened. 1 byte of data beyond the device's capacity (256 bytes) was ignored."},
        {"11 バイトを読み込みました (残りの 21 バイトは 0xFF)。",
         "11 bytes were read (the remaining 21 bytes are 0xFF)."},
        {"チェックサムまたは書式に誤りのある行が 1 行あります (最初は 1 行目)。",
         "1 line has a checksum or format error (the first is line 1)."},
        {"書き込み終了。 (4sec) (再書き込み 1 バイト)",
         "Write finished. (4sec) (1 byte written again)"},
        // A bus text naming the address it stopped at.
        {"93Cxx ready error: 書き込みが完了しません (0x00001F)",
         "93Cxx ready error: the write does not complete (0x00001F)"},
        // The Byte commands' end, spelled as the program always has in Japanese.
        {"Finsh", "Done."},
        // Not the core's: as it is.
        {"93Cxx Power on PortA error", "93Cxx Power on PortA error"},
        {"知らない文。", "知らない文。"},
        {"知らない文。これも。", "知らない文。これも。"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoreText(QString::fromUtf8(c.japanese)).toStdString(), c.english) << c.japanese;
        EXPECT_EQ(CoreText(std::string(c.japanese)), c.english) << c.japanese;
    }
}

TEST_F(English, TheApplicationTranslatesToo) {
    int argc = 1;
    char name[] = "test_i18n";
    char* argv[] = {name, nullptr};
    {
        QCoreApplication app(argc, argv);
        // Installed before the application existed: installing again reaches it.
        ASSERT_TRUE(Install(Language::English));
        EXPECT_EQ(QCoreApplication::translate("CoreText", "読み出し中....."), "Reading.....");
        Install(Language::Japanese);
        EXPECT_EQ(QCoreApplication::translate("CoreText", "読み出し中....."),
                  QStringLiteral("読み出し中....."));
    }
}

// Every Japanese string literal of the core is part of a text CoreText knows, so nothing the
// core writes reaches an English window in Japanese.
TEST(CoreTextsTest, EveryJapaneseLiteralOfTheCoreIsKnown) {
    namespace fs = std::filesystem;
    std::vector<std::string> known;
    for (const QString& text : KnownCoreTexts())
        known.push_back(text.toStdString());
    const std::regex comment("//[^\n]*");
    const std::regex literal("\"((?:[^\"\\\\\n]|\\\\.)*)\"");
    int literals = 0;
    for (const auto& entry : fs::recursive_directory_iterator(ZANTO_SOURCE_DIR "/src/core")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string code = std::regex_replace(buffer.str(), comment, "");
        for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) {
            const std::string text = (*it)[1];
            bool wide = false;
            for (unsigned char c : text)
                wide = wide || c >= 0x80;
            if (!wide) continue;
            ++literals;
            // Joined at full stops (load reports) or at '|' (file dialog filters).
            const std::regex joints("。|\\|");
            for (std::sregex_token_iterator piece(text.begin(), text.end(), joints, -1), none;
                 piece != none; ++piece) {
                const std::string part = *piece;
                if (std::all_of(part.begin(), part.end(), [](unsigned char c) { return c < 0x80; }))
                    continue;
                bool found = false;
                for (const std::string& k : known)
                    found = found || k.find(part) != std::string::npos;
                EXPECT_TRUE(found) << entry.path().string() << ": \"" << part << "\"";
            }
        }
    }
    EXPECT_GT(literals, 20);
}

}  // namespace
}  // namespace zanto::i18n
