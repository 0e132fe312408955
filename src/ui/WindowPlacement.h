#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace zanto {

// Where a window whose frame is `size` goes beside the frame `owner`, within `area` (a screen's
// available part): right of the owner when there is room, else left of it, else at the side
// with more room, as little over the owner as the area allows. Its top is the owner's, moved
// so that the window lies wholly inside the area when it fits there.
QPoint PlaceBeside(const QRect& owner, QSize size, const QRect& area, int gap = 8);

// `wanted` made no larger than `area` and moved to lie wholly inside it.
QRect FitInside(const QRect& wanted, const QRect& area);

// Once a window manager has framed and placed the shown `window`, moves it (and shrinks it
// where it is larger) so that its frame lies wholly inside AvailableArea(window).
void KeepOnScreen(QWidget* window);

// The available part of the screen that shows most of `widget` (the primary screen when none).
QRect AvailableArea(const QWidget* widget);

}  // namespace zanto
