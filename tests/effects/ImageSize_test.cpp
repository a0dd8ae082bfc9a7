#include "effects/ImageSize.h"

#include <gtest/gtest.h>

TEST(ImageSize, OpensWithTheImagesOwnSize)
{
    const CImageSizeValues values(24, 16);
    EXPECT_EQ(values.WidthText(), "24");
    EXPECT_EQ(values.HeightText(), "16");
    EXPECT_EQ(values.Result(), (SIZE { 24, 16 }));
}

TEST(ImageSize, TypedWidthIsRewrittenTypedHeightIsKept)
{
    const struct
    {
        const char* typed;
        const char* widthText;
        int width;
        int height; // the height box keeps the text, its slider stops at the range
    } cases[] = {
        { "0", "32", 32, 1 }, // a width of 0 means the largest
        { "50", "32", 32, 32 },
        { "", "32", 32, 1 },
        { "-3", "1", 1, 1 },
        { "016", "16", 16, 16 }, // typed numbers are decimal
        { "010", "10", 10, 10 },
        { "0x10", "16", 16, 16 }, // and hexadecimal after "0x"
        { "0x30", "32", 32, 32 },
        { "7", "7", 7, 7 },
    };
    for (const auto& c : cases) {
        CImageSizeValues values(20, 20);
        values.TypeWidth(c.typed);
        values.TypeHeight(c.typed);
        EXPECT_EQ(values.WidthText(), c.widthText) << c.typed;
        EXPECT_EQ(values.HeightText(), c.typed);
        EXPECT_EQ(values.WidthSlider(), c.width) << c.typed;
        EXPECT_EQ(values.HeightSlider(), c.height) << c.typed;
        EXPECT_EQ(values.Result(), (SIZE { c.width, c.height })) << c.typed;
    }
}

TEST(ImageSize, MovingASliderWritesItsBox)
{
    CImageSizeValues values(5, 6);
    values.TypeHeight("50");
    values.MoveHeightSlider(12);
    values.MoveWidthSlider(40);
    EXPECT_EQ(values.HeightText(), "12");
    EXPECT_EQ(values.WidthText(), "32");
    EXPECT_EQ(values.Result(), (SIZE { 32, 12 }));
}

// Sliders with narrower ranges hold their sides within them; the width box still follows its
// own rule, and a range given the wrong way round is its lower end.
TEST(ImageSize, SlidersKeepTheirOwnRanges)
{
    CImageSizeValues values(20, 2, SIZE { 1, 4 }, SIZE { 16, 32 });
    EXPECT_EQ(values.WidthText(), "20");
    EXPECT_EQ(values.Result(), (SIZE { 16, 4 }));
    values.TypeWidth("0");
    EXPECT_EQ(values.WidthText(), "32");
    EXPECT_EQ(values.WidthSlider(), 16);
    values.TypeHeight("40");
    EXPECT_EQ(values.HeightSlider(), 32);
    values.MoveWidthSlider(30);
    EXPECT_EQ(values.WidthText(), "16");
    EXPECT_EQ(values.Result(), (SIZE { 16, 32 }));

    const CImageSizeValues backwards(20, 20, SIZE { 8, 8 }, SIZE { 4, 4 });
    EXPECT_EQ(backwards.Result(), (SIZE { 8, 8 }));
}
