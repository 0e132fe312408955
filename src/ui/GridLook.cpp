#include "GridLook.h"

#include <QPainter>
#include <QStyleOption>

#include "buffer/GridColumns.h"

namespace zanto {

namespace {

constexpr int kTextModelColumn = kTextColumn - 1;  // model columns count from the first byte
constexpr char16_t kDeleteSymbol = 0x25A1;         // how byte 0x7F is shown as itself

}  // namespace

int GridStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* data) const {
    if (hint == SH_Table_GridLineColor) return static_cast<int>(qRgb(192, 192, 192));
    return QProxyStyle::styleHint(hint, option, widget, data);
}

void GridStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    if (element == CE_HeaderEmptyArea) {
        // Below the last address the column is empty grid, coloured as the grid beside it.
        painter->fillRect(option->rect, option->palette.base());
        return;
    }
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
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    // A cell the last verify found different keeps its colour except under the cursor; the
    // others take the colour scheme's cell colour, so a dark scheme's light text stays readable.
    const QVariant mark = index.data(Qt::BackgroundRole);
    const QColor back = mark.canConvert<QColor>() ? mark.value<QColor>()
                                                  : option.palette.color(group, QPalette::Base);
    painter->fillRect(option.rect, selected ? QColor(192, 0, 0) : back);
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect r = option.rect.adjusted(2, 0, -2, 0);
    painter->setClipRect(option.rect);
    if (index.column() == kTextModelColumn) {
        // One fixed slot per byte, so the rows line up even where a character comes from a
        // fallback font of another width.
        const QFontMetricsF metrics(option.font);
        const qreal slot = metrics.horizontalAdvance(QLatin1Char('0'));
        qreal x = r.left();
        for (QChar c : text) {
            if (c.unicode() == kDeleteSymbol) {
                // A square one column wide: the fonts' own is full width.
                const qreal h = metrics.ascent() * 0.7;
                const QRectF box(x + 0.5, r.top() + (r.height() - h) / 2, slot - 1.5, h);
                painter->drawRect(box);
            } else {
                const QStaticText& glyph = layoutOf(QString(c), option.font);
                const qreal y = r.top() + (r.height() - glyph.size().height()) / 2;
                painter->drawStaticText(QPointF(x, y), glyph);
            }
            x += slot;
        }
    } else {
        const QStaticText& layout = layoutOf(text, option.font);
        const QSizeF size = layout.size();
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        qreal x = r.left();
        if (align & Qt::AlignHCenter) x = r.left() + (r.width() - size.width()) / 2;
        const qreal y = r.top() + (r.height() - size.height()) / 2;
        painter->drawStaticText(QPointF(x, y), layout);
    }
    painter->restore();
}

}  // namespace zanto
