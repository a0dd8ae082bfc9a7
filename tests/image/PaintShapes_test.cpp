/*
 * Checks where CPaintDib's shape painters put ink, with and without supersampled anti-aliasing,
 * and how ReplicateRotated builds rotated figures. Each test sets the global options
 * g_antiAliasing and g_antiAliasingLevel, paints onto a fresh image from Image, and reads the
 * result back through Alpha, InkBox and ExpectSymmetric. Painting reads those globals when it
 * runs, so the fixture resets them around every test to keep one test's setting out of the next.
 */
#include "image/PaintDib.h"
#include "image/PaintOptions.h"
#include "platform/TextRasterizer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// Shapes are painted opaque white onto a transparent image in transparent mode, so each
// pixel's alpha is the coverage the shape gave it.
class PaintShapes : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetPaintingOptions();
        // Tests that never set the flag therefore paint aliased, whatever ResetPaintingOptions
        // chooses.
        g_antiAliasing = false;
    }
    void TearDown() override { ResetPaintingOptions(); }

    static CPaintDib Image(int w, int h)
    {
        CPaintDib dib;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(dib.Create(w, h, false));
        return dib;
    }
    static int Alpha(const CDib& dib, int x, int y)
    {
        // The pixel array is indexed in whole pixels, so the stride is a pixel count here; the top
        // byte of each pixel is its alpha.
        return int(dib.GetPixels()[y * dib.GetStride() + x] >> 24);
    }
    static RECT InkBox(const CDib& dib)
    {
        // The box starts inverted, so the first inked pixel replaces it; an image with no ink
        // keeps right at -1, which SymmetryWithoutCopiesDrawsNothing tests. Right and bottom are
        // exclusive.
        RECT box { dib.GetWidth(), dib.GetHeight(), -1, -1 };
        for (int y = 0; y < dib.GetHeight(); ++y)
            for (int x = 0; x < dib.GetWidth(); ++x)
                if (Alpha(dib, x, y))
                    box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                        std::max(box.bottom, y + 1) };
        return box;
    }
    static void ExpectSymmetric(const CDib& dib, const RECT& box)
    {
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                // Mirrors x across the box: for box 3..27, column 3 pairs with 26. ASSERT stops at
                // the first mismatch instead of reporting every pixel.
                ASSERT_EQ(Alpha(dib, x, y), Alpha(dib, box.left + box.right - 1 - x, y)) << x << "," << y;
                ASSERT_EQ(Alpha(dib, x, y), Alpha(dib, x, box.top + box.bottom - 1 - y)) << x << "," << y;
            }
    }
};

TEST_F(PaintShapes, EllipsesStayInsideTheirInclusiveBoxAndAreSymmetric)
{
    for (bool aa : { false, true }) {
        for (int pen : { 0, 1, 2, 3 }) {
            SCOPED_TRACE(testing::Message() << "aa " << aa << " pen " << pen);
            g_antiAliasing = aa;
            CPaintDib dib = Image(32, 32);
            if (pen == 0)
                dib.FillEllipse(3, 5, 26, 20, kWhite);
            else
                dib.DrawEllipse(3, 5, 26, 20, kWhite, pen);
            // Ellipse corners are inclusive: 3..26 by 5..20 gives the exclusive box 27 by 21, for
            // every pen and in both modes.
            EXPECT_EQ(InkBox(dib), (RECT { 3, 5, 27, 21 }));
            ExpectSymmetric(dib, { 3, 5, 27, 21 });
            // (14,12) is near the centre; outlines of up to 3 pixels leave it empty, because from
            // the top edge at row 5 they reach no lower than row 7.
            if (pen == 0)
                EXPECT_EQ(Alpha(dib, 14, 12), 255);
            else
                EXPECT_EQ(Alpha(dib, 14, 12), 0);
        }
    }
}

