// The main window's status bar: 1 messages, 2 port, 3 percent / address, 4 device note.
#include <QLabel>
#include <QStatusBar>

#include "frmMain.h"
#include "frmMainShared.h"

namespace zanto {

using namespace mainwindow;

namespace {

QLabel* panelLabel() {
    auto* label = new QLabel;
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(10);
    return label;
}

}  // namespace

void frmMain::buildStatusBar() {
    auto* bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);
    const int stretch[4] = {5, 4, 2, 3};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = panelLabel();
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        bar->addWidget(m_panels[i], stretch[i]);
    }
    setStatusBar(bar);
}

void frmMain::setPanel(int panel, const std::string& text) {
    if (panel < 1 || panel > 4) return;
    QLabel* label = m_panels[static_cast<std::size_t>(panel - 1)];
    label->setText(qs(text));
    label->setToolTip(label->text());  // a long note may not fit the panel
}

std::string frmMain::panelText(int panel) const {
    if (panel < 1 || panel > 4) return {};
    return m_panels[static_cast<std::size_t>(panel - 1)]->text().toStdString();
}

}  // namespace zanto
