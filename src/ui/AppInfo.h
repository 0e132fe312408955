#pragma once

#include <QCoreApplication>
#include <QString>

namespace zanto {

// The program's title and version information.
struct AppInfo {
    static constexpr int kMajor = ZANTO_VERSION_MAJOR;
    static constexpr int kMinor = ZANTO_VERSION_MINOR;
    static constexpr int kRevision = ZANTO_VERSION_PATCH;

    // The short name, also the settings store's application name.
    static QString title() { return QStringLiteral("zanto"); }
    // "Ver 1.2.10"
    static QString versionText() {
        return QStringLiteral("Ver %1.%2.%3").arg(kMajor).arg(kMinor).arg(kRevision);
    }
    static QString description() {
        return QCoreApplication::translate(
            "AppInfo",
            "プログラマーボードを通してシリアルＥＥＰＲＯＭ（24Cxx / "
            "93Cxx）を読み書きするソフトウェアです。");
    }
};

}  // namespace zanto
