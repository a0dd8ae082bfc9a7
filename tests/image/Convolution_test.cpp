/*
 * Tests CPaintDib's filters (blur, general convolution, box blur and shape burst) on small images
 * whose results can be worked out by hand. Most cases start from a transparent image with one
 * opaque pixel in the middle, so the alpha that spreads from it shows the kernel's weights
 * directly. At reads one pixel through the stride, and Pixels copies the whole image for before
 * and after comparisons.
 */
#include "image/PaintDib.h"
#include "image/PaintOptions.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

uint32_t At(const CDib& dib, int x, int y)
{
    // The stride counts pixels, since GetPixels gives 32-bit words.
    return dib.GetPixels()[y * dib.GetStride() + x];
}

std::vector<uint32_t> Pixels(const CDib& dib)
{
    // Reads width x height words in one run, which relies on rows being packed with no gap between
    // them.
    return { dib.GetPixels(), dib.GetPixels() + dib.GetWidth() * dib.GetHeight() };
}

// A transparent side x side image with one pixel at (side / 2, side / 2), which is (5, 5) for side
// 11.
CPaintDib SinglePixel(int side, uint32_t color)
{
    CPaintDib dib;
    EXPECT_TRUE(dib.Create(side, side, false));
    dib.SetPixel(side / 2, side / 2, color);
    return dib;
}

TEST(Convolution, BlurOfASinglePixel)
{
    struct Case
    {
        int strength;
        int dx, dy;
        uint32_t expected;
    };
    // dx and dy are offsets from the centre (5, 5); at strength 255 nothing reaches 3 pixels out.
    const Case cases[] = {
        { 0, 0, 0, 0xFF336699 }, // strength 0 changes nothing
        { 0, 1, 0, 0 },
        // 255 * 25 / 325 and 255 * 20 / 325, rounded; colours average over visible pixels only.
        { 255, 0, 0, 0x14336699 },
        { 255, 1, 0, 0x10336699 },
        { 255, 1, 1, 0x0C336699 },
        { 255, 2, 2, 0x04336699 },
        { 255, 3, 0, 0 },
    };
    for (const auto& k : cases) {
        CPaintDib dib = SinglePixel(11, 0xFF336699);
        dib.Blur(k.strength, false);
        EXPECT_EQ(At(dib, 5 + k.dx, 5 + k.dy), k.expected)
            << "strength " << k.strength << " offset " << k.dx << "," << k.dy;
    }
    CPaintDib kept = SinglePixel(11, 0xFF336699);
    // With the flag set every pixel keeps its own alpha and only colour spreads.
    kept.Blur(255, true);
    EXPECT_EQ(At(kept, 5, 5), 0xFF336699u);
    EXPECT_EQ(At(kept, 6, 5), 0x00336699u); // a transparent pixel keeps alpha 0 and takes the colour bytes
}

TEST(Convolution, ZeroSumKernelCentresOnGrey)
{
    // The weights sum to zero, so a flat area gives 0 before the offset to grey.
    const double edge[9] = { -1, -1, -1, -1, 8, -1, -1, -1, -1 };
    CPaintDib dib;
    ASSERT_TRUE(dib.Create(6, 6, false));
    // The whole image has one colour, so every interior pixel sees nine equal neighbours and comes
    // out at 0x7F in each channel, with alpha 0xC8 kept.
    dib.Fill(0xC8405060);
    dib.Convolve(edge, 3, 255, true);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if (x > 0 && y > 0 && x < 5 && y < 5) {
                EXPECT_EQ(At(dib, x, y), 0xC87F7F7Fu) << x << "," << y;
            }
    // At the edge the missing neighbours leave the centre weight uncancelled.
    EXPECT_NE(At(dib, 0, 0) & 0xFFFFFF, 0x7F7F7Fu);
}

