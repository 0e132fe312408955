/*
 * Computes where windows go so that they stay within the usable part of a screen. PlaceBeside and
 * FitInside are pure rectangle arithmetic resting on clampInto. KeepOnScreen applies FitInside to
 * a live window, within the area that AvailableArea finds for it.
 */
#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace zanto {

namespace {

int clampInto(int start, int length, int areaStart, int areaLength) {
    // A length greater than the area would put the last start before areaStart; max() keeps the
    // range valid for std::clamp, and the window then begins at the area's start. With length 400
    // in 0..1920, a start of 1800 becomes 1520.
    const int last = std::max(areaStart, areaStart + areaLength - length);
    return std::clamp(start, areaStart, last);
}

}  // namespace

QPoint PlaceBeside(const QRect& owner, QSize size, const QRect& area, int gap) {
    // QRect::right() is the last pixel inside, hence the + 1 when placing. An owner ending at 999
    // in an area ending at 1919 leaves 912 with a gap of 8, and x becomes 1008.
    const int rightRoom = area.right() - owner.right() - gap;
    const int leftRoom = owner.left() - area.left() - gap;
    int x = 0;
    if (rightRoom >= size.width())
        x = owner.right() + 1 + gap;
    else if (leftRoom >= size.width())
        x = owner.left() - gap - size.width();
    else if (rightRoom >= leftRoom)
        x = area.right() + 1 - size.width();
    else
        x = area.left();
    x = clampInto(x, size.width(), area.left(), area.width());
    const int y = clampInto(owner.top(), size.height(), area.top(), area.height());
    return {x, y};
}

QRect FitInside(const QRect& wanted, const QRect& area) {
    const QSize size = wanted.size().boundedTo(area.size());
    return {clampInto(wanted.left(), size.width(), area.left(), area.width()),
            clampInto(wanted.top(), size.height(), area.top(), area.height()), size.width(),
            size.height()};
}

void KeepOnScreen(QWidget* window) {
    const QPointer<QWidget> w(window);
    auto fit = [w] {
        if (!w || !w->isVisible()) return;
        const QRect frame = w->frameGeometry();
        const QRect area = AvailableArea(w);
        if (area.isEmpty() || area.contains(frame)) return;
        const QRect placed = FitInside(frame, area);
        // resize() takes the size without the frame, so only the frame's excess is subtracted from
        // it.
        if (placed.size() != frame.size()) w->resize(w->size() - (frame.size() - placed.size()));
        w->move(placed.topLeft());
    };
    // The frame comes with the window manager's answer, some time after the show.
    for (int ms : {0, 100, 300, 700})
        QTimer::singleShot(ms, window, fit);
}

QRect AvailableArea(const QWidget* widget) {
    QScreen* best = nullptr;
    qint64 most = -1;
    const QRect frame = widget != nullptr ? widget->frameGeometry() : QRect();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(frame);
        const qint64 area = shared.isEmpty() ? 0 : qint64{shared.width()} * shared.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    // Reached with a null widget or one that overlaps no screen. If there is no screen at all, the
    // empty rectangle returned makes KeepOnScreen do nothing.
    if (most <= 0) best = QGuiApplication::primaryScreen();
    return best != nullptr ? best->availableGeometry() : QRect();
}

}  // namespace zanto
