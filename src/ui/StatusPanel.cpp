/*
 * Draws a label's text shortened to the present width while text() keeps it whole. setPanelText()
 * stores the text and may raise the minimum width. Each paint asks shownText() afresh, so a resize
 * needs no extra step.
 */
#include "ui/StatusPanel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace zanto {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setMinimumWidth(10);
}

void StatusPanel::setPanelText(const QString& text) {
    setText(text);
    // A long text may not fit the panel; its tooltip always shows it whole.
    setToolTip(text);
    if (m_keepUpTo > 0) {
        const int whole =
            fontMetrics().horizontalAdvance(text) + 2 * frameWidth() + 2 * margin() + 4;
        // With a limit of 200, a needed width of 150 gives 150 and one of 300 gives 200.
        setMinimumWidth(std::clamp(whole, 10, m_keepUpTo));
    }
    update();
}

QString StatusPanel::shownText() const {
    const int room = contentsRect().width() - 2 * margin() - (indent() > 0 ? indent() : 0);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void StatusPanel::paintEvent(QPaintEvent* event) {
    // QFrame's painting, not QLabel's, which would draw the full text as well.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, box, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

}  // namespace zanto
