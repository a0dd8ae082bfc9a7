/*
 * Checks gradient rendering and the geometry behind it. GradientPosition maps a pixel to a place t
 * along the colour strip for each type, given offsets, a linear angle and a rotation;
 * RenderGradient fills a kGradientSide square by looking each t up in a CColorGradientBarST table.
 * Worked points around the centre (64, 64) pin down where each shape's outline lies, how Radial
 * turns, which inputs each type ignores, and how the preview angle is derived and snapped.
 */
#include "canvas/GradientFill.h"

#include "canvas/ColorGradientBarST.h"
#include "canvas/FillSettings.h"
#include "image/Dib.h"

#include <gtest/gtest.h>

namespace {

// The stride is used as a count of pixels, one word each.
uint32_t Pixel(const CDib& image, int x, int y)
{
    return image.GetPixels()[y * image.GetStride() + x];
}

CColorGradientBarST DefaultStrip()
{
    CColorGradientBarST bar;
    bar.SetStopsList(SFillSettings::DefaultGradientStops());
    return bar;
}

} // namespace

TEST(GradientFill, FreshDefaultsPaintTheFirstColourAlongTheTop)
{
    const SFillSettings fresh;
    const CColorGradientBarST bar = DefaultStrip();
    CDib image;
    // The placement fields go offsetX, offsetY, angle, rotation; a fresh angle of 180 puts the
    // first stop's colour on row 0 and the last on row 127.
    RenderGradient(bar, fresh.type, SGradientPlacement { fresh.offsetX, fresh.offsetY, fresh.angle, 0 }, &image);
    ASSERT_EQ(image.GetWidth(), kGradientSide);
    ASSERT_EQ(image.GetHeight(), kGradientSide);
    for (int x : { 0, 64, 127 }) {
        EXPECT_EQ(Pixel(image, x, 0), 0xFF3B4F81u) << x;
        EXPECT_EQ(Pixel(image, x, 127), 0xFF3EDCFFu) << x;
    }
    // Half way down: entry trunc(64 / 127 x 511) = 257 of the table.
    EXPECT_EQ(Pixel(image, 30, 64), bar.Table()[257]);
}

TEST(GradientFill, UnknownTypeLeavesTheImageTransparent)
{
    CDib image;
    // kGradientTypeCount is one past the last type: the image is still created at full size, but
    // its pixels stay 0.
    RenderGradient(DefaultStrip(), kGradientTypeCount, {}, &image);
    ASSERT_EQ(image.GetWidth(), kGradientSide);
    EXPECT_EQ(Pixel(image, 64, 64), 0u);
    EXPECT_EQ(Pixel(image, 0, 127), 0u);
}

TEST(GradientFill, PositionOfEachTypeAtChosenPoints)
{
    struct Case
    {
        int type;
        int x, y;
        double t;
    };
    // Centre (64, 64). Right of it lies at 360 degrees, below it at 90, left at 180; points
    // are 40 pixels out, or 28.28 on the diagonal below right (45 degrees).
    const Case cases[] = {
        { kGradientLinear, 10, 0, 0.0 },
        { kGradientLinear, 10, 127, 1.0 },
        { kGradientLinear, 64, 64, 64.0 / 127 },
        { kGradientCycle, 64, 64, 0.0 },
        { kGradientCycle, 104, 64, 40 / 89.0955 },
        { kGradientCycle, 0, 0, 1.0 },
        { kGradientTriangle, 104, 64, 40 / 92.925 }, // a corner: 63 + 59.85 / 2
        { kGradientTriangle, 24, 64, 40 / 63.0 }, // an edge's middle
        { kGradientSquare, 104, 64, 40 / 83.475 },
        { kGradientSquare, 84, 84, 28.2843 / 63 },
        { kGradientPentagon, 104, 64, 40 / 74.025 },
        { kGradient3Star, 104, 64, 40 / 127.0 }, // a point
        { kGradient3Star, 24, 64, 1.0 }, // between points the outline is 38.1 out
        { kGradient4Star, 84, 84, 28.2843 / 50.8 },
        { kGradient5Star, 104, 64, 40 / 127.0 },
        { kGradient3Flower, 64, 104, 40 / 63.0 },
        { kGradient3Flower, 104, 64, 40 / 78.75 },
        { kGradient4Flower, 64, 104, 40 / 78.75 },
        { kGradient5Flower, 64, 104, 40 / 94.5 },
    };
    // The 1e-3 tolerance allows for the rounded divisors. A point past the outline, as in the
    // 3-star case 40 out against an outline at 38.1, reads 1.0, the strip's end.
    for (const Case& c : cases)
        EXPECT_NEAR(GradientPosition(c.type, {}, c.x, c.y), c.t, 1e-3)
            << kGradientTypeNames[size_t(c.type)] << " at " << c.x << ", " << c.y;
}

