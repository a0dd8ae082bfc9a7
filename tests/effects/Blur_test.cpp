#include "FakeEffectTarget.h"
#include "effects/Blur.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// An opaque red 3 x 3 square with a white centre, in the middle of a transparent 9 x 9 image.
CPaintDib Square()
{
    CPaintDib image;
    image.Create(9, 9, true);
    PaintWith(image, [](int x, int y) {
        if (x == 4 && y == 4)
            return 0xFFFFFFFFu;
        return x >= 3 && x <= 5 && y >= 3 && y <= 5 ? 0xFFFF0000u : 0u;
    });
    return image;
}

TEST(Blur, TheLockKeepsEveryAlphaWithoutItEdgesSpread)
{
    CPaintDib locked = Square(), loose = Square();
    BlurImage(locked, { 255, true });
    BlurImage(loose, { 255, false });
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(PixelAt(locked, x, y) >> 24, PixelAt(Square(), x, y) >> 24) << x << ", " << y;
    // The white centre mixes with the red around it, whichever the lock.
    EXPECT_LT(PixelAt(locked, 4, 4) & 0xFF, 0xFFu);
    EXPECT_EQ(PixelAt(locked, 4, 4) & 0xFFFFFF, PixelAt(loose, 4, 4) & 0xFFFFFF);
    EXPECT_LT(PixelAt(loose, 3, 3) >> 24, 0xFFu); // a corner of the shape loses opacity
    EXPECT_GT(PixelAt(loose, 2, 4) >> 24, 0u); // a transparent neighbour gains some
    EXPECT_EQ(PixelAt(loose, 0, 0), 0u);
}

TEST(Blur, LevelZeroChangesNothing)
{
    CPaintDib image = Square();
    BlurImage(image, { 0, false });
    EXPECT_EQ(FirstDifference(image, Square()), "");
}

TEST(Blur, ValuesDefaultToNoBlurWithTheLockOn)
{
    TempSettings settings;
    EXPECT_EQ(ReadBlurValues().level, 0);
    EXPECT_TRUE(ReadBlurValues().lock);
    WriteBlurValues({ 300, false });
    EXPECT_EQ(ReadBlurValues().level, 255);
    EXPECT_FALSE(ReadBlurValues().lock);
}

} // namespace
