/*
 * Tests ChangeOpacity on visible alpha, on the clip rectangle, and on the stored level. Each case
 * paints four pixels with alpha 1, 128, 254 and 0 over one colour, and the colour must never
 * change.
 */
#include "FakeEffectTarget.h"
#include "effects/Opacity.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>

using namespace qn::test;

TEST(Opacity, LevelsMoveVisibleAlphaByTruncatedSteps)
{
    const struct
    {
        int level;
        uint32_t alpha1, alpha128, alpha254;
    } cases[] = {
        { 0, 1, 128, 254 },
        { 1, 3, 130, 255 },
        { -1, 0, 126, 252 },
        { 50, 128, 255, 255 },
        { -50, 0, 1, 127 },
        { 99, 253, 255, 255 },
        { 100, 255, 255, 255 },
        { -100, 0, 0, 0 },
    };
    // The cases fit adding level x 255 / 100, truncated, then clamping to 0..255. For example,
    // level 1 adds 2 (1 becomes 3), and level -50 takes away 127 (128 becomes 1). Alpha 0 stays 0
    // at every level.
    for (const auto& c : cases) {
        CPaintDib image;
        image.Create(4, 1, true);
        const uint32_t pixels[] = { 0x01123456, 0x80123456, 0xFE123456, 0x00123456 };
        PaintWith(image, [&](int x, int) { return pixels[x]; });
        ChangeOpacity(image, c.level);
        EXPECT_EQ(PixelAt(image, 0, 0), c.alpha1 << 24 | 0x123456) << c.level;
        EXPECT_EQ(PixelAt(image, 1, 0), c.alpha128 << 24 | 0x123456) << c.level;
        EXPECT_EQ(PixelAt(image, 2, 0), c.alpha254 << 24 | 0x123456) << c.level;
        EXPECT_EQ(PixelAt(image, 3, 0), 0x00123456u) << c.level;
    }
}

TEST(Opacity, OnlyPixelsInsideTheClipChange)
{
    CPaintDib image;
    image.Create(3, 2, true);
    image.Fill(0x80000000);
    // The clip covers only x 1 and 2 of row 1, so only those two pixels drop to 0.
    image.m_clipRect = { 1, 1, 3, 2 };
    ChangeOpacity(image, -100);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(image, x, y), (x >= 1 && y == 1) ? 0u : 0x80000000u) << x << ", " << y;
}

TEST(Opacity, LevelIsKeptWithinTheSlidersRange)
{
    TempSettings settings;
    EXPECT_EQ(ReadOpacityLevel(), 0);
    WriteOpacityLevel(-35);
    EXPECT_EQ(ReadOpacityLevel(), -35);
    // A level of 400 is brought down to 100, while -35 is stored as it is.
    WriteOpacityLevel(400);
    EXPECT_EQ(ReadOpacityLevel(), 100);
}
