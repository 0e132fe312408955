// Where the verify list and the help window go: beside the main window, wholly on the screen.
#include <gtest/gtest.h>

#include "ui/WindowPlacement.h"

namespace zanto {
namespace {

TEST(WindowPlacement, BesideTheOwnerWhereverThereIsRoom) {
    const QRect screen(0, 0, 1024, 768);
    struct Case {
        const char* what;
        QRect owner;
        QSize size;
        QPoint want;
    };
    const Case cases[] = {
        {"room on the right", QRect(10, 20, 600, 500), QSize(300, 400), QPoint(618, 20)},
        {"only on the left", QRect(400, 50, 600, 500), QSize(300, 400), QPoint(92, 50)},
        // No room either side: at the screen's edge on the side with more, over the owner as
        // little as may be.
        {"more room right", QRect(100, 0, 800, 700), QSize(300, 400), QPoint(724, 0)},
        {"more room left", QRect(150, 0, 860, 700), QSize(300, 400), QPoint(0, 0)},
        // The owner low on the screen: the window moves up to stay whole.
        {"owner near the bottom", QRect(10, 600, 400, 160), QSize(300, 400), QPoint(418, 368)},
        // Larger than the screen: its top left corner stays on it.
        {"too large", QRect(10, 20, 300, 300), QSize(1200, 900), QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        const QPoint at = PlaceBeside(c.owner, c.size, screen);
        EXPECT_EQ(at, c.want) << c.what << ": " << at.x() << "," << at.y();
        const QRect placed(at, c.size);
        if (c.size.width() <= screen.width() && c.size.height() <= screen.height()) {
            EXPECT_TRUE(screen.contains(placed)) << c.what;
        }
    }
}

TEST(WindowPlacement, FitInsideMovesAndShrinksOntoTheArea) {
    const QRect area(0, 30, 1024, 738);  // a panel above
    EXPECT_EQ(FitInside(QRect(100, 100, 400, 300), area), QRect(100, 100, 400, 300));
    EXPECT_EQ(FitInside(QRect(800, 600, 400, 300), area), QRect(624, 468, 400, 300));
    EXPECT_EQ(FitInside(QRect(-50, 0, 400, 300), area), QRect(0, 30, 400, 300));
    EXPECT_EQ(FitInside(QRect(200, 100, 1300, 900), area), area);
}

}  // namespace
}  // namespace zanto