TEST_F(PaintShapes, RingInsetEqualsThePenWidth)
{
    for (bool aa : { false, true }) {
        for (int pen : { 2, 3, 5 }) {
            SCOPED_TRACE(testing::Message() << "aa " << aa << " pen " << pen);
            g_antiAliasing = aa;
            CPaintDib dib = Image(32, 32);
            // For pen 3, columns 0..2 and 28..30 of row 10 are full and columns 3 and 27 are
            // empty; rows 0..2 and 18..20 of column 15 behave the same way. Supersampling must not
            // soften these band edges.
            dib.DrawEllipse(0, 0, 30, 20, kWhite, pen);
            // Middle row 10 and middle column 15: full pen-wide bands, then the hole.
            for (int i = 0; i < pen; ++i) {
                EXPECT_EQ(Alpha(dib, i, 10), 255) << i;
                EXPECT_EQ(Alpha(dib, 30 - i, 10), 255) << i;
                EXPECT_EQ(Alpha(dib, 15, i), 255) << i;
                EXPECT_EQ(Alpha(dib, 15, 20 - i), 255) << i;
            }
            EXPECT_EQ(Alpha(dib, pen, 10), 0);
            EXPECT_EQ(Alpha(dib, 30 - pen, 10), 0);
            EXPECT_EQ(Alpha(dib, 15, pen), 0);
            EXPECT_EQ(Alpha(dib, 15, 20 - pen), 0);
        }
    }
}

TEST_F(PaintShapes, SupersampledEdgesArePartlyCovered)
{
    g_antiAliasing = true;
    CPaintDib dib = Image(32, 32);
    dib.FillEllipse(2, 2, 29, 29, kWhite);
    int partial = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            partial += Alpha(dib, x, y) > 0 && Alpha(dib, x, y) < 255;
    // A filled circle about 28 pixels across has well over 40 edge pixels, so fewer partial pixels
    // would mean the edge was not smoothed.
    EXPECT_GT(partial, 40);
    // The box is pulled in by two mask pixels, so even the widest row's ends are partial.
    EXPECT_LT(Alpha(dib, 2, 15), 255);
    EXPECT_GT(Alpha(dib, 2, 15), 0);
}

TEST_F(PaintShapes, AntiAliasingLevelFromSettingsIsClamped)
{
    g_antiAliasing = true;
    auto paint = [](int level) {
        g_antiAliasingLevel = level;
        CPaintDib dib = Image(16, 16);
        dib.FillEllipse(2, 2, 13, 13, kWhite);
        return std::vector<uint32_t>(dib.GetPixels(), dib.GetPixels() + 16 * 16);
    };
    const auto lowest = paint(1), highest = paint(16);
    // Levels 1 and 16 must differ, or the clamping checks below would pass even if the level were
    // ignored.
    EXPECT_NE(lowest, highest);
    // Levels below 1 paint like level 1, and levels above 16 paint like level 16.
    EXPECT_EQ(paint(0), lowest);
    EXPECT_EQ(paint(-5), lowest);
    EXPECT_EQ(paint(17), highest);
    EXPECT_EQ(paint(1000000), highest);
}

TEST_F(PaintShapes, RoundedRectanglesLeaveOutTheLastColumnAndRow)
{
    for (bool aa : { false, true }) {
        g_antiAliasing = aa;
        CPaintDib filled = Image(32, 32);
        filled.FillRoundRect(2, 3, 20, 14, 6, 6, kWhite);
        // Unlike ellipses, rounded rectangles leave out the last column and row: 2..19 by 3..13.
        EXPECT_EQ(InkBox(filled), (RECT { 2, 3, 20, 14 })) << aa;
        EXPECT_EQ(Alpha(filled, 10, 8), 255);

        CPaintDib ring = Image(32, 32);
        ring.DrawRoundRect(2, 3, 20, 14, 6, 6, kWhite, 2);
        EXPECT_EQ(InkBox(ring), (RECT { 2, 3, 20, 14 })) << aa;
        // A pen of 2 inks columns 2 and 3 and rows 3 and 4 of the sides; column 4 and row 5 are
        // already the hole.
        EXPECT_EQ(Alpha(ring, 3, 8), 255);
        EXPECT_EQ(Alpha(ring, 4, 8), 0);
        EXPECT_EQ(Alpha(ring, 10, 4), 255);
        EXPECT_EQ(Alpha(ring, 10, 5), 0);
    }

    CPaintDib rect = Image(16, 16);
    g_antiAliasing = true; // rectangles are never supersampled
    rect.DrawRectangle(1, 1, 10, 8, kWhite, 2);
    // The rectangle follows the same rule: columns 1, 2, 8 and 9 are inked, and column 10 is not.
    EXPECT_EQ(InkBox(rect), (RECT { 1, 1, 10, 8 }));
    EXPECT_EQ(Alpha(rect, 2, 4), 255);
    EXPECT_EQ(Alpha(rect, 3, 4), 0);
    EXPECT_EQ(Alpha(rect, 7, 4), 0);
    EXPECT_EQ(Alpha(rect, 8, 4), 255);
}

