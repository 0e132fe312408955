// The core's texts as the Host shows them. The core writes Japanese constants (status panels,
// notes, load reports); the Host passes each through CoreText, which finds it here, whole or as
// a pattern whose %1.. parts (numbers, names, paths) are kept, or sentence by sentence.
#include <QCoreApplication>
#include <QRegularExpression>
#include <string_view>
#include <vector>

#include "i18n/Language.h"

namespace zanto::i18n {

namespace {

constexpr const char* kContext = "CoreText";

// Every text the core (and the window's own status texts) may hand to a status panel or note.
// %1, %2 ... stand for the parts that vary.
const char* const kTexts[] = {
    // Commands and transfers.
    QT_TRANSLATE_NOOP("CoreText", "読み出し中....."),
    QT_TRANSLATE_NOOP("CoreText", "書き込み中....."),
    QT_TRANSLATE_NOOP("CoreText", "読み出し終了。 (%1sec)"),
    QT_TRANSLATE_NOOP("CoreText", "書き込み終了。 (%1sec)"),
    // Put ahead of the verify's result after a write.
    QT_TRANSLATE_NOOP("CoreText", "書き込み終了。 (%1sec) "),
    QT_TRANSLATE_NOOP("CoreText", "選択したセルのアドレスがバッファの範囲外です。"),
    QT_TRANSLATE_NOOP("CoreText", "デバイス定義のページサイズが不正です。"),
    QT_TRANSLATE_NOOP("CoreText", "転送中にバッファが変更されました。"),
    QT_TRANSLATE_NOOP("CoreText", "デバイス定義のメモリサイズが不正です。"),
    QT_TRANSLATE_NOOP("CoreText", "ベリファイできません。読み出しに失敗しました。"),
    QT_TRANSLATE_NOOP("CoreText", "ベリファイ完了。一致しました。"),
    QT_TRANSLATE_NOOP("CoreText", "ベリファイエラー。%1 バイトが一致しません (最初は %2)。"),
    QT_TRANSLATE_NOOP("CoreText",
                      "ブランクではありません。%1 バイトが 0xFF ではありません (最初は %2)。"),
    QT_TRANSLATE_NOOP("CoreText", "ブランクチェックできません。読み出しに失敗しました。"),
    QT_TRANSLATE_NOOP("CoreText", "消去中....."),
    QT_TRANSLATE_NOOP("CoreText", "消去終了。 (%1sec)"),
    // Put ahead of the erase's verify result.
    QT_TRANSLATE_NOOP("CoreText", "消去終了。 (%1sec) "),
    QT_TRANSLATE_NOOP("CoreText", "すべて 0xFF です。"),
    QT_TRANSLATE_NOOP("CoreText", "グリッドはバッファを表示したままです。"),
    // The chip checks before a write: presence, write protection.
    QT_TRANSLATE_NOOP("CoreText", "チップが応答しません (%1)。"),
    QT_TRANSLATE_NOOP("CoreText", "何も書き込んでいません。"),
    QT_TRANSLATE_NOOP("CoreText", "ソケットのチップは選択したデバイスより小さい品種です。"),
    QT_TRANSLATE_NOOP("CoreText",
                      "チップが書き込み禁止です (WP ピン、または保護された領域)。%1 "
                      "から先は書き込んでいません。"),
    QT_TRANSLATE_NOOP("CoreText", " (再書き込み %1 ページ、%2 で書き込み禁止のため中止)"),
    QT_TRANSLATE_NOOP("CoreText", " (再書き込み %1 バイト、%2 で書き込み禁止のため中止)"),
    // The probe of the socket.
    QT_TRANSLATE_NOOP("CoreText", "チップを調べています....."),
    QT_TRANSLATE_NOOP("CoreText", "チップが見つかりません。"),
    QT_TRANSLATE_NOOP("CoreText", "ソケットのチップは %1 です。"),
    QT_TRANSLATE_NOOP("CoreText", "ソケットのチップは %1 のどれかです。"),
    QT_TRANSLATE_NOOP("CoreText",
                      "読み出したデータがすべて %1 のため、容量とアドレス形式を区別できません。"),
    QT_TRANSLATE_NOOP("CoreText",
                      "小さい品種と、その内容を繰り返して持つ大きい品種とは、書き込まずには区別で"
                      "きません。"),
    QT_TRANSLATE_NOOP("CoreText",
                      "チップが応答しましたが、デバイス定義のどの品種とも合いません (%1)。"),
    QT_TRANSLATE_NOOP("CoreText", "ブランクチェック中....."),
    QT_TRANSLATE_NOOP("CoreText", "ベリファイ中....."),
    QT_TRANSLATE_NOOP("CoreText", " (再書き込み %1 ページ)"),
    QT_TRANSLATE_NOOP("CoreText", " (再書き込み %1 バイト)"),
    QT_TRANSLATE_NOOP("CoreText", "中止中....."),
    QT_TRANSLATE_NOOP("CoreText", "中止しました。"),
    QT_TRANSLATE_NOOP("CoreText", "中止しました。最後に書き込んだアドレス: %1"),
    QT_TRANSLATE_NOOP("CoreText", "中止しました。最後に読み出したアドレス: %1"),
    QT_TRANSLATE_NOOP("CoreText", "読み出したデータは %1 バイトごとに繰り返しています。"),
    QT_TRANSLATE_NOOP("CoreText", "ソケットのチップは %1 かもしれません。"),
    QT_TRANSLATE_NOOP("CoreText", "%1 バイトの品種"),
    QT_TRANSLATE_NOOP("CoreText", "93Cxx ready error: 書き込みが完了しません"),
    QT_TRANSLATE_NOOP("CoreText", "93Cxx ready error: 書き込みが完了しません (%1)"),
    QT_TRANSLATE_NOOP("CoreText", "通信が乱れました: 余分な応答を受信しました"),
    QT_TRANSLATE_NOOP("CoreText",
                      "通信が乱れました: 高速通信の応答が合いません (オプション → 高速通信 "
                      "を切ってください)"),
    // The CH341A USB adapter.
    QT_TRANSLATE_NOOP("CoreText", "CH341A が見つかりません"),
    QT_TRANSLATE_NOOP("CoreText", "ジャンパーを I2C/SPI 側にしてください"),
    QT_TRANSLATE_NOOP("CoreText", "CH341A は他のプログラムが使用中です。"),
    QT_TRANSLATE_NOOP("CoreText", "CH341A との通信が切れました。"),
    QT_TRANSLATE_NOOP("CoreText", "CH341A が応答しません。"),
    QT_TRANSLATE_NOOP("CoreText", "CH341A の USB 通信でエラーが起きました。"),
    QT_TRANSLATE_NOOP("CoreText", "CH341A の USB 通信でエラーが起きました。 (%1)"),
    QT_TRANSLATE_NOOP("CoreText", "%1 : 未接続"),
    QT_TRANSLATE_NOOP(
        "CoreText",
        "CH341A (%1) を開く権限がありません。udev 規則 70-zanto-ch341a.rules を "
        "/etc/udev/rules.d に置き（パッケージでは /usr/lib/udev/rules.d に入ります）、"
        "sudo udevadm control --reload-rules の後でアダプターを差し直してください。"),
    QT_TRANSLATE_NOOP("CoreText", "ブランクチェック完了。すべて 0xFF です。"),
    QT_TRANSLATE_NOOP("CoreText", "アドレス:%1"),
    QT_TRANSLATE_NOOP("CoreText", "しばらくお待ちください。"),
    QT_TRANSLATE_NOOP("CoreText", "ＰＣのバッファをクリアしました。"),
    // Connection check.
    QT_TRANSLATE_NOOP("CoreText", "COM%1 : ライター未接続"),
    QT_TRANSLATE_NOOP("CoreText", "プログラマ接続確認エラー。"),
    QT_TRANSLATE_NOOP("CoreText", "プログラマ接続確認エラー。【%1】"),
    QT_TRANSLATE_NOOP("CoreText", "指定した通信ポートは使用できませんでした。"),
    QT_TRANSLATE_NOOP(
        "CoreText", "%1 を開く権限がありません（Linux では通常 %2 グループへの所属が必要です）。"),
    QT_TRANSLATE_NOOP("CoreText",
                      "パフォーマンスの関係で、アクセスサイズを[AllRead]=４０９６バイト,[AllWrite]="
                      "４０９６バイトに制限しています。"),
    QT_TRANSLATE_NOOP("CoreText",
                      "パフォーマンスの関係で、アクセスサイズを[AllRead]=２５６バイト,[AllWrite]="
                      "２５６バイトに制限しています。"),
    QT_TRANSLATE_NOOP("CoreText", "[ByteRead],[ByteWrite]は制限がありません。"),
    // Device definition file.
    QT_TRANSLATE_NOOP("CoreText", "デバイス番号 %1 はデバイス定義ファイルにありません。"),
    QT_TRANSLATE_NOOP("CoreText", "デバイス定義ファイルの %1 件を超える %2 行を無視しました。"),
    QT_TRANSLATE_NOOP("CoreText",
                      "デバイス定義ファイルの %1 バイトを超える %2 バイトを無視しました。"),
    QT_TRANSLATE_NOOP("CoreText", "デバイス定義ファイルを読み込めません: %1 (%2)"),
    QT_TRANSLATE_NOOP("CoreText", "%1: デバイス定義の %2 (項目 %3) が数値ではありません: %4"),
    QT_TRANSLATE_NOOP("CoreText", "%1: デバイス定義の MemSize が範囲外です (4～17): %2"),
    QT_TRANSLATE_NOOP("CoreText", "%1: デバイス定義の PageSize が不正です: %2"),
    QT_TRANSLATE_NOOP("CoreText", "%1: デバイス定義の AddrBits93 が不正です: %2"),
    // The notes and values of the devices in the shipped device file (a user's own stay as
    // written).
    QT_TRANSLATE_NOOP("CoreText", "I2C・128バイト・8バイトページ"),
    QT_TRANSLATE_NOOP("CoreText", "I2C・256バイト・8バイトページ"),
    QT_TRANSLATE_NOOP("CoreText", "I2C・512バイト・16バイトページ・A8は選択バイト"),
    QT_TRANSLATE_NOOP("CoreText", "I2C・1Kバイト・16バイトページ・A9/A8は選択バイト"),
    QT_TRANSLATE_NOOP("CoreText", "I2C・2Kバイト・16バイトページ・A10～A8は選択バイト"),
    QT_TRANSLATE_NOOP("CoreText", "I2C・4Kバイト・32バイトページ・2バイトアドレス"),
    QT_TRANSLATE_NOOP("CoreText", "I2C・8Kバイト・32バイトページ・2バイトアドレス"),
    QT_TRANSLATE_NOOP("CoreText", "I2C・16Kバイト・64バイトページ・2バイトアドレス"),
    QT_TRANSLATE_NOOP("CoreText", "I2C・32Kバイト・64バイトページ・2バイトアドレス"),
    QT_TRANSLATE_NOOP("CoreText", "I2C・64Kバイト・128バイトページ・2バイトアドレス"),
    QT_TRANSLATE_NOOP("CoreText", "I2C・128Kバイト・256バイトページ・A16は選択バイト"),
    QT_TRANSLATE_NOOP("CoreText", "マイクロワイヤ・128バイト・x8構成・アドレス7ビット"),
    QT_TRANSLATE_NOOP("CoreText", "マイクロワイヤ・256バイト・x8構成・アドレス9ビット"),
    QT_TRANSLATE_NOOP("CoreText", "マイクロワイヤ・512バイト・x8構成・アドレス9ビット"),
    QT_TRANSLATE_NOOP("CoreText", "マイクロワイヤ・1Kバイト・x8構成・アドレス11ビット"),
    QT_TRANSLATE_NOOP("CoreText", "マイクロワイヤ・2Kバイト・x8構成・アドレス11ビット"),
    QT_TRANSLATE_NOOP("CoreText", "1.8～5.5V"),
    QT_TRANSLATE_NOOP("CoreText", "100万回"),
    // Intel HEX files.
    QT_TRANSLATE_NOOP("CoreText", "ファイルをオープンできませんでした。"),
    QT_TRANSLATE_NOOP("CoreText", "ファイルをロードしています.........."),
    QT_TRANSLATE_NOOP("CoreText", "ファイルオープン完了"),
    QT_TRANSLATE_NOOP("CoreText",
                      "デバイスの容量 (%1 バイト) を超えるデータ %2 バイトを無視しました。"),
    QT_TRANSLATE_NOOP("CoreText",
                      "チェックサムまたは書式に誤りのある行が %1 行あります (最初は %2 行目)。"),
    QT_TRANSLATE_NOOP("CoreText", "%1 バイトを読み込みました (残りの %2 バイトは 0xFF)。"),
    QT_TRANSLATE_NOOP("CoreText", "ファイルが空です: %1"),
    QT_TRANSLATE_NOOP("CoreText", "ファイルに有効な Intel HEX のデータレコードがありません: %1"),
    QT_TRANSLATE_NOOP("CoreText", "ファイルに有効な S レコードのデータレコードがありません: %1"),
    QT_TRANSLATE_NOOP("CoreText", "ファイルをオープンできませんでした: %1 (%2)"),
    QT_TRANSLATE_NOOP("CoreText", "通常のファイルではありません (%1)"),
    QT_TRANSLATE_NOOP("CoreText", "フォルダ"),
    QT_TRANSLATE_NOOP("CoreText", "名前付きパイプ"),
    QT_TRANSLATE_NOOP("CoreText", "キャラクタデバイス"),
    QT_TRANSLATE_NOOP("CoreText", "ブロックデバイス"),
    QT_TRANSLATE_NOOP("CoreText", "ソケット"),
    QT_TRANSLATE_NOOP("CoreText", "特殊ファイル"),
    QT_TRANSLATE_NOOP("CoreText", "ファイルを保存できませんでした: %1 (%2)"),
    QT_TRANSLATE_NOOP("CoreText", "ファイルを読み込めませんでした: %1 (%2)"),
    QT_TRANSLATE_NOOP("CoreText", "ファイル保存をキャンセルしました。"),
    QT_TRANSLATE_NOOP("CoreText", "ファイルが存在します。上書きしますか？"),
    QT_TRANSLATE_NOOP("CoreText", "上書き保存"),
    QT_TRANSLATE_NOOP("CoreText", "ファイルに保存中..... "),
    QT_TRANSLATE_NOOP("CoreText", "ファイルに保存終了。 "),
    QT_TRANSLATE_NOOP("CoreText", "Hexファイル"),
    QT_TRANSLATE_NOOP("CoreText", "全てのファイル"),
};

// Texts of the core written in ASCII that still read differently in English.
const char* const kAsciiTexts[] = {
    // A Byte Read's or Byte Write's end, as the program has always spelled it.
    QT_TRANSLATE_NOOP("CoreText", "Finsh"),
};

// English counts agree with their nouns: the translations say "%1 bytes", and a count of 1
// makes that "1 byte" (and its verb singular) wherever the core put the number.
QString agreeWithOne(const QString& english) {
    // The noun, then its clause up to a full stop; a part in parentheses inside it is a clause
    // of its own ("(256 bytes)", "(the remaining 1 bytes are 0xFF)").
    static const QRegularExpression one(
        QStringLiteral("(^|[^0-9.,x])1 (byte|page|line|entr)(s|ies)\\b((?:[^(.;]|\\([^)]*\\))*)"));
    static const QRegularExpression group(QStringLiteral("\\([^)]*\\)"));
    static const std::pair<const char*, const char*> verbs[] = {
        {" do not ", " does not "}, {" are ", " is "}, {" were ", " was "}, {" have ", " has "}};
    auto singularVerb = [](QString text) {
        for (const auto& [many, single] : verbs)
            text.replace(QString::fromUtf8(many), QString::fromUtf8(single));
        return text;
    };
    QString out;
    qsizetype at = 0;
    for (auto it = one.globalMatch(english); it.hasNext();) {
        const auto m = it.next();
        const QString rest = m.captured(4);
        QString agreed;
        qsizetype from = 0;
        for (auto g = group.globalMatch(rest); g.hasNext();) {
            const auto p = g.next();
            agreed += singularVerb(rest.mid(from, p.capturedStart() - from)) +
                      agreeWithOne(p.captured(0));
            from = p.capturedEnd();
        }
        agreed += singularVerb(rest.mid(from));
        const QString noun =
            m.captured(2) == QStringLiteral("entr") ? QStringLiteral("entry") : m.captured(2);
        out += english.mid(at, m.capturedStart() - at) + m.captured(1) + QStringLiteral("1 ") +
               noun + agreed;
        at = m.capturedEnd();
    }
    if (at == 0) {
        // No count of one outside parentheses; inside them there may be.
        QString inner;
        qsizetype from = 0;
        for (auto g = group.globalMatch(english); g.hasNext();) {
            const auto p = g.next();
            const QString part = p.captured(0);
            const QString fixed = part.size() > 2 ? QStringLiteral("(") +
                                                        agreeWithOne(part.mid(1, part.size() - 2)) +
                                                        QStringLiteral(")")
                                                  : part;
            inner += english.mid(from, p.capturedStart() - from) + fixed;
            from = p.capturedEnd();
        }
        return inner + english.mid(from);
    }
    return out + english.mid(at);
}

struct Pattern {
    QRegularExpression match;       // the source with each %N as a capture
    QRegularExpression inSentence;  // the same with captures that hold no full stop
    std::vector<int> order;         // which %N each capture is
    const char* source;
};

const std::vector<Pattern>& patterns() {
    static const std::vector<Pattern> list = [] {
        std::vector<Pattern> out;
        static const QRegularExpression marker(QStringLiteral("%([1-9])"));
        for (const char* source : kTexts) {
            const QString text = QString::fromUtf8(source);
            if (!text.contains(marker)) continue;
            Pattern p{{}, {}, {}, source};
            QString expression = QStringLiteral("^");
            qsizetype at = 0;
            for (auto it = marker.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                expression += QRegularExpression::escape(text.mid(at, m.capturedStart() - at));
                expression += QStringLiteral("(.*?)");
                p.order.push_back(m.captured(1).toInt());
                at = m.capturedEnd();
            }
            expression += QRegularExpression::escape(text.mid(at)) + QStringLiteral("$");
            const auto options = QRegularExpression::DotMatchesEverythingOption;
            p.match = QRegularExpression(expression, options);
            p.inSentence = QRegularExpression(
                QString(expression).replace(QStringLiteral("(.*?)"), QStringLiteral("([^。]*?)")),
                options);
            out.push_back(std::move(p));
        }
        return out;
    }();
    return list;
}

QString translate(const QString& japanese, int depth);

// A part a pattern kept: itself a core text now and then (a kind of file, "512 バイトの品種").
QString translatePart(const QString& part, int depth) {
    if (depth >= 3) return part;
    for (QChar c : part)
        if (c.unicode() >= 0x80) return translate(part, depth + 1);
    return part;
}

// Whole texts only: exactly, or as a pattern with its parts put back. `withinSentence`: a part
// never spans a full stop (so a pattern does not swallow the sentence before it).
std::optional<QString> translateWhole(const QString& text, bool withinSentence, int depth) {
    const QByteArray utf8 = text.toUtf8();
    const QString exact = Translate(kContext, utf8.constData());
    if (exact != text) return exact;
    for (const Pattern& p : patterns()) {
        const auto m = (withinSentence ? p.inSentence : p.match).match(text);
        if (!m.hasMatch()) continue;
        const QString english = Translate(kContext, p.source);
        if (english == QString::fromUtf8(p.source)) return std::nullopt;
        // One pass over the translation, so a part holding "%2" is never replaced again.
        QString out;
        for (qsizetype i = 0; i < english.size(); ++i) {
            if (english[i] == u'%' && i + 1 < english.size() && english[i + 1] >= u'1' &&
                english[i + 1] <= u'9') {
                const int n = english[i + 1].unicode() - u'0';
                for (std::size_t c = 0; c < p.order.size(); ++c)
                    if (p.order[c] == n)
                        out += translatePart(m.captured(static_cast<int>(c) + 1), depth);
                ++i;
            } else {
                out += english[i];
            }
        }
        return out;
    }
    return std::nullopt;
}

// The texts that are added to the end of another (" (再書き込み 3 ページ)"), each as an
// expression that finds it at the end.
const std::vector<QRegularExpression>& suffixes() {
    static const std::vector<QRegularExpression> list = [] {
        std::vector<QRegularExpression> out;
        for (const Pattern& p : patterns()) {
            if (p.source[0] != ' ') continue;
            QString tail = p.inSentence.pattern();
            tail.remove(0, 1);  // the start anchor
            out.emplace_back(tail);
        }
        return out;
    }();
    return list;
}

// The texts that are put ahead of another ("書き込み終了。 (3sec) " before the verify's).
const std::vector<const Pattern*>& prefixes() {
    static const std::vector<const Pattern*> list = [] {
        std::vector<const Pattern*> out;
        for (const Pattern& p : patterns()) {
            const std::string_view source(p.source);
            if (source.size() > 1 && source.back() == ' ' && source[source.size() - 2] == ')')
                out.push_back(&p);
        }
        return out;
    }();
    return list;
}

QString translate(const QString& japanese, int depth) {
    // Every core text has Japanese in it; numbers and names alone ("12%") stay as they are.
    bool ascii = true;
    for (QChar c : japanese)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) return japanese;
    if (auto whole = translateWhole(japanese, true, depth)) return *whole;
    for (const QRegularExpression& end : suffixes()) {
        const auto m = end.match(japanese);
        if (m.hasMatch() && m.capturedStart() > 0) {
            const QString head = japanese.left(m.capturedStart());
            if (auto suffix = translateWhole(m.captured(0), true, depth))
                return translate(head, depth) + *suffix;
        }
    }
    for (const Pattern* p : prefixes()) {
        // The same expression without its end anchor, found at the start.
        QString head = p->inSentence.pattern();
        head.chop(1);
        const QRegularExpression start(head);
        const auto m = start.match(japanese);
        if (m.hasMatch() && m.capturedEnd() < japanese.size()) {
            if (auto prefix = translateWhole(m.captured(0), true, depth))
                return *prefix + translate(japanese.mid(m.capturedEnd()), depth);
        }
    }
    // Joined messages: sentence by sentence (each ends with 。).
    QStringList parts;
    qsizetype start = 0;
    while (start < japanese.size()) {
        qsizetype end = japanese.indexOf(u'。', start);
        end = end < 0 ? japanese.size() : end + 1;
        parts << japanese.mid(start, end - start);
        start = end;
    }
    QStringList out;
    qsizetype translated = 0;
    if (parts.size() > 1) {
        for (const QString& part : parts) {
            auto english = translateWhole(part, true, depth);
            if (!english && part.endsWith(u'。')) {
                // A sentence of its own that is also a text without its full stop.
                if (auto shorter = translateWhole(part.chopped(1), true, depth))
                    english = *shorter + u'.';
            }
            if (english) ++translated;
            out << english.value_or(part);
        }
        if (translated == parts.size()) return out.join(u' ');
    }
    // A part that itself holds a full stop (a path, a name).
    if (auto whole = translateWhole(japanese, false, depth)) return *whole;
    return translated > 0 ? out.join(u' ') : japanese;
}

}  // namespace

QString CoreText(const QString& japanese) {
    if (Current() == Language::Japanese) return japanese;
    for (const char* source : kAsciiTexts)
        if (japanese == QLatin1String(source)) return Translate(kContext, source);
    return agreeWithOne(translate(japanese, 0));
}

std::vector<QString> KnownCoreTexts() {
    std::vector<QString> out;
    for (const char* source : kTexts)
        out.push_back(QString::fromUtf8(source));
    return out;
}

std::string CoreText(const std::string& japanese) {
    if (Current() == Language::Japanese) return japanese;
    return CoreText(QString::fromStdString(japanese)).toStdString();
}

}  // namespace zanto::i18n