TEST(GradientFill, RadialTurnsWithTheRotation)
{
    struct Case
    {
        int rotation;
        int x, y;
        double t;
    };
    const Case cases[] = {
        { 0, 100, 64, 1.0 }, // right of the centre
        { 0, 64, 100, 0.25 }, // below
        { 0, 20, 64, 0.5 }, // left
        { 0, 64, 20, 0.75 }, // above
        { 0, 64, 64, 359.0 / 360 }, // the centre itself
        { 90, 64, 100, 0.5 },
        { 90, 100, 64, 0.25 }, // 450 wraps once to 90
        { -180, 100, 64, 0.5 },
        { -180, 64, 100, 0.75 }, // -90 wraps to 270
    };
    // Radial takes the angle clockwise from the right, y growing down, adds the rotation and
    // divides by 360: right of the centre reads 1.0 rather than 0, and with rotation 90 a point
    // below reads (90 + 90) / 360 = 0.5.
    for (const Case& c : cases) {
        SGradientPlacement placement;
        placement.rotation = c.rotation;
        EXPECT_NEAR(GradientPosition(kGradientRadial, placement, c.x, c.y), c.t, 1e-9)
            << "rotation " << c.rotation << " at " << c.x << ", " << c.y;
    }
    // Just below the line right of the centre the strip starts again.
    EXPECT_LT(GradientPosition(kGradientRadial, {}, 120, 65), 0.01);
}

TEST(GradientFill, RotationLeavesLinearAndCycleAloneAndOffsetsMoveTheCentre)
{
    SGradientPlacement turned;
    turned.rotation = 77;
    for (int type : { kGradientLinear, kGradientCycle })
        for (int x : { 3, 50, 120 })
            EXPECT_EQ(GradientPosition(type, turned, x, 90), GradientPosition(type, {}, x, 90));
    SGradientPlacement moved;
    moved.offsetX = 32;
    moved.offsetY = -32;
    // With these offsets the Cycle centre lands on (112, 16), so t is 0 there.
    EXPECT_EQ(GradientPosition(kGradientCycle, moved, 112, 16), 0.0);
    // The offsets and the rotation do not reach Linear, which only the angle turns.
    EXPECT_EQ(GradientPosition(kGradientLinear, moved, 5, 9), GradientPosition(kGradientLinear, {}, 5, 9));
}

TEST(GradientFill, LinearAngleChoosesTheFirstColoursSide)
{
    struct Case
    {
        int angle;
        int x, y;
        double t;
    };
    // The angle picks the side or corner with the first colour: 0 the bottom, 90 the right, -90
    // the left, -180 the top, 45 the bottom-right, where (127, 0) lies half way.
    const Case cases[] = {
        { 0, 60, 127, 0.0 }, // first along the bottom
        { 0, 60, 0, 1.0 },
        { 90, 127, 60, 0.0 }, // along the right
        { 90, 0, 60, 1.0 },
        { -90, 0, 60, 0.0 }, // along the left
        { -180, 60, 0, 0.0 }, // along the top
        { 45, 127, 127, 0.0 }, // the bottom-right corner
        { 45, 0, 0, 1.0 },
        { 45, 127, 0, 0.5 },
    };
    for (const Case& c : cases) {
        SGradientPlacement placement;
        placement.angle = c.angle;
        EXPECT_NEAR(GradientPosition(kGradientLinear, placement, c.x, c.y), c.t, 1e-9)
            << "angle " << c.angle << " at " << c.x << ", " << c.y;
    }
}

TEST(GradientFill, PreviewAngleAndSnapping)
{
    // A drag straight down gives 0, right 90, up 180 and left -90.
    EXPECT_EQ(PreviewAngle(0, 10), 0);
    EXPECT_EQ(PreviewAngle(10, 0), 90);
    EXPECT_EQ(PreviewAngle(0, -10), 180);
    EXPECT_EQ(PreviewAngle(-10, 0), -90);
    struct Case
    {
        int angle;
        bool shift, ctrl;
        int snapped;
    };
    // Shift snaps to a multiple of 90 and Ctrl to a multiple of 45, Shift winning when both are
    // held; with neither the angle is unchanged.
    const Case cases[] = {
        { -100, true, false, 0 },
        { -136, true, false, -90 },
        { 100, true, false, 90 },
        { 100, true, true, 90 }, // Shift wins
        { 100, false, true, 45 },
        { -100, false, true, -45 },
        { 170, false, true, 135 },
        { 33, false, false, 33 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapAngle(c.angle, c.shift, c.ctrl), c.snapped) << c.angle << " " << c.shift << c.ctrl;
}