TEST_F(PaintShapes, ReplicateRotatedBuildsTheSymmetricFigure)
{
    // The first pair is the centre (10,10); the other points are turned around it.
    const double square[] = { 10, 10, 10, 0 };
    const double twoArms[] = { 0, 0, 4, 0, 4, 2 };
    struct Case
    {
        const double* points;
        int count;
        uint32_t symmetry;
        std::vector<double> expected;
    };
    // The result runs x,y pairs through every copy and repeats the first point to close. With 4
    // copies, (10,0) goes to (20,10), (10,20) and (0,10). With 50 in the high half, copies 0 and 2
    // come to half their distance: (10,5) and (10,15). With -50, copies 1 and 3 do instead:
    // (15,10) and (5,10). Two copies of twoArms turn it by half a circle.
    const Case cases[] = {
        { square, 2, 4, { 10, 0, 20, 10, 10, 20, 0, 10, 10, 0 } },
        { square, 2, (50u << 16) | 4, { 10, 5, 20, 10, 10, 15, 0, 10, 10, 5 } },
        { square, 2, (uint32_t(uint16_t(-50)) << 16) | 4, { 10, 0, 15, 10, 10, 20, 5, 10, 10, 0 } },
        { twoArms, 3, 2, { 4, 0, 4, 2, -4, 0, -4, -2, 4, 0 } },
        { square, 2, 1, { 10, 0, 10, 0 } },
        // No copies, or no point around the centre: no figure.
        { square, 2, 50u << 16, {} },
        { square, 1, 4, {} },
        { square, 0, 4, {} },
    };
    for (const auto& k : cases) {
        const std::vector<double> out = ReplicateRotated(k.count, k.points, k.symmetry);
        ASSERT_EQ(out.size(), k.expected.size()) << std::hex << k.symmetry;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], k.expected[i], 1e-9) << "symmetry " << std::hex << k.symmetry << " at " << i;
    }
}

TEST_F(PaintShapes, SymmetryWithoutCopiesDrawsNothing)
{
    const double points[] = { 8, 8, 8, 2 };
    for (bool aa : { false, true }) {
        g_antiAliasing = aa;
        CPaintDib dib = Image(16, 16);
        // FillPolygon and DrawPolyline pass their symmetry on, so a zero copy count or a lone
        // centre point paints nothing.
        dib.FillPolygon(2, points, kWhite, 50u << 16);
        dib.DrawPolyline(2, points, kWhite, 3, 7u << 16);
        dib.FillPolygon(1, points, kWhite, 4);
        EXPECT_EQ(InkBox(dib).right, -1);
        dib.FillPolygon(2, points, kWhite, 4);
        // Four copies of (8,2) around (8,8) make the diamond (8,2), (14,8), (8,14), (2,8), so its
        // ink spans 2..14.
        EXPECT_EQ(InkBox(dib), (RECT { 2, 2, 15, 15 }));
    }
}

