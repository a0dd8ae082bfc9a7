#include "FakeEffectTarget.h"
#include "effects/Shadow.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

constexpr int kSide = 10;

// An opaque grey 2 x 2 square at (4, 4) on a transparent image.
CPaintDib Square()
{
    CPaintDib image;
    image.Create(kSide, kSide, true);
    PaintWith(image, [](int x, int y) { return x >= 4 && x <= 5 && y >= 4 && y <= 5 ? 0xFF808080u : 0u; });
    return image;
}

TEST(Shadow, TransparencyGivesTheShadowsAlpha)
{
    const std::pair<int, uint32_t> cases[] = { { 0, 255 }, { 1, 252 }, { 15, 216 }, { 35, 165 }, { 100, 0 } };
    for (auto [transparency, alpha] : cases)
        EXPECT_EQ(TransparencyAlpha(transparency), alpha) << transparency;
}

TEST(Shadow, FallsBehindTheShapeInItsColour)
{
    CPaintDib image = Square();
    ShadowImage(image, { .blur = 0, .x = 2, .y = 0, .transparency = 0, .color = 0x0000FF });
    EXPECT_EQ(PixelAt(image, 7, 4), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, 4, 4), 0xFF808080u);
    EXPECT_EQ(PixelAt(image, 3, 4), 0u);
}

TEST(Shadow, FullTransparencyLeavesTheImageAsItWas)
{
    for (bool inner : { false, true }) {
        CPaintDib image = Square();
        ShadowImage(image, { .blur = 11, .x = 2, .y = 2, .transparency = 100, .inner = inner });
        EXPECT_EQ(FirstDifference(image, Square()), "") << inner;
    }
}

TEST(Shadow, AnInnerShadowKeepsTheShapesAlpha)
{
    CPaintDib image = Square();
    ShadowImage(image, { .blur = 0, .x = 1, .y = 1, .transparency = 0, .inner = true });
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            EXPECT_EQ(PixelAt(image, x, y) >> 24, PixelAt(Square(), x, y) >> 24) << x << ", " << y;
    EXPECT_NE(FirstDifference(image, Square()), "");
}

TEST(Bevel, DarkFallsAlongTheOffsetsAndLightAgainstThem)
{
    CPaintDib image = Square();
    SBevelValues values;
    values.blur = 0;
    values.transparency = 0;
    BevelImage(image, values);
    EXPECT_EQ(PixelAt(image, 6, 4), 0xFF000000u);
    EXPECT_EQ(PixelAt(image, 4, 6), 0xFF000000u);
    EXPECT_EQ(PixelAt(image, 3, 4), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(image, 4, 3), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(image, 4, 4), 0xFF808080u);
}

TEST(Bevel, InsideTurnsEveryOffsetRound)
{
    CPaintDib inside = Square(), mirrored = Square();
    SBevelValues values;
    values.blur = 0;
    values.transparency = 0;
    values.inner = true;
    BevelImage(inside, values);
    EXPECT_NE(FirstDifference(inside, Square()), "");
    // The same as an outer bevel's shadows cast inward with the offsets mirrored.
    const uint32_t dark = 0xFF000000, light = 0xFFFFFFFF;
    DropShadow(&mirrored, 0, -1, 0, dark, true);
    DropShadow(&mirrored, 0, 0, -1, dark, true);
    DropShadow(&mirrored, 0, 1, 0, light, true);
    DropShadow(&mirrored, 0, 0, 1, light, true);
    EXPECT_EQ(FirstDifference(inside, mirrored), "");
}

TEST(Shadow, StoredValuesAreKeptAndBroughtIntoRange)
{
    TempSettings settings;
    EXPECT_EQ(ReadShadowValues().blur, 11);
    EXPECT_EQ(ReadShadowValues().transparency, 15);
    EXPECT_EQ(ReadBevelValues().blur, 6);
    EXPECT_EQ(ReadBevelValues().light, 0xFFFFFFu);
    WriteShadowValues({ .blur = 500, .x = -40, .y = 40, .transparency = -3, .color = 0x123456, .link = false,
        .inner = true });
    const SShadowValues shadow = ReadShadowValues();
    EXPECT_EQ(shadow.blur, 100);
    EXPECT_EQ(shadow.x, -16);
    EXPECT_EQ(shadow.y, 16);
    EXPECT_EQ(shadow.transparency, 0);
    EXPECT_EQ(shadow.color, 0x123456u);
    EXPECT_FALSE(shadow.link);
    EXPECT_TRUE(shadow.inner);
    SBevelValues bevel;
    bevel.dark = 0x010203;
    bevel.link = false;
    WriteBevelValues(bevel);
    EXPECT_EQ(ReadBevelValues().dark, 0x010203u);
    EXPECT_FALSE(ReadBevelValues().link);
}

} // namespace
