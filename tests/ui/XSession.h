#pragma once

// A private X server (Xvfb), optionally with a real decorating window manager (openbox), and
// the program run on it as a user starts it; the X tools (xdotool, wmctrl, xwininfo) look at
// and drive its windows from outside, as a user would.

#include <sys/prctl.h>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <csignal>
#include <memory>
#include <optional>

namespace zanto::test {

class XSession {
public:
    // The tools the session needs; empty when all are there, else the first one missing.
    static QString missingTool() {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl", "xwininfo", "xprop"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                return QLatin1String(tool);
            }
        }
        return {};
    }

    ~XSession() {
        stop(m_wm);
        stop(m_server);
    }

    // Starts the server (and the window manager); false when either did not come up.
    bool start(bool withWindowManager) {
        m_server.setProgram(QStringLiteral("Xvfb"));
        // The server picks a free display itself and names it on the descriptor given.
        m_server.setArguments(
            {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
        dieWithTest(m_server);
        m_server.start();
        if (!m_server.waitForStarted(5000)) return false;
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains('\n') && t.elapsed() < 10000) {
            m_server.waitForReadyRead(100);
            out += m_server.readAllStandardOutput();
            if (m_server.state() != QProcess::Running) return false;
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok) return false;
        m_display = QStringLiteral(":%1").arg(number);
        if (!withWindowManager) return true;

        m_wm.setProgram(QStringLiteral("openbox"));
        m_wm.setArguments({"--sm-disable"});
        m_wm.setProcessEnvironment(environment());
        m_wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dieWithTest(m_wm);
        m_wm.start();
        if (!m_wm.waitForStarted(5000)) return false;
        // Ready once it answers as the window manager of the display.
        return waitFor([this] { return tool("wmctrl", {"-m"}).value_or("").contains("Openbox"); },
                       10000);
    }

    QString display() const { return m_display; }

    // The system environment with this session's display.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

    // Runs an X tool on this display; its standard output, or nothing when it failed.
    std::optional<QString> tool(const char* name, const QStringList& args,
                                int timeoutMs = 10000) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QLatin1String(name), args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished(1000);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The first visible top-level window whose title contains `title`, waited for. The title is
    // read from _NET_WM_NAME, which holds UTF-8 whatever the locale: the old WM_NAME that
    // "xdotool search --name" matches is in the program's locale encoding, and a Japanese title
    // is lost there in the POSIX locale of a system without one.
    std::optional<QString> waitForWindow(const QString& title, int timeoutMs = 10000) const {
        std::optional<QString> id;
        waitFor(
            [&] {
                id.reset();
                // Every visible window with a class hint, as every toolkit window has.
                const auto all = tool("xdotool", {"search", "--onlyvisible", "--class", ""});
                if (!all) return false;
                for (const QString& line : all->split(u'\n', Qt::SkipEmptyParts)) {
                    const QString window = line.trimmed();
                    if (netWmName(window).value_or(QString()).contains(title)) {
                        id = window;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return id;
    }

    // The window's _NET_WM_NAME, taken as bytes (xprop would turn text into the locale's
    // encoding); nothing when the window has none.
    std::optional<QString> netWmName(const QString& window) const {
        // "_NET_WM_NAME(UTF8_STRING) = 0x53, 0x65, ..."
        const auto out = tool("xprop", {"-id", window, "-f", "_NET_WM_NAME", "8x", "_NET_WM_NAME"});
        if (!out || !out->contains(u'=')) return std::nullopt;
        QByteArray bytes;
        for (const QString& item : out->section(u'=', 1).split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const uint b = item.trimmed().toUInt(&ok, 16);
            if (!ok || b > 0xFF) return std::nullopt;
            bytes.append(static_cast<char>(b));
        }
        return QString::fromUtf8(bytes);
    }

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Geometry> geometry(const QString& window) const {
        const auto out = tool("xdotool", {"getwindowgeometry", "--shell", window});
        if (!out) return std::nullopt;
        Geometry g;
        for (const QString& line : out->split(u'\n')) {
            const QString value = line.section(u'=', 1);
            if (line.startsWith("X=")) g.x = value.toInt();
            if (line.startsWith("Y=")) g.y = value.toInt();
            if (line.startsWith("WIDTH=")) g.width = value.toInt();
            if (line.startsWith("HEIGHT=")) g.height = value.toInt();
        }
        return g;
    }

    // Where the window's frame starts on the screen: its inside area less the frame a window
    // manager put around it (none without one).
    std::optional<QPoint> framePosition(const QString& window) const {
        const auto info = tool("xwininfo", {"-id", window});
        if (!info) return std::nullopt;
        QPoint p;
        for (const QString& line : info->split(u'\n')) {
            const QString value = line.section(u':', 1).trimmed();
            if (line.contains("Absolute upper-left X")) p.setX(value.toInt());
            if (line.contains("Absolute upper-left Y")) p.setY(value.toInt());
        }
        // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
        const auto extents = tool("xprop", {"-id", window, "_NET_FRAME_EXTENTS"});
        if (extents && extents->contains(u'=')) {
            const QStringList v = extents->section(u'=', 1).split(u',');
            if (v.size() == 4) p -= QPoint(v[0].trimmed().toInt(), v[2].trimmed().toInt());
        }
        return p;
    }

    // The window with the frame a window manager put around it, on the screen (xwininfo's
    // absolute place and size, grown by _NET_FRAME_EXTENTS).
    std::optional<QRect> frameRect(const QString& window) const {
        const auto info = tool("xwininfo", {"-id", window});
        if (!info) return std::nullopt;
        QRect r;
        for (const QString& line : info->split(u'\n')) {
            const QString value = line.section(u':', 1).trimmed();
            if (line.contains("Absolute upper-left X")) r.moveLeft(value.toInt());
            if (line.contains("Absolute upper-left Y")) r.moveTop(value.toInt());
            if (line.trimmed().startsWith("Width:")) r.setWidth(value.toInt());
            if (line.trimmed().startsWith("Height:")) r.setHeight(value.toInt());
        }
        const auto extents = tool("xprop", {"-id", window, "_NET_FRAME_EXTENTS"});
        if (extents && extents->contains(u'=')) {
            const QStringList v = extents->section(u'=', 1).split(u',');
            if (v.size() == 4)
                r.adjust(-v[0].trimmed().toInt(), -v[2].trimmed().toInt(), v[1].trimmed().toInt(),
                         v[3].trimmed().toInt());
        }
        return r;
    }

    // Whether the pointer at (x, y) is over `window` (its own area or the frame around it):
    // what a click there would reach.
    bool pointerReaches(const QString& window, int x, int y) const {
        if (!tool("xdotool", {"mousemove", QString::number(x), QString::number(y)})) return false;
        const auto at = tool("xdotool", {"getmouselocation", "--shell"});
        if (!at) return false;
        QString under;
        for (const QString& line : at->split(u'\n')) {
            if (line.startsWith("WINDOW=")) under = line.section(u'=', 1).trimmed();
        }
        if (under.isEmpty()) return false;
        if (under == window) return true;
        const auto tree = tool("xwininfo", {"-tree", "-id", under});
        const QString hex = QStringLiteral("0x%1").arg(window.toULongLong(), 0, 16);
        return tree && tree->contains(hex + " ");
    }

    template <typename Pred>
    static bool waitFor(Pred pred, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (pred()) return true;
            QThread::msleep(20);
        }
        return pred();
    }

    static void dieWithTest(QProcess& p) {
        p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }

private:
    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(1000);
        }
    }

    QProcess m_server;
    QProcess m_wm;
    QString m_display;
};

}  // namespace zanto::test