TEST_F(PaintShapes, PolygonVerticesRoundToPixelsOrBlockCentres)
{
    // A rectangle whose left edge lies at x: column 2's coverage shows where it landed.
    struct Case
    {
        double x;
        bool aa;
        int column2, column3;
        // Cases that omit the level use 8.
        int level = 8;
    };
    const Case cases[] = {
        { 2.5, false, 0, 255 }, // rounds to 3
        { 2.4, false, 255, 255 }, // rounds to 2
        { 2.5, true, 63, 255 }, // 2.5 * 8 + 4.5 = 24.5, truncated to 24; the half-pixel pen reaches 22
        { 2.0, true, 191, 255 }, // 20: the pen reaches 18, six of column 2's eight mask columns
        // At level 1 a mask pixel is an image pixel: points round as without anti-aliasing.
        { 2.4, true, 255, 255, 1 },
        { 2.5, true, 0, 255, 1 },
    };
    for (const auto& k : cases) {
        g_antiAliasing = k.aa;
        // Each case sets its own level, so a level-1 case cannot leak into the next.
        g_antiAliasingLevel = k.level;
        // The rectangle's right edge at 12 is well away from the columns read, so only the left
        // edge at x matters there.
        const double points[] = { k.x, 4, 12, 4, 12, 12, k.x, 12 };
        CPaintDib dib = Image(16, 16);
        // In the supersampled cases, coverage is the share of column 2's eight mask columns
        // inside: 2 of 8 gives about 255 * 2 / 8, or 63.
        dib.FillPolygon(4, points, kWhite, 0);
        EXPECT_EQ(Alpha(dib, 2, 8), k.column2) << k.x << " aa " << k.aa;
        EXPECT_EQ(Alpha(dib, 3, 8), k.column3) << k.x << " aa " << k.aa;
    }
}

TEST_F(PaintShapes, PolylineStrokesWithThePenWidth)
{
    const double points[] = { 2, 8, 13, 8 };
    struct Case
    {
        bool aa;
        int pen;
        // At level 8, a pen of 1 is 7 mask rows wide, rows 65..71, all inside pixel row 8 (mask
        // rows 64..71): 7 of 8 gives 223. A pen of 3 is 23 rows wide, 57..79, so row 7 gets 7 of
        // its 8 rows and rows 8 and 9 are full.
        int rows[5]; // coverage of column 7 in rows 6 to 10
        int inkRight;
    };
    const Case cases[] = {
        { false, 1, { 0, 0, 255, 0, 0 }, 13 }, // the cosmetic pen leaves out the last point
        { false, 3, { 0, 255, 255, 255, 0 }, 15 }, // round cap of radius 1.5
        // Supersampled the pen is penWidth * 8 - 1 mask pixels wide, centred on mask row 68.
        { true, 1, { 0, 0, 223, 0, 0 }, 14 },
        { true, 3, { 0, 223, 255, 255, 0 }, 15 },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "aa " << k.aa << " pen " << k.pen);
        g_antiAliasing = k.aa;
        CPaintDib dib = Image(16, 16);
        dib.DrawPolyline(2, points, kWhite, k.pen, 0);
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(Alpha(dib, 7, 6 + row), k.rows[row]) << "row " << 6 + row;
        // Aliased with pen 1, columns 2..12 are inked; a pen of 3 adds round caps that reach
        // column 14.
        EXPECT_EQ(InkBox(dib).right, k.inkRight);
    }
}

TEST_F(PaintShapes, DrawLinePixels)
{
    struct Pixel
    {
        int x, y, alpha;
    };
    struct Case
    {
        POINT from, to;
        int width;
        bool aa;
        // The inked counts follow from the shapes. The width-3 horizontal line covers 6 columns by
        // 3 rows, 18 pixels. The steep line covers 11 rows, 3 pixels each when smoothed. The
        // width-2 line covers 11 columns, each with two full pixels and two smoothed ones beside
        // them, 44 pixels.
        int inked;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        // Along an axis nothing is smoothed, and the last point is drawn.
        { { 0, 1 }, { 5, 1 }, 1, true, 6, { { 0, 1, 255 }, { 5, 1, 255 }, { 6, 1, 0 }, { 0, 0, 0 } } },
        { { 0, 1 }, { 5, 1 }, 3, true, 18, { { 0, 0, 255 }, { 5, 2, 255 } } },
        { { 3, 3 }, { 3, 3 }, 1, true, 1, { { 3, 3, 255 } } },
        // A steep smoothed line starts with t = 90: full centre, 90 on both sides.
        { { 5, 0 }, { 7, 10 }, 1, true, 33, { { 5, 0, 255 }, { 4, 0, 90 }, { 6, 0, 90 }, { 7, 10, 255 } } },
        { { 5, 0 }, { 7, 10 }, 1, false, 11, { { 5, 0, 255 }, { 4, 0, 0 }, { 6, 0, 0 }, { 7, 10, 255 } } },
        // Width 2 or more keeps the whole span at full coverage and smooths only beside it.
        { { 2, 2 }, { 12, 5 }, 2, true, 44, { { 2, 2, 255 }, { 2, 3, 255 }, { 2, 1, 90 }, { 2, 4, 90 } } },
        { { 12, 5 }, { 2, 2 }, 1, false, 11, { { 12, 5, 255 }, { 2, 2, 255 } } },
        // Far-away endpoints: only the part across the image is walked.
        { { -2000000000, -2000000000 }, { 2000000000, 2000000000 }, 1, false, 16,
            { { 0, 0, 255 }, { 15, 15, 255 } } },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from.x << "," << k.from.y << " -> " << k.to.x << "," << k.to.y
                                        << " width " << k.width << " aa " << k.aa);
        g_antiAliasing = k.aa;
        CPaintDib dib = Image(16, 16);
        dib.DrawLine(k.from.x, k.from.y, k.to.x, k.to.y, kWhite, k.width);
        int inked = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                inked += Alpha(dib, x, y) != 0;
        EXPECT_EQ(inked, k.inked);
        for (const auto& p : k.pixels)
            EXPECT_EQ(Alpha(dib, p.x, p.y), p.alpha) << p.x << "," << p.y;
    }
}

