/*
 * Checks MaskRasterizer by drawing into a small canvas of 32-bit pixels and then testing which
 * pixels end up non-zero. Canvas owns a zero-filled, row-major vector and lends it out as a
 * MaskSurface whose stride equals its width. Each Raster call builds a new rasterizer that writes
 * one given value. Draw turns a BoxCase into the matching Ellipse, RoundRect or Rectangle call, so
 * the single kBoxes table drives the symmetry test and the rim test. Pen and polygon tests compare
 * the drawn pixels with listed pixels or with a distance-to-segment model of the path.
 */
#include "platform/MaskRasterizer.h"

#include <climits>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Default pixel value; most tests only tell zero from non-zero, so any non-zero value would serve.
constexpr uint32_t kOn = 0xFF;

struct Canvas
{
    // The pixel count is multiplied in size_t so that w * h cannot overflow int, and every pixel
    // starts at zero so Count starts at 0.
    Canvas(int w, int h)
        : width(w)
        , height(h)
        , pixels(size_t(w) * size_t(h), 0)
    {
    }
    // The stride passed is the width in pixels, which matches the y * width + x indexing in At.
    MaskSurface Surface() { return { pixels.data(), width, height, width }; }
    MaskRasterizer Raster(uint32_t value = kOn) { return MaskRasterizer(Surface(), value); }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Returns false for any point off the canvas, so the rim, mirror and neighbour checks can look
    // one step past an edge without bounds checks of their own.
    bool On(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && At(x, y) != 0; }
    int Count() const
    {
        int n = 0;
        for (uint32_t p : pixels)
            n += p != 0;
        return n;
    }
    // Gives the exclusive bounding box of all lit pixels, e.g. one lit pixel at (4,4) gives
    // {4,4,5,5}; with nothing lit it stays inverted at {width,height,-1,-1}, which no real box
    // equals.
    RECT InkBox() const
    {
        RECT box { width, height, -1, -1 };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (On(x, y))
                    box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                        std::max(box.bottom, y + 1) };
        return box;
    }

    int width, height;
    std::vector<uint32_t> pixels;
};

enum class Figure { Ellipse, RoundRect, Rectangle };

struct BoxCase
{
    Figure figure;
    RECT box;
    int cornerWidth = 0, cornerHeight = 0;
};

void Draw(Canvas& c, const BoxCase& k, bool filled, uint32_t value = kOn)
{
    auto r = c.Raster(value);
    const RECT& b = k.box;
    switch (k.figure) {
    case Figure::Ellipse:
        r.Ellipse(b.left, b.top, b.right, b.bottom, filled);
        break;
    case Figure::RoundRect:
        r.RoundRect(b.left, b.top, b.right, b.bottom, k.cornerWidth, k.cornerHeight, filled);
        break;
    case Figure::Rectangle:
        r.Rectangle(b.left, b.top, b.right, b.bottom, filled);
        break;
    }
}

// Besides ordinary boxes, this includes a 1x1 and a 3x1 ellipse, corners larger than the box
// (100,100), a zero corner width and a 1x1 rectangle, and every box stays inside the 40x40 canvas.
const BoxCase kBoxes[] = {
    { Figure::Ellipse, { 2, 3, 12, 9 } },
    { Figure::Ellipse, { 4, 4, 5, 5 } },
    { Figure::Ellipse, { 1, 2, 4, 3 } },
    { Figure::Ellipse, { 3, 1, 30, 27 } },
    { Figure::Ellipse, { 2, 2, 21, 36 } },
    { Figure::RoundRect, { 2, 3, 30, 20 }, 8, 6 },
    { Figure::RoundRect, { 1, 1, 9, 33 }, 100, 100 },
    { Figure::RoundRect, { 5, 5, 25, 15 }, 0, 4 },
    { Figure::Rectangle, { 0, 0, 7, 5 } },
    { Figure::Rectangle, { 6, 2, 7, 3 } },
};

