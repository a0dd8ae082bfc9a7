/*
 * Tests icons drawn on demand. DrawnIcon lists every side at once but runs the drawing function
 * for a side only when that size is first asked for, and keeps the result. An icon given to
 * RegisterIconResource is built on its first LoadIconResource and reused after that.
 */
#include "ui/DrawnIcon.h"
#include "ui/IconResources.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qn::ui;

TEST(DrawnIcon, DrawsEachSideOnlyWhenFirstAskedAndAnswersAsTheWholeIconWould)
{
    std::vector<int> drawn;
    QIcon icon = DrawnIcon({ 32, 16 }, [&](int side) {
        drawn.push_back(side);
        QPixmap pixmap(side, side);
        pixmap.fill(side == 16 ? Qt::red : Qt::blue);
        return pixmap;
    });
    EXPECT_EQ(icon.availableSizes(), (QList<QSize> { QSize(16, 16), QSize(32, 32) }));
    EXPECT_TRUE(drawn.empty());
    QPixmap small = icon.pixmap(QSize(16, 16));
    EXPECT_EQ(small.size(), QSize(16, 16));
    EXPECT_EQ(small.toImage().pixelColor(0, 0), QColor(Qt::red));
    icon.pixmap(QSize(16, 16));
    // The second 16-pixel request came from the kept pixmap, so 16 was drawn only once.
    EXPECT_EQ(drawn, std::vector<int> { 16 });
    // Between the sides the larger one is scaled down; past the largest it is not scaled up.
    QPixmap middle = icon.pixmap(QSize(24, 24));
    EXPECT_EQ(middle.size(), QSize(24, 24));
    EXPECT_EQ(middle.toImage().pixelColor(12, 12), QColor(Qt::blue));
    // 64 is past the largest side, so the 32-pixel picture comes back unscaled. It was already
    // drawn for the 24-pixel request, so nothing new is drawn here.
    EXPECT_EQ(icon.pixmap(QSize(64, 64)).size(), QSize(32, 32));
    EXPECT_EQ(drawn, (std::vector<int> { 16, 32 }));
}

TEST(DrawnIcon, AnIconRegisteredToBeMadeLaterIsMadeOnceWhenFirstLoaded)
{
    constexpr unsigned kId = 60001;
    int made = 0;
    RegisterIconResource(kId, [&] {
        ++made;
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::green);
        return QIcon(pixmap);
    });
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(LoadIconResource(kId).isNull());
    EXPECT_FALSE(LoadIconResource(kId).isNull());
    EXPECT_EQ(made, 1);
}