TEST(Convolution, RectangleInAnyCornerOrderAndWithinTheClipRectangle)
{
    // Fills a grey square from 3 to 8 inclusive in a 12x12 image, sets the clip, blurs the given
    // rectangle and returns every pixel.
    auto blurred = [](int left, int top, int right, int bottom, RECT clip) {
        CPaintDib dib;
        EXPECT_TRUE(dib.Create(12, 12, false));
        dib.FillRectSolid(3, 3, 8, 8, 0xFF808080);
        dib.m_clipRect = clip;
        dib.BlurRect(left, top, right, bottom, 255, false);
        return Pixels(dib);
    };
    const RECT all { 0, 0, 12, 12 };
    const auto forward = blurred(2, 2, 9, 6, all);
    // Corners given in any order name the same rectangle, so these calls must change exactly the
    // same pixels.
    EXPECT_EQ(blurred(9, 6, 2, 2, all), forward);
    EXPECT_EQ(blurred(9, 2, 2, 6, all), forward);
    CPaintDib original;
    ASSERT_TRUE(original.Create(12, 12, false));
    original.FillRectSolid(3, 3, 8, 8, 0xFF808080);
    int changed = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // The rectangle is inclusive: columns 2 to 9, rows 2 to 6.
            const bool inside = x >= 2 && x <= 9 && y >= 2 && y <= 6;
            const bool differs = forward[size_t(y * 12 + x)] != At(original, x, y);
            EXPECT_TRUE(inside || !differs) << x << "," << y;
            changed += differs;
        }
    // More than ten changed pixels show the blur really happened.
    EXPECT_GT(changed, 10);
    // The clip rectangle limits the rectangle.
    const auto clipped = blurred(0, 0, 11, 11, { 0, 0, 5, 12 });
    for (int y = 0; y < 12; ++y)
        for (int x = 5; x < 12; ++x)
            EXPECT_EQ(clipped[size_t(y * 12 + x)], At(original, x, y)) << x << "," << y;
}

TEST(Convolution, EvenKernelsChangeNothing)
{
    // A 2x2 kernel has no centre pixel.
    const double kernel[4] = { 1, 1, 1, 1 };
    CPaintDib dib = SinglePixel(6, 0xFF102030);
    const auto before = Pixels(dib);
    dib.Convolve(kernel, 2, 255, false);
    EXPECT_EQ(Pixels(dib), before);
}

TEST(Convolution, BoxBlurSpreadsOverTheWindow)
{
    CPaintDib dib = SinglePixel(9, 0xFF336699);
    const auto before = Pixels(dib);
    // A window of one pixel leaves everything as it was.
    dib.BoxBlur(1, 255, false);
    EXPECT_EQ(Pixels(dib), before);
    // A window of 3 reaches one pixel each way, first along the rows, then down the columns.
    dib.BoxBlur(3, 255, false);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool window = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
            // 255 / 3 after the row pass, / 3 again after the column pass.
            EXPECT_EQ(At(dib, x, y), window ? 0x1C336699u : 0u) << x << "," << y;
        }

    // A window wider than the image takes in the whole row, then the whole column:
    // 255 / 9 = 28 after the row pass, 28 / 9 = 3 after the column pass.
    for (int size : { 19, INT_MAX }) {
        // Both 19 and INT_MAX must give the same average over the whole image.
        CPaintDib wide = SinglePixel(9, 0xFF336699);
        wide.BoxBlur(size, 255, false);
        EXPECT_EQ(Pixels(wide), std::vector<uint32_t>(81, 0x03336699u)) << size;
    }
}

TEST(Convolution, ShapeBurstStampsDistanceFromTheEdge)
{
    g_fillPattern.Destroy();
    CPaintDib dib;
    ASSERT_TRUE(dib.Create(15, 15, false));
    // An 11x11 opaque square from 2 to 12 inclusive, centred on (7, 7).
    dib.FillRectSolid(2, 2, 12, 12, 0xFF0000FF);
    dib.ShapeBurst();
    // The stamp is read from the alpha byte.
    auto stamp = [&](int x, int y) { return int(At(dib, x, y) >> 24); };
    EXPECT_EQ(stamp(0, 0), 0);
    EXPECT_EQ(stamp(1, 7), 0);
    EXPECT_GT(stamp(2, 7), 0);
    // Along row 7 the stamp never falls between the edge and the centre.
    for (int x = 2; x < 7; ++x)
        EXPECT_LE(stamp(x, 7), stamp(x + 1, 7)) << x;
    EXPECT_LT(stamp(2, 7), stamp(4, 7));
    EXPECT_LT(stamp(4, 7), stamp(7, 7));
    // The square is symmetric, so the top edge and both side edges get the same stamp.
    EXPECT_EQ(stamp(7, 2), stamp(2, 7));
    EXPECT_EQ(stamp(12, 7), stamp(2, 7));
}

} // namespace
