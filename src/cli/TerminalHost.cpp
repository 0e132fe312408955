#include "cli/TerminalHost.h"

#include <unistd.h>

#include <QCoreApplication>

#include "app/SettingsStore.h"
#include "buffer/DeviceState.h"
#include "i18n/Language.h"

namespace zanto::cli {

TerminalHost::TerminalHost(DeviceState& device, SettingsStore& settings, std::FILE* err)
    : m_device(device), m_settings(settings), m_err(err), m_tty(::isatty(::fileno(err)) != 0) {}

TerminalHost::~TerminalHost() {
    finish();
}

void TerminalHost::setPanel(int panel, const std::string& japanese) {
    const bool changed = m_panels[panel] != japanese;
    m_panels[panel] = japanese;
    if (japanese.empty()) return;
    // Kept as the core wrote it; shown in the chosen language.
    const std::string text = i18n::CoreText(japanese);
    if (panel == 1 || (panel == 2 && m_showPanel2)) {
        line(text);
    } else if (panel == 3 && changed) {
        if (m_tty) {
            std::fprintf(m_err, "\r%s\x1b[K", text.c_str());
            m_progressOpen = true;
        } else {
            std::fprintf(m_err, "%s\n", text.c_str());
        }
        std::fflush(m_err);
    }
}

std::string TerminalHost::panelText(int panel) const {
    auto it = m_panels.find(panel);
    return it == m_panels.end() ? std::string() : it->second;
}

void TerminalHost::processEvents() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void TerminalHost::selectSizeIndex(int index) {
    m_settings.save("Settings", "AccessSize", std::to_string(index));
    m_device.AccessSize = index + 4;
}

std::string TerminalHost::portListText(int index) const {
    return index >= 0 && index < 20 ? std::to_string(index + 1) : std::string();
}

void TerminalHost::finish() {
    if (!m_progressOpen) return;
    std::fputc('\n', m_err);
    std::fflush(m_err);
    m_progressOpen = false;
}

void TerminalHost::line(const std::string& text) {
    finish();
    std::fprintf(m_err, "%s\n", text.c_str());
    std::fflush(m_err);
}

}  // namespace zanto::cli
