/*
 * Translates --port and the line options into in-memory settings, on which the serial port object
 * is built. parsePortOption() sorts the text into adapter, number or path, and the PortSetup
 * constructor stores the outcome under the matching keys. readWindowPortPaths() reads the window's
 * saved paths, while the constructor takes its mapping from opts.portPaths.
 */
#include "cli/PortSetup.h"

#include <QCoreApplication>
#include <QSettings>

#include "ch341a/Ch341a.h"

namespace zanto::cli {

int parsePortOption(const std::string& text, std::string& path) {
    path.clear();
    if (IsCh341aPort(text)) {
        if (!ParseCh341aPort(text))
            throw UsageError{"--port takes ch341a or ch341a:BUS:DEV for a USB adapter: " + text};
        for (const char c : text)
            path.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
        return 0;
    }
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        // Three or more digits become 0 and fail the range check, so std::stoi never meets a
        // number too big for int: "07" gives 7, "007" is refused.
        int n = text.size() > 2 ? 0 : std::stoi(text);
        if (n < 1 || n > 20) throw UsageError{"--port takes a number from 1 to 20: " + text};
        return n;
    }
    if (text.find('/') == std::string::npos)
        throw UsageError{"--port takes a number from 1 to 20 or a device path: " + text};
    path = text;
    return 1;
}

// The organisation and application names are the window's (QtSettingsStore).
std::string windowSettingsFile() {
    return QSettings(QStringLiteral("zanto"), QStringLiteral("zanto")).fileName().toStdString();
}

std::map<int, std::string> readWindowPortPaths() {
    std::map<int, std::string> paths;
    const QSettings settings(QStringLiteral("zanto"), QStringLiteral("zanto"));
    for (int n = 1; n <= 20; ++n) {
        const QVariant v = settings.value(QStringLiteral("Ports/COM%1").arg(n));
        if (v.isValid() && !v.toString().isEmpty()) paths[n] = v.toString().toStdString();
    }
    return paths;
}

PortSetup::PortSetup(const CliOptions& opts)
    : m_app(QCoreApplication::instance() == nullptr
                ? std::make_unique<QCoreApplication>(m_argc, m_argv)
                : nullptr),
      m_port(m_settings) {
    // Saved first so that a path from --port, stored below as COM1, replaces a mapped COM1.
    for (const auto& [number, device] : opts.portPaths)
        m_settings.save("Ports", "COM" + std::to_string(number), device);
    int n = parsePortOption(opts.port, m_path);
    // An adapter name moves to m_adapter so that path() stays empty; the number 1 then only fills
    // ComNo.
    if (n == 0) {
        m_adapter = m_path;
        m_path.clear();
        n = 1;
    } else if (!m_path.empty()) {
        m_settings.save("Ports", "COM" + std::to_string(n), m_path);
    }
    m_settings.save(ch341a::kSettingsSection, ch341a::kI2cKHzKey, std::to_string(opts.i2cKHz));
    // ComNo counts from zero: --port 3 is stored as "2".
    m_settings.save("Settings", "ComNo", std::to_string(n - 1));
    m_settings.save("Settings", "RTS", opts.rts ? "1" : "0");
    m_settings.save("Settings", "DTR", opts.dtr ? "1" : "0");
}

PortSetup::~PortSetup() {
    m_port.close();
}

}  // namespace zanto::cli
