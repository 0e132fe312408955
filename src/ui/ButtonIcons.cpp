/*
 * Paints the button pictures with vector shapes at run time. The draw functions work in a fixed 32
 * by 32 coordinate grid, and buttonPixmap scales the painter so that the same shapes fill a pixmap
 * of the requested size. A picture may be built from several parts, such as a chip in the left
 * part and an arrow or tick over its right side, so the order of the calls decides what lies on
 * top. Each draw function sets its own pen and brush and does not rely on those left by an earlier
 * one.
 */
#include "ButtonIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace zanto {

namespace {

constexpr int kSize = 32;

void drawChip(QPainter& p, bool block) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    for (int i = 0; i < 4; ++i) {
        // The leads lie at y = 9, 14, 19 and 24. They are drawn before the body, which then covers
        // their inner ends.
        const int y = 9 + i * 5;
        p.drawLine(2, y, 6, y);
        p.drawLine(18, y, 22, y);
    }
    p.setBrush(QColor(40, 40, 48));
    // Half coordinates centre a pen of width 1 on whole pixels at the 32-pixel size, so the
    // outline stays sharp.
    p.drawRoundedRect(QRectF(5.5, 5.5, 13, 22), 2, 2);
    p.setBrush(QColor(200, 200, 200));
    p.drawEllipse(QPointF(9, 9), 1.5, 1.5);
    if (block) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 214, 90));
        // Three bars with tops at 13, 17 and 21, each 2.5 high, leave a gap of 1.5 between them; a
        // single cell is one bar.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(9, 13 + i * 4, 6, 2.5));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 214, 90));
        p.drawRect(QRectF(9, 17, 6, 3));
    }
}

void drawArrow(QPainter& p, bool outOfChip, const QColor& colour) {
    // A horizontal arrow right of the chip: pointing away from it for a read, at it for a write.
    QPainterPath path;
    // Both outlines are centred on y = 16.5, with a shaft from 14 to 19 and a head from 9 to 24.
    // The head's tip is at x = 31 for a read and x = 20 for a write.
    if (outOfChip) {
        path.moveTo(20, 14);
        path.lineTo(25, 14);
        path.lineTo(25, 9);
        path.lineTo(31, 16.5);
        path.lineTo(25, 24);
        path.lineTo(25, 19);
        path.lineTo(20, 19);
    } else {
        path.moveTo(31, 14);
        path.lineTo(26, 14);
        path.lineTo(26, 9);
        path.lineTo(20, 16.5);
        path.lineTo(26, 24);
        path.lineTo(26, 19);
        path.lineTo(31, 19);
    }
    path.closeSubpath();
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawPath(path);
}

void drawTick(QPainter& p) {
    // Right of the chip, where the read and write arrows are.
    QPainterPath path;
    // The outline goes clockwise from the left end; y grows downwards, so (26, 24) is the foot of
    // the tick.
    path.moveTo(20, 17);
    path.lineTo(23.5, 13.5);
    path.lineTo(25.5, 16.5);
    path.lineTo(29.5, 8);
    path.lineTo(32, 10.5);
    path.lineTo(26, 24);
    path.closeSubpath();
    const QColor blue(40, 150, 210);
    p.setPen(QPen(blue.darker(160), 1));
    p.setBrush(blue);
    p.drawPath(path);
}

void drawStop(QPainter& p) {
    QPainterPath sign;
    for (int i = 0; i < 8; ++i) {
        // Starting at half a step, 22.5 degrees, gives the octagon flat sides at the top, bottom,
        // left and right. Corner 0 comes out near (28, 21) and corner 7 near (28, 11), which makes
        // the right side vertical.
        const double a = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
        const QPointF corner(16 + 13 * std::cos(a), 16 + 13 * std::sin(a));
        if (i == 0) {
            sign.moveTo(corner);
        } else {
            sign.lineTo(corner);
        }
    }
    sign.closeSubpath();
    p.setPen(QPen(QColor(120, 20, 20), 1));
    p.setBrush(QColor(205, 40, 35));
    p.drawPath(sign);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(8, 14, 16, 4));
}

void drawFolder(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    QPainterPath back;
    back.moveTo(3.5, 8.5);
    back.lineTo(12.5, 8.5);
    back.lineTo(15.5, 11.5);
    back.lineTo(28.5, 11.5);
    back.lineTo(28.5, 26.5);
    back.lineTo(3.5, 26.5);
    back.closeSubpath();
    p.drawPath(back);
    // The lighter front is painted over the back, so the back shows only above it and at the left.
    p.setBrush(QColor(252, 222, 130));
    QPainterPath front;
    front.moveTo(3.5, 26.5);
    front.lineTo(7.5, 15.5);
    front.lineTo(31.5, 15.5);
    front.lineTo(28.5, 26.5);
    front.closeSubpath();
    p.drawPath(front);
}

void drawDisk(QPainter& p) {
    p.setPen(QPen(QColor(20, 40, 90), 1));
    p.setBrush(QColor(50, 90, 170));
    p.drawRoundedRect(QRectF(4.5, 4.5, 23, 23), 2, 2);
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(9.5, 4.5, 13, 9));
    // The body's blue on the light plate makes this rectangle look like an opening.
    p.setBrush(QColor(50, 90, 170));
    p.drawRect(QRectF(17.5, 6.5, 3, 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 17.5, 15, 10));
}

void drawPlug(QPainter& p) {
    // A nine-pin serial connector.
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(QColor(190, 190, 200));
    QPainterPath shell;
    shell.moveTo(3.5, 10.5);
    shell.lineTo(28.5, 10.5);
    shell.lineTo(25.5, 22.5);
    shell.lineTo(6.5, 22.5);
    shell.closeSubpath();
    p.drawPath(shell);
    p.setBrush(QColor(60, 60, 60));
    p.setPen(Qt::NoPen);
    // Five pins at x = 8 to 24, then four at x = 10 to 22: the lower row sits half a spacing in,
    // between the upper pins.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(8 + i * 4, 14), 1.2, 1.2);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(10 + i * 4, 19), 1.2, 1.2);
    p.setPen(QPen(QColor(70, 70, 70), 2));
    p.drawLine(16, 22, 16, 30);
}

}  // namespace

QIcon buttonIcon(ButtonPicture picture) {
    return QIcon(buttonPixmap(picture, kSize));
}

QPixmap buttonPixmap(ButtonPicture picture, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The cast keeps the division fractional: a size of 48 gives 1.5, where integers would give 1.
    p.scale(size / double(kSize), size / double(kSize));
    switch (picture) {
        case ButtonPicture::ByteRead:
        case ButtonPicture::BlockRead:
            drawChip(p, picture == ButtonPicture::BlockRead);
            drawArrow(p, true, QColor(60, 170, 70));
            break;
        case ButtonPicture::ByteWrite:
        case ButtonPicture::BlockWrite:
            drawChip(p, picture == ButtonPicture::BlockWrite);
            drawArrow(p, false, QColor(215, 60, 50));
            break;
        case ButtonPicture::Open:
            drawFolder(p);
            break;
        case ButtonPicture::Save:
            drawDisk(p);
            break;
        case ButtonPicture::Port:
            drawPlug(p);
            break;
        case ButtonPicture::Verify:
            drawChip(p, true);
            drawTick(p);
            break;
        case ButtonPicture::Stop:
            drawStop(p);
            break;
    }
    // Painting must be finished before the pixmap is handed to the caller.
    p.end();
    return pixmap;
}

}  // namespace zanto
