#include "GridLook.h"

#include <QPainter>
#include <QStyleOption>

namespace zanto {

int GridStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* data) const {
    if (hint == SH_Table_GridLineColor) return static_cast<int>(qRgb(192, 192, 192));
    return QProxyStyle::styleHint(hint, option, widget, data);
}

void GridStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    if (element == CE_HeaderSection) {
        const QRect r = option->rect;
        painter->fillRect(r, option->palette.button());
        painter->setPen(Qt::black);
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

const QStaticText& GridDelegate::layoutOf(const QString& text, const QFont& font) const {
    if (font != m_layoutFont || m_layouts.size() > 4096) {
        m_layouts.clear();
        m_layoutFont = font;
    }
    auto it = m_layouts.find(text);
    if (it == m_layouts.end()) {
        QStaticText layout(text);
        layout.setTextFormat(Qt::PlainText);
        layout.prepare(QTransform(), font);
        it = m_layouts.insert(text, layout);
    }
    return *it;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    painter->save();
    painter->fillRect(option.rect, selected ? QColor(192, 0, 0) : QColor(Qt::white));
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QStaticText& layout = layoutOf(text, option.font);
    const QSizeF size = layout.size();
    const QRect r = option.rect.adjusted(2, 0, -2, 0);
    const int align = index.data(Qt::TextAlignmentRole).toInt();
    qreal x = r.left();
    if (align & Qt::AlignHCenter) x = r.left() + (r.width() - size.width()) / 2;
    const qreal y = r.top() + (r.height() - size.height()) / 2;
    painter->setClipRect(option.rect);
    painter->drawStaticText(QPointF(x, y), layout);
    painter->restore();
}

}  // namespace zanto