TEST(MaskRasterizer, ClosedFiguresFillTheirBoxSymmetrically)
{
    // Each box is drawn both filled and as an outline, each time on a fresh canvas.
    for (bool filled : { true, false }) {
        for (const auto& k : kBoxes) {
            SCOPED_TRACE(testing::Message()
                << "figure " << int(k.figure) << " box " << k.box.left << "," << k.box.top << ","
                << k.box.right << "," << k.box.bottom << " filled " << filled);
            Canvas c(40, 40);
            Draw(c, k, filled);
            // The right and bottom edges of the box are outside the figure, and every side is touched.
            EXPECT_EQ(c.InkBox(), k.box);
            for (int y = k.box.top; y < k.box.bottom; ++y)
                for (int x = k.box.left; x < k.box.right; ++x) {
                    // Mirrors x across the box's vertical centre line, e.g. box 2..12 maps x=2 to
                    // 2+12-1-2 = 11, the last column inside.
                    const int mx = k.box.left + k.box.right - 1 - x;
                    const int my = k.box.top + k.box.bottom - 1 - y;
                    ASSERT_EQ(c.On(x, y), c.On(mx, y)) << x << "," << y;
                    ASSERT_EQ(c.On(x, y), c.On(x, my)) << x << "," << y;
                }
        }
    }
}

// The outline is the rim of the filled figure: inside it, one pixel thick, and closed, so
// the inside cannot be reached from outside without crossing it.
TEST(MaskRasterizer, OutlinesAreTheClosedRimOfTheFilledFigure)
{
    // The flood fill below starts at (0,39), which lies outside every box in kBoxes, so anything
    // it reaches is outside the figure.
    for (const auto& k : kBoxes) {
        SCOPED_TRACE(
            testing::Message() << "figure " << int(k.figure) << " box " << k.box.left << "," << k.box.top);
        Canvas filled(40, 40), outline(40, 40);
        Draw(filled, k, true);
        Draw(outline, k, false);
        std::vector<bool> outside(filled.pixels.size(), false);
        std::deque<POINT> queue { { 0, 39 } };
        // Row-major index of the seed (0,39) on the 40-wide canvas.
        outside[39 * 40] = true;
        while (!queue.empty()) {
            const POINT p = queue.front();
            queue.pop_front();
            for (POINT d : { POINT { 1, 0 }, POINT { -1, 0 }, POINT { 0, 1 }, POINT { 0, -1 } }) {
                const int x = p.x + d.x, y = p.y + d.y;
                // The fill spreads through 4-neighbours only and stops at outline pixels, so a
                // one-pixel gap in the outline would let it leak inside.
                if (x < 0 || y < 0 || x >= 40 || y >= 40 || outside[size_t(y * 40 + x)] || outline.On(x, y))
                    continue;
                outside[size_t(y * 40 + x)] = true;
                queue.push_back({ x, y });
            }
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                if (outline.On(x, y)) {
                    ASSERT_TRUE(filled.On(x, y)) << x << "," << y;
                    // A rim pixel has at least one 4-neighbour outside the filled figure; because
                    // On returns false off the canvas, pixels on the canvas edge count as rim.
                    const bool rim = !filled.On(x - 1, y) || !filled.On(x + 1, y) || !filled.On(x, y - 1)
                        || !filled.On(x, y + 1);
                    ASSERT_TRUE(rim) << x << "," << y;
                } else if (filled.On(x, y)) {
                    // A filled pixel that is not on the outline must be sealed off from the seed.
                    ASSERT_FALSE(outside[size_t(y * 40 + x)]) << "inside reached at " << x << "," << y;
                }
            }
    }
}

TEST(MaskRasterizer, SmallFiguresPixelExact)
{
    struct Case
    {
        BoxCase figure;
        bool filled;
        std::vector<const char*> rows;
    };
    // A 1x1 filled ellipse lights only its own pixel, and the second column of "#." checks that
    // nothing spills to the right.
    const Case cases[] = {
        { { Figure::Rectangle, { 1, 1, 4, 3 } }, true, { ".....", ".###.", ".###.", "....." } },
        { { Figure::Rectangle, { 0, 0, 5, 4 } }, false, { "#####", "#...#", "#...#", "#####" } },
        { { Figure::Ellipse, { 0, 0, 1, 1 } }, true, { "#." } },
        { { Figure::Ellipse, { 0, 0, 7, 7 } }, true,
            { "..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.." } },
        { { Figure::Ellipse, { 0, 0, 7, 7 } }, false,
            { "..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.." } },
        { { Figure::RoundRect, { 0, 0, 8, 5 }, 4, 4 }, true,
            { ".######.", "########", "########", "########", ".######." } },
    };
    for (const auto& k : cases) {
        // The canvas takes its size from the picture, so every expected pixel, the dots included,
        // is compared.
        Canvas c(int(std::string(k.rows[0]).size()), int(k.rows.size()));
        Draw(c, k.figure, k.filled);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(c.On(x, y), k.rows[size_t(y)][x] == '#') << "row " << y << " col " << x;
    }
}

