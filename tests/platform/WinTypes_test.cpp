#include "platform/WinTypes.h"

#include <gtest/gtest.h>

TEST(WinTypes, IntersectionOfHalfOpenRectangles)
{
    struct Case {
        RECT a, b, expected;
    };
    const Case cases[] = {
        { { 0, 0, 10, 10 }, { 5, 5, 20, 20 }, { 5, 5, 10, 10 } },
        { { 0, 0, 10, 10 }, { 10, 0, 20, 10 }, {} }, // touching edges do not overlap
        { { 0, 0, 10, 10 }, { -5, -5, 3, 4 }, { 0, 0, 3, 4 } },
        { { 0, 0, 0, 10 }, { 0, 0, 10, 10 }, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntersectRects(c.a, c.b), c.expected);
}

TEST(WinTypes, PointInRectExcludesRightAndBottom)
{
    RECT r { 1, 1, 3, 3 };
    EXPECT_TRUE(PtInRect(r, { 1, 1 }));
    EXPECT_TRUE(PtInRect(r, { 2, 2 }));
    EXPECT_FALSE(PtInRect(r, { 3, 2 }));
    EXPECT_FALSE(PtInRect(r, { 2, 3 }));
}
