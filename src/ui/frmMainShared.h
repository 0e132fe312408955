#pragma once

// Small helpers the main window's source files share; not part of the window's interface.

#include <QFont>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/TextHelpers.h"
#include "buffer/CharRules.h"

namespace zanto::mainwindow {

inline constexpr char kWaitText[] = "しばらくお待ちください。";
inline constexpr int kSizeListLast = 17;  // the size list of the window load: 2^4 .. 2^17

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

inline QString charQString(CharRule rule, std::uint8_t b) {
    const std::string_view text = charText(rule, b);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The device file's digit rule (0-9, A-F; anything else 0) for one character of a box.
inline int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x80) return 0;
    const char digit = static_cast<char>(u);
    return HexDigitValue(std::string_view(&digit, 1));
}

inline QString hexByte(int b) {
    return QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper();
}

// The fixed-pitch font of the grid, the checksum label and the data-modify boxes.
inline QFont gridFont() {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                      QStringLiteral("MotoyaLCedar")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(9);
    return font;
}

}  // namespace zanto::mainwindow
