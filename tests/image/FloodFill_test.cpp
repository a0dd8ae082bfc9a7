#include "image/Blend.h"
#include "image/PaintDib.h"
#include "image/PaintOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class FloodFill : public testing::Test
{
protected:
    void SetUp() override { ResetPaintingOptions(); }
    void TearDown() override { ResetPaintingOptions(); }

    // One character per pixel: '.' transparent (colour bytes 0x123456), 'r' opaque red,
    // 'g' opaque green, 'h' red at alpha 128.
    static CPaintDib Picture(const std::vector<std::string>& rows)
    {
        CPaintDib dib;
        EXPECT_TRUE(dib.Create(int(rows[0].size()), int(rows.size()), false));
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x) {
                const char c = rows[y][x];
                dib.GetPixels()[y * rows[0].size() + x] = c == 'r' ? 0xFFFF0000
                    : c == 'g'                                     ? 0xFF00FF00
                    : c == 'h'                                     ? 0x80FF0000
                                                                   : 0x00123456;
            }
        return dib;
    }
    static uint32_t At(const CDib& dib, int x, int y) { return dib.GetPixels()[y * dib.GetStride() + x]; }
};

TEST_F(FloodFill, SolidFillOfTheConnectedRegion)
{
    const std::vector<std::string> picture = {
        "rrg..",
        "grr.r",
        "..rgg",
        "r.rr.",
    };
    struct Case
    {
        POINT start;
        uint32_t color;
        std::vector<std::string> changed; // '#' marks pixels that take the new value
        uint32_t value; // what a changed pixel holds
    };
    const Case cases[] = {
        // 4-connected red pixels turn blue; the diagonal-only neighbours (4, 1) and (0, 3) stay.
        { { 0, 0 }, 0xFF0000FF, { "##...", ".##..", "..#..", "..##." }, 0xFF0000FF },
        // Same colour bytes, any alpha: nothing to do.
        { { 0, 0 }, 0x80FF0000, { ".....", ".....", ".....", "....." }, 0 },
        // Alpha 0 makes the region transparent: the colour word itself is stored.
        { { 1, 1 }, 0x00ABCDEF, { "##...", ".##..", "..#..", "..##." }, 0x00ABCDEF },
        // A transparent region takes an opaque colour whatever its colour bytes were.
        { { 3, 0 }, 0xFF0000FF, { "...##", "...#.", ".....", "....." }, 0xFF0000FF },
        { { 0, 2 }, 0xFF0000FF, { ".....", ".....", "##...", ".#..." }, 0xFF0000FF },
        // Erasing a transparent region does nothing.
        { { 3, 0 }, 0x00000000, { ".....", ".....", ".....", "....." }, 0 },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message()
            << "start " << k.start.x << "," << k.start.y << " colour " << std::hex << k.color);
        CPaintDib dib = Picture(picture);
        const CPaintDib before = Picture(picture);
        dib.FloodFill(k.start.x, k.start.y, k.color);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(At(dib, x, y), k.changed[size_t(y)][size_t(x)] == '#' ? k.value : At(before, x, y))
                    << x << "," << y;
    }
}

TEST_F(FloodFill, VisibleRegionKeepsAlphaAndMixesColour)
{
    CPaintDib dib = Picture({ "hhrg", "h..h" });
    dib.FloodFill(0, 0, 0x800000FF);
    const uint32_t mixed = (BlendColors(0xFFFF0000, 0x800000FF) & 0x00FFFFFF) | 0x80000000;
    EXPECT_EQ(At(dib, 0, 0), mixed);
    EXPECT_EQ(At(dib, 1, 0), mixed);
    EXPECT_EQ(At(dib, 0, 1), mixed);
    // Another alpha with the same colour bytes belongs to the region and keeps its alpha.
    EXPECT_EQ(At(dib, 2, 0), mixed | 0xFF000000);
    EXPECT_EQ(At(dib, 3, 1), 0x80FF0000u); // not connected
    EXPECT_NE(mixed & 0xFF, 0u);

    // Opaque paint keeps each pixel's own alpha too.
    CPaintDib opaque = Picture({ "hr" });
    opaque.FloodFill(0, 0, 0xFF00FF00);
    EXPECT_EQ(At(opaque, 0, 0), 0x8000FF00u);
    EXPECT_EQ(At(opaque, 1, 0), 0xFF00FF00u);
}