TEST(MaskRasterizer, EmptyOrReversedBoxesDrawNothingAndDrawingIsClipped)
{
    Canvas c(10, 10);
    auto r = c.Raster();
    // Boxes with zero width, zero height or reversed corners must leave the canvas untouched.
    r.Ellipse(5, 5, 5, 9, true);
    r.Ellipse(6, 6, 3, 3, true);
    r.Rectangle(2, 8, 8, 2, true);
    r.RoundRect(4, 4, 4, 4, 2, 2, false);
    EXPECT_EQ(c.Count(), 0);
    // A box far larger than the canvas is clipped to it and fills all 10x10 = 100 pixels.
    r.Ellipse(-20, -20, 30, 30, true);
    EXPECT_EQ(c.Count(), 100);

    // A box over the whole range of int is measured without overflow.
    Canvas whole(10, 10);
    // The box spans about 2^32 units, more than an int can hold, so its size has to be measured in
    // a wider type.
    whole.Raster().Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX, true);
    EXPECT_EQ(whole.Count(), 100);
    Canvas outline(10, 10);
    // On a box this large the outline passes far outside the canvas, so it must light nothing; the
    // RoundRect call also passes the most negative corner sizes.
    outline.Raster().Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX, false);
    outline.Raster().RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MIN, false);
    EXPECT_EQ(outline.Count(), 0);
}

TEST(MaskRasterizer, WritesTheValueWithoutBlending)
{
    Canvas c(8, 8);
    c.Raster(0x80).Rectangle(0, 0, 8, 8, true);
    // Writing 0 clears the pixels under the ellipse, which shows the value is stored, not mixed
    // with what was there.
    c.Raster(0).Ellipse(2, 2, 6, 6, true);
    EXPECT_EQ(c.At(0, 0), 0x80u);
    EXPECT_EQ(c.At(3, 3), 0u);
}

// Collects lit pixels row by row, the same order the expected lists are sorted into below.
std::vector<std::pair<int, int>> Pixels(const Canvas& c)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.On(x, y))
                out.emplace_back(x, y);
    return out;
}

