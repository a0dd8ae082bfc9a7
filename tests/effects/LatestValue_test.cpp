#include "effects/LatestValue.h"

#include <gtest/gtest.h>

TEST(LatestValue, OnlyTheLatestValueIsDrawnNext)
{
    CLatestValue<int> latest;
    EXPECT_FALSE(latest.Begin().has_value());
    EXPECT_TRUE(latest.Post(1)); // idle: schedule a draw
    EXPECT_FALSE(latest.Post(2)); // already scheduled
    EXPECT_EQ(latest.Begin(), 2);
    EXPECT_FALSE(latest.Post(3)); // while drawing
    EXPECT_FALSE(latest.Post(4));
    EXPECT_TRUE(latest.End()); // 4 waits: schedule again
    EXPECT_EQ(latest.Begin(), 4);
    EXPECT_FALSE(latest.End());
    EXPECT_FALSE(latest.Begin().has_value());
    EXPECT_TRUE(latest.Post(5));
}