TEST_F(FloodFill, NearlyTransparentPaintThatChangesNothingStillEnds)
{
    CPaintDib dib;
    ASSERT_TRUE(dib.Create(40, 30, false));
    dib.Fill(0xFF010203);
    dib.FloodFill(5, 5, 0x01FFFFFF);
    for (int i = 0; i < 40 * 30; ++i)
        ASSERT_EQ(dib.GetPixels()[i], 0xFF010203u);
}

TEST_F(FloodFill, ClipRectangleBoundsTheRegion)
{
    CPaintDib dib = Picture({ "rrrrr", "rrrrr", "rrrrr" });
    dib.m_clipRect = { 1, 0, 4, 2 };
    dib.FloodFill(0, 0, 0xFF0000FF); // outside the clip rectangle
    EXPECT_EQ(At(dib, 0, 0), 0xFFFF0000u);
    dib.FloodFill(2, 1, 0xFF0000FF);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(At(dib, x, y), PtInRect(dib.m_clipRect, { x, y }) ? 0xFF0000FFu : 0xFFFF0000u)
                << x << "," << y;
}

// A comb of one-pixel corridors: a fill that recursed per pixel or per span would go
// thousands of levels deep here.
TEST_F(FloodFill, WindingRegionsFillCompletely)
{
    constexpr int kSide = 301;
    CPaintDib dib;
    ASSERT_TRUE(dib.Create(kSide, kSide, false));
    dib.Fill(0xFFFF0000);
    for (int x = 1; x < kSide; x += 2)
        for (int y = 0; y < kSide; ++y)
            if ((x / 2) % 2 == 0 ? y != kSide - 1 : y != 0)
                dib.GetPixels()[y * kSide + x] = 0xFF00FF00;
    dib.FloodFill(0, 0, 0xFF0000FF);
    int red = 0;
    for (int i = 0; i < kSide * kSide; ++i)
        red += dib.GetPixels()[i] == 0xFFFF0000;
    EXPECT_EQ(red, 0);
}

// The pattern pass marks the region in a mask at the fill's own coverage, for dark and
// light regions alike, and leaves everything else unmarked.
TEST_F(FloodFill, MaskPassMarksEveryRegionPixelWithTheFillCoverage)
{
    for (uint32_t regionColor : { 0xFF000000u, 0xFFFFFFFFu, 0x10000001u }) {
        SCOPED_TRACE(testing::Message() << std::hex << regionColor);
        CPaintDib dib;
        ASSERT_TRUE(dib.Create(8, 6, false));
        dib.Fill(regionColor);
        dib.FillRectSolid(4, 0, 4, 5, 0xFF00FF00); // a wall at column 4
        CPaintDib work;
        ASSERT_TRUE(dib.CopyTo(&work));
        CPaintDib mask;
        ASSERT_TRUE(mask.Create(8, 6, false));
        const uint32_t marker = 0x20200020;
        dib.FloodFillMask(1, 1, marker, &mask, &work);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(At(mask, x, y) & 0xFF, x < 4 ? 0x20u : 0u) << x << "," << y;
    }
}

TEST_F(FloodFill, PatternFillUsesTheFillCoverageForEveryRegionPixel)
{
    ASSERT_TRUE(g_fillPattern.Create(4, 4, false));
    g_fillPattern.Fill(0xFF00FF00);
    g_usePatternFill = true;

    // A transparent region takes the pattern with its alpha scaled by the paint's.
    CPaintDib clear = Picture({ "..r", ".rr" });
    clear.FloodFill(0, 0, 0x80FF0000);
    EXPECT_EQ(At(clear, 0, 0), 0x8000FF00u);
    EXPECT_EQ(At(clear, 0, 1), 0x8000FF00u);
    EXPECT_EQ(At(clear, 2, 0), 0xFFFF0000u);

    // A dark visible region painted nearly transparent: only colours change, every pixel
    // by the same amount, and the fill ends.
    CPaintDib dark;
    ASSERT_TRUE(dark.Create(6, 5, false));
    dark.Fill(0x40000000);
    dark.FillRectSolid(5, 0, 5, 4, 0xFFFF0000);
    dark.FloodFill(0, 0, 0x10FFFFFF);
    const uint32_t expected = (BlendColors(0xFF000000, 0x1000FF00) & 0x00FFFFFF) | 0x40000000;
    ASSERT_NE(expected, 0x40000000u);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(At(dark, x, y), expected) << x << "," << y;
        EXPECT_EQ(At(dark, 5, y), 0xFFFF0000u);
    }
}

} // namespace
