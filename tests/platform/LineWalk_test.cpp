/*
 * Checks that LineWalk's Seek lands on the same position and decision value that repeated Next
 * calls reach, and that MajorRange clips a walk to the steps whose major coordinate lies in [0,
 * limit).
 */
#include "platform/LineWalk.h"

#include <gtest/gtest.h>

namespace {

// Jumping to a position lands exactly where stepping from the start arrives.
TEST(LineWalk, SeekMatchesStepping)
{
    struct Case
    {
        long long x1, y1, x2, y2;
    };
    // The cases cover shallow, steep, reversed, vertical and horizontal lines, plus a single
    // point.
    const Case cases[] = { { 0, 0, 4, 2 }, { 0, 0, 7, 3 }, { 5, 9, -3, 1 }, { 2, 0, 5, 17 }, { 0, 0, 0, 0 },
        { 3, 3, 3, -6 }, { -4, 8, 9, 8 }, { 10, 0, 0, 7 } };
    for (const auto& k : cases) {
        LineWalk stepped(k.x1, k.y1, k.x2, k.y2);
        EXPECT_EQ(stepped.X(), k.x1);
        EXPECT_EQ(stepped.Y(), k.y1);
        for (long long i = 0; i <= stepped.MajorDelta(); ++i) {
            LineWalk jumped(k.x1, k.y1, k.x2, k.y2);
            jumped.Seek(i);
            ASSERT_EQ(jumped.X(), stepped.X()) << i;
            ASSERT_EQ(jumped.Y(), stepped.Y()) << i;
            ASSERT_EQ(jumped.Decision(), stepped.Decision()) << i;
            // Next stops at the last step, so the checks after the loop test the true endpoint.
            if (i < stepped.MajorDelta())
                stepped.Next();
        }
        EXPECT_EQ(stepped.X(), k.x2);
        EXPECT_EQ(stepped.Y(), k.y2);
    }
}

TEST(LineWalk, MajorRangeKeepsThePositionsInsideTheLimit)
{
    long long first = 0, last = 0;
    LineWalk right(-5, 0, 20, 3);
    right.MajorRange(10, right.MajorDelta(), first, last);
    // Stepping from x = -5, step 5 reaches x = 0 and step 14 reaches x = 9, the last x below 10.
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 14);
    LineWalk left(20, 0, -5, 3);
    left.MajorRange(10, left.MajorDelta(), first, last);
    // Going left from x = 20, step 11 reaches x = 9 and step 20 reaches x = 0.
    EXPECT_EQ(first, 11);
    EXPECT_EQ(last, 20);
    LineWalk outside(30, 0, 40, 0);
    outside.MajorRange(10, outside.MajorDelta(), first, last);
    EXPECT_GT(first, last);
    // An extreme line is walked only where it crosses the area.
    LineWalk far(-4000000000LL, -4000000000LL, 4000000000LL, 4000000000LL);
    far.MajorRange(16, far.MajorDelta(), first, last);
    // Sixteen steps remain, for x = 0 through 15.
    EXPECT_EQ(last - first, 15);
    far.Seek(first);
    EXPECT_EQ(far.X(), 0);
    EXPECT_EQ(far.Y(), 0);
}

} // namespace