// With a width-1 pen each segment leaves out its last point, and the next segment's first point
// supplies each join. So a zero-length segment or a lone point draws nothing.
TEST(MaskRasterizer, CosmeticPolylineLeavesOutEachLastPixel)
{
    struct Case
    {
        std::vector<POINT> points;
        std::vector<std::pair<int, int>> pixels; // row-major order
    };
    const Case cases[] = {
        { { { 0, 0 }, { 5, 0 }, { 5, 3 } },
            { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 }, { 5, 1 }, { 5, 2 } } },
        { { { 0, 0 }, { 3, 3 } }, { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
        { { { 3, 3 }, { 0, 0 } }, { { 3, 3 }, { 2, 2 }, { 1, 1 } } }, { { { 1, 1 }, { 1, 1 } }, {} },
        { { { 2, 2 } }, {} },
        { { { 0, 0 }, { 4, 2 } }, { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 } } }, // a tie steps the minor axis
    };
    for (const auto& k : cases) {
        Canvas c(8, 8);
        c.Raster().Polyline(k.points, 1);
        auto expected = k.pixels;
        // Sorts by (y, x) so the expected list matches the row-major order of Pixels.
        std::sort(expected.begin(), expected.end(),
            [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
        EXPECT_EQ(Pixels(c), expected);
    }
}

// Projects the point onto the segment and clamps the parameter to [0,1], so beyond either end the
// distance is to the nearer endpoint. A zero-length segment keeps t at 0 and measures to a.
double DistanceToSegment(double x, double y, POINT a, POINT b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// A wide pen covers exactly the pixel centres within half its width of the path: round
// caps and joins, no miters.
TEST(MaskRasterizer, WidePenCoversThePixelsNearThePath)
{
    struct Case
    {
        std::vector<POINT> points;
        int width;
        bool closed;
    };
    const Case cases[] = {
        { { { 5, 20 }, { 30, 20 } }, 5, false },
        { { { 5, 5 }, { 30, 12 }, { 8, 34 } }, 7, false },
        { { { 20, 20 }, { 20, 20 } }, 9, false },
        { { { 4, 30 }, { 20, 6 }, { 36, 30 } }, 4, false },
        { { { 8, 8 }, { 32, 10 }, { 20, 32 } }, 6, true },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "width " << k.width << " first point " << k.points[0].x);
        Canvas c(40, 40);
        if (k.closed)
            c.Raster().Polygon(k.points, k.width);
        else
            c.Raster().Polyline(k.points, k.width);
        const double radius = k.width / 2.0;
        // A closed path adds the segment from the last point back to the first, which the modulo
        // below picks up.
        const size_t segments = k.closed ? k.points.size() : k.points.size() - 1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                double d = HUGE_VAL;
                for (size_t i = 0; i < segments; ++i)
                    d = std::min(
                        d, DistanceToSegment(x, y, k.points[i], k.points[(i + 1) % k.points.size()]));
                // Points within 1e-6 of the pen's edge are left unchecked. For a closed polygon
                // the inside is filled, so only the must-be-lit side is tested.
                if (d < radius - 1e-6) {
                    ASSERT_TRUE(c.On(x, y)) << x << "," << y;
                } else if (!k.closed && d > radius + 1e-6) {
                    ASSERT_FALSE(c.On(x, y)) << x << "," << y;
                }
            }
    }
}

TEST(MaskRasterizer, EvenWidthPenTakesTheTopAndLeftHalfPixel)
{
    Canvas c(30, 20);
    // Width 4 over y=10 gives radius 2, so rows 9..11 lie strictly inside and the tie between rows
    // 8 and 12 goes to row 8. Columns likewise run 3..21, giving {3,8,22,12}.
    c.Raster().Polyline(std::vector<POINT> { { 5, 10 }, { 20, 10 } }, 4);
    EXPECT_EQ(c.InkBox(), (RECT { 3, 8, 22, 12 }));
    Canvas odd(30, 20);
    // Width 5 has radius 2.5 with no ties, so rows 8..12 and columns 3..22 are lit symmetrically.
    odd.Raster().Polyline(std::vector<POINT> { { 5, 10 }, { 20, 10 } }, 5);
    EXPECT_EQ(odd.InkBox(), (RECT { 3, 8, 23, 13 }));
}

TEST(MaskRasterizer, PolygonFillsAlternateAndIncludesItsOutline)
{
    Canvas square(8, 8);
    square.Raster().Polygon(std::vector<POINT> { { 1, 1 }, { 5, 1 }, { 5, 5 }, { 1, 5 } }, 1);
    // The polygon's outline is drawn too, so corners 1..5 light 5x5 = 25 pixels, including the
    // right and bottom edges that Rectangle leaves out.
    EXPECT_EQ(square.InkBox(), (RECT { 1, 1, 6, 6 }));
    EXPECT_EQ(square.Count(), 25);

    // A five-pointed star drawn as one crossing path: the alternate rule leaves its
    // middle pentagon empty while the points are filled.
    std::vector<POINT> star;
    for (int i = 0; i < 5; ++i) {
        // Each step turns 4π/5, so the five vertices are joined as a crossing star. Starting at
        // -π/2 puts the first vertex straight above the centre, at (50,5).
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back({ int(std::lround(50 + 45 * std::cos(a))), int(std::lround(50 + 45 * std::sin(a))) });
    }
    Canvas c(100, 100);
    c.Raster().Polygon(star, 1);
    EXPECT_FALSE(c.On(50, 50));
    EXPECT_TRUE(c.On(50, 15)); // inside the top point
    EXPECT_TRUE(c.On(star[0].x, star[0].y));
}

TEST(MaskRasterizer, PolygonIsItsFillAndItsOutline)
{
    Canvas c(12, 12);
    // Fill and outline together light exactly the pixels with x + y <= 10, the long edge included.
    c.Raster().Polygon(std::vector<POINT> { { 0, 0 }, { 10, 0 }, { 0, 10 } }, 1);
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(c.On(x, y), x + y <= 10) << x << "," << y;
}

TEST(MaskRasterizer, FarAwayEndpointsAreClippedNotWalked)
{
    Canvas c(16, 16);
    // Endpoints a billion pixels away must be clipped, not stepped through. The two lines light 16
    // + 16 pixels, sharing (3,5), for a count of 31.
    c.Raster().Polyline(std::vector<POINT> { { -1000000000, 5 }, { 1000000000, 5 } }, 1);
    c.Raster().Polyline(std::vector<POINT> { { 3, -1000000000 }, { 3, 1000000000 } }, 1);
    EXPECT_EQ(c.Count(), 31);
    EXPECT_TRUE(c.On(0, 5) && c.On(15, 5) && c.On(3, 0) && c.On(3, 15));
}

} // namespace
