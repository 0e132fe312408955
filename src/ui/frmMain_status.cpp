// The main window's status bar: 1 messages, 2 port, 3 percent / address, 4 device note.
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <algorithm>
#include <array>

#include "frmMain.h"
#include "frmMainCommands.h"
#include "frmMainShared.h"
#include "i18n/Language.h"
#include "ui/StatusPanel.h"

namespace zanto {

using namespace mainwindow;

void frmMain::buildStatusBar() {
    auto* bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);
    // Every panel gets the room its text needs while the window has it; messages and the device
    // note can be long, so those two share what is left. The port and the address keep room
    // for their usual texts. The panels share one row of their own: the bar's own row would
    // hand part of the spare width to a gap after the last panel.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("sbPanels"));
    auto* panels = m_statusRow = new QHBoxLayout(row);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(2);
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto* panel = new StatusPanel;
        m_panels[i] = panel;
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        if (i == 0 || i == 3) panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The message and the device note keep room for a usual text beside the other's
        // longest at 1024 pixels; the port and the address have room for theirs below.
        panel->keepRoomUpTo(std::array{200, 0, 0, 320}[i]);
        panels->addWidget(m_panels[i]);
    }
    bar->addWidget(row, 1);
    const QFontMetrics metrics(m_panels[1]->font());
    m_panels[1]->setMinimumWidth(
        std::max(
            metrics.horizontalAdvance(i18n::CoreText(QStringLiteral("COM20 : ライター未接続"))),
            metrics.horizontalAdvance(QStringLiteral("COM20 : MOXTEL Ver 5.00"))) +
        12);
    m_panels[2]->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("アドレス:131071")) + 12);
    setStatusBar(bar);
}

void frmMain::insertStatusWidget(int afterPanel, QWidget* widget) {
    const QLabel* panel = m_panels[static_cast<std::size_t>(std::clamp(afterPanel, 1, 4) - 1)];
    m_statusRow->insertWidget(m_statusRow->indexOf(panel) + 1, widget);
}

void frmMain::setPanel(int panel, const std::string& text) {
    if (panel < 1 || panel > 4) return;
    static_cast<StatusPanel*>(m_panels[static_cast<std::size_t>(panel - 1)])
        ->setPanelText(i18n::CoreText(qs(text)));
}

void frmMain::showSizeNote() {
    const std::string& note = m_commands->chip.sizeNote();
    if (note.empty()) return;
    // Not modal: the user reads it when it suits, the window stays usable.
    auto* box = new QMessageBox(QMessageBox::Information, windowTitle(), i18n::CoreText(qs(note)),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("SizeCheckNote"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

std::string frmMain::panelText(int panel) const {
    if (panel < 1 || panel > 4) return {};
    return m_panels[static_cast<std::size_t>(panel - 1)]->text().toStdString();
}

}  // namespace zanto