TEST_F(PaintShapes, TransparentColourErasesThroughTheSameMask)
{
    CPaintDib dib = Image(16, 16);
    dib.Fill(0xFF336699);
    // The ellipse's colour has alpha 0. At full coverage the centre takes that alpha and keeps its
    // red, green and blue, while the corner outside the mask is untouched.
    dib.FillEllipse(4, 4, 11, 11, 0x00000000);
    EXPECT_EQ(dib.GetPixels()[7 * 16 + 7], 0x00336699u);
    EXPECT_EQ(dib.GetPixels()[0], 0xFF336699u);
}

LOGFONT TestFont(int height)
{
    // Only the height and face name are set on the font.
    LOGFONT f;
    f.lfHeight = height;
    f.SetFaceName("DejaVu Sans");
    return f;
}

TEST_F(PaintShapes, SupersampledTextTakesPositionsInMaskUnits)
{
    const LOGFONT font = TestFont(-14);
    CPaintDib plain = Image(64, 40);
    plain.DrawText(10, 5, "Hx", &font, kWhite);
    g_antiAliasing = true;
    CPaintDib smooth = Image(64, 40);
    // Supersampled text takes its position in mask units: at the level of 8 these tests use, 80
    // and 40 are image pixels 10 and 5. The ink must land within a pixel of the plain text's.
    smooth.DrawText(80, 40, "Hx", &font, kWhite);
    const RECT a = InkBox(plain), b = InkBox(smooth);
    EXPECT_GE(b.left, 10);
    EXPECT_GT(b.top, 5);
    EXPECT_NEAR(b.left, a.left, 1);
    EXPECT_NEAR(b.top, a.top, 1);
    EXPECT_NEAR(b.right, a.right, 1);
    EXPECT_NEAR(b.bottom, a.bottom, 1);

    // Right-and-bottom aligned at image pixel (60, 30).
    CPaintDib aligned = Image(64, 40);
    // 480 and 240 are image pixels 60 and 30 in mask units; the text's ink must end at or before
    // them and within a few pixels.
    aligned.DrawText(0xFFFFFF + 480, 240, "Hx", &font, kWhite);
    const RECT c = InkBox(aligned);
    EXPECT_LE(c.right, 60);
    EXPECT_GE(c.right, 58);
    EXPECT_LE(c.bottom, 30);
    EXPECT_GE(c.bottom, 30 - 5);
}

TEST_F(PaintShapes, DefaultFontHeightKeepsItsSizeWhenSupersampled)
{
    const LOGFONT font = TestFont(0);
    CPaintDib plain = Image(64, 40);
    plain.DrawText(2, 2, "H", &font, kWhite);
    g_antiAliasing = true;
    CPaintDib smooth = Image(64, 40);
    // 16,16 is image pixel (2,2). A height of 0 must give the same glyph size in both modes, not a
    // size shrunk by the mask scale.
    smooth.DrawText(16, 16, "H", &font, kWhite);
    const RECT a = InkBox(plain), b = InkBox(smooth);
    EXPECT_GT(a.bottom - a.top, 8);
    EXPECT_NEAR(b.bottom - b.top, a.bottom - a.top, 1);
}

} // namespace
