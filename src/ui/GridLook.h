#pragma once

#include <QHash>
#include <QProxyStyle>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace zanto {

// The grid's lines: light grey between the cells, black between the fixed cells on button face;
// the headers' empty ends in the cells' colour.
class GridStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// Paints the grid's cells: the palette's base colour (or the model's background, the verify
// marks), dark red RGB (192, 0, 0) when selected, and the text. The grid's texts come from a
// small set (256 byte texts, the visible rows' characters), so their layouts are kept: a repaint
// of the view then costs little more than the glyphs.
class GridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const QStaticText& layoutOf(const QString& text, const QFont& font) const;

    mutable QHash<QString, QStaticText> m_layouts;
    mutable QFont m_layoutFont;
};

}  // namespace zanto
