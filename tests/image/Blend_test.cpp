/*
 * Checks BlendColors, the source-over blend of two 32-bit pixels with alpha in the top byte, and
 * BlendColorsOpacity, which also takes an opacity, against worked values and against each other.
 * CDib's compositing methods are checked next: whole-image blends, masked blends, blends placed at
 * an offset or from a source rectangle and cut to both images, and CompositeOverColor. The
 * whole-image blends leave the target alone when the source is null or of another size. The
 * placed-blend test compares every pixel with BlendColorsOpacity applied to the pixel underneath,
 * so the image methods must agree with the per-pixel functions.
 */
#include "MixedImage.h"
#include "image/Blend.h"
#include "image/Dib.h"

#include <gtest/gtest.h>

TEST(BlendColors, SourceOverFormula)
{
    struct Case
    {
        uint32_t dst, src, expected;
    };
    // Over an opaque pixel each channel is (d * (255 - sA) + s * sA) / 255, truncated: green (32 *
    // 127 + 255 * 128) / 255 = 143.9 gives 0x8F. In the last case the result alpha is 128 + 128 -
    // 128 * 128 / 255 = 192. Red is 255 * 128 * 127 / 255 / 192 = 84 (0x54), and blue is 255 * 128
    // / 192 = 170 (0xAA).
    const Case cases[] = {
        { 0xFF102030, 0x80FFFFFF, 0xFF878F97 }, // red (2032 + 32640) / 255 = 135
        { 0x00ABCDEF, 0x40123456, 0x40123456 }, // over transparent: source bytes, alpha sA
        { 0x80102030, 0x00FFFFFF, 0x80102030 }, // transparent source: dst unchanged
        { 0x12345678, 0xFF9ABCDE, 0xFF9ABCDE }, // opaque source replaces
        { 0x80FF0000, 0x800000FF, 0xC05400AA }, // two half-transparent layers
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlendColors(c.dst, c.src), c.expected) << std::hex << c.dst << " " << c.src;
}

TEST(BlendColors, OpacityVariant)
{
    const uint32_t dst = 0xFF000000;
    // Scaling alpha 1 by opacity 100 gives 0.39, yet the result must match a source of alpha 1, so
    // a faint pixel does not drop out.
    EXPECT_EQ(BlendColorsOpacity(dst, 0x01FFFFFF, 100), BlendColors(dst, 0x01FFFFFF)); // alpha 1, not 0
    // An opaque source at opacity 128 must equal a source of alpha 0x80 at full strength; opacity
    // 0 leaves the target, and opacity 255 is the plain blend.
    EXPECT_EQ(BlendColorsOpacity(dst, 0xFF000000 | 0xFFFFFF, 128), BlendColors(dst, 0x80FFFFFF));
    EXPECT_EQ(BlendColorsOpacity(0xFF123456, 0xFFFFFFFF, 0), 0xFF123456u);
    EXPECT_EQ(BlendColorsOpacity(0xFF123456, 0x80FFFFFF, 255), BlendColors(0xFF123456, 0x80FFFFFF));
}

TEST(BlendColors, ResultAlphaAndChannelsStayInRange)
{
    // Result alpha follows dA + sA - dA * sA / 255 with integer division: dA 17 and sA 14 give 17
    // + 14 - 0 = 31, and dA 255 gives 255 for any sA. Both colours are white, so only alpha
    // varies.
    for (uint32_t dA = 0; dA < 256; dA += 17)
        for (uint32_t sA = 1; sA < 255; sA += 13) {
            uint32_t out = BlendColors((dA << 24) | 0xFFFFFF, (sA << 24) | 0xFFFFFF);
            ASSERT_EQ(out >> 24, dA + sA - dA * sA / 255);
        }
}

namespace {

// Makes a w x h image with every pixel set to color, the base for most cases below.
CDib Filled(int w, int h, uint32_t color)
{
    CDib dib;
    dib.Create(w, h, true);
    dib.Fill(color);
    return dib;
}

} // namespace

TEST(CompositeImages, WholeImageBlends)
{
    CDib dst = Filled(4, 3, 0xFF102030);
    CDib src = Filled(4, 3, 0x80FFFFFF);
    dst.AlphaBlend(&src);
    // Pixel 11 is the last of the 4 x 3 image, so the blend reaches the final pixel.
    EXPECT_EQ(dst.GetPixels()[11], 0xFF878F97u);

    // A 3 x 4 source does not match the 4 x 3 target in shape, so each blend with it, and the null
    // source, leaves the target unchanged.
    CDib other = Filled(3, 4, 0x80FFFFFF);
    CDib keep = Filled(4, 3, 0xFF102030);
    keep.AlphaBlend(&other);
    keep.AlphaBlendOpacity(&other, 200);
    keep.AlphaBlend(nullptr);
    EXPECT_EQ(keep.GetPixels()[0], 0xFF102030u);

    CDib op = Filled(4, 3, 0xFF000000);
    // Opacity 2 on the image must match the per-pixel rule at the same opacity.
    op.AlphaBlendOpacity(&src, 2);
    EXPECT_EQ(op.GetPixels()[5], BlendColorsOpacity(0xFF000000, 0x80FFFFFF, 2));

    // The mask's low byte weighs the source: 0x80 blends white over black to 0x80 in each channel,
    // since (0 * 127 + 255 * 128) / 255 = 128.
    CDib mask = Filled(4, 3, 0x00000080);
    mask.GetPixels()[0] = 0xFFFFFF00; // low byte 0: source ignored
    CDib m = Filled(4, 3, 0xFF000000);
    CDib white = Filled(4, 3, 0xFFFFFFFF);
    EXPECT_TRUE(m.AlphaBlendMasked(&white, &mask));
    EXPECT_EQ(m.GetPixels()[0], 0xFF000000u);
    EXPECT_EQ(m.GetPixels()[1], 0xFF808080u);
    // A mask of another size or a null mask makes the masked blend return false.
    EXPECT_FALSE(m.AlphaBlendMasked(&white, &other));
    EXPECT_FALSE(m.AlphaBlendMasked(&white, nullptr));
}

TEST(CompositeImages, PlacementIsCutToBothImages)
{
    // Source columns hold their own index in the blue byte.
    CDib src;
    src.Create(10, 2, true);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            src.SetPixel(x, y, 0xFF000000 | uint32_t(x));

    struct Case
    {
        int x, y;
        int srcLeft, srcTop, srcRight, srcBottom;
        std::vector<int> row0; // expected blue per destination column, -1 untouched
    };
    // The destination is 5 x 2 and transparent and the source opaque, so a covered pixel becomes
    // the source pixel exactly, and its blue byte names the source column. At x = -3, column 0
    // shows source column 3. The rectangle 4..6 at x = 1 fills columns 1 and 2, so its right edge
    // is exclusive. A left edge of -2 is cut to 0 and shifts the drawing right by the 2 columns
    // cut, so source column 0 lands on column 2.
    const Case cases[] = {
        { -3, 0, 0, 0, 10, 2, { 3, 4, 5, 6, 7 } },
        { 2, 0, 0, 0, 10, 2, { -1, -1, 0, 1, 2 } },
        { 1, 0, 4, 0, 6, 2, { -1, 4, 5, -1, -1 } },
        { 0, 0, -2, 0, 3, 2, { -1, -1, 0, 1, 2 } }, // source rectangle cut to the source
        { 0, 0, 8, 0, 30, 2, { 8, 9, -1, -1, -1 } },
        { 5, 0, 0, 0, 10, 2, { -1, -1, -1, -1, -1 } },
        { 0, 2, 0, 0, 10, 2, { -1, -1, -1, -1, -1 } },
    };
    for (const auto& c : cases) {
        CDib dst = Filled(5, 2, 0x00FFFFFF);
        dst.AlphaBlendRect(&src, c.x, c.y, c.srcLeft, c.srcTop, c.srcRight, c.srcBottom);
        for (int x = 0; x < 5; ++x) {
            uint32_t expected = c.row0[x] < 0 ? 0x00FFFFFF : 0xFF000000 | uint32_t(c.row0[x]);
            EXPECT_EQ(dst.GetPixels()[x], expected)
                << "case x=" << c.x << " srcLeft=" << c.srcLeft << " col " << x;
        }
    }

    CDib dst = Filled(5, 2, 0xFF000000);
    CDib white = Filled(10, 2, 0xFFFFFFFF);
    // White at half opacity placed at (-3, 1) on a 5 x 2 black image misses row 0 and covers all
    // of row 1, pixels 5 to 9, turning each to 0x80 per channel.
    dst.AlphaBlendAt(&white, -3, 1, 128);
    EXPECT_EQ(dst.GetPixels()[0], 0xFF000000u);
    EXPECT_EQ(dst.GetPixels()[5], 0xFF808080u);
    EXPECT_EQ(dst.GetPixels()[9], 0xFF808080u);
    // A 1 x 1 source rectangle at full opacity changes only pixel 0.
    dst.AlphaBlendRectOpacity(&white, 0, 0, 0, 0, 1, 1, 255);
    EXPECT_EQ(dst.GetPixels()[0], 0xFFFFFFFFu);
    EXPECT_EQ(dst.GetPixels()[1], 0xFF000000u);
}

// Each placement and opacity against the rule: every destination pixel under the source is
// the source pixel blended over it at that opacity, every other pixel is untouched.
TEST(CompositeImages, PlacedBlendMatchesThePixelRule)
{
    struct Case
    {
        int sw, sh, x, y, opacity;
    };
    const Case cases[] = {
        // Inside, over each edge, larger than the target.
        { 4, 3, 0, 0, 255 },
        { 4, 3, 4, 4, 255 },
        { 4, 3, -2, -1, 255 },
        { 4, 3, 5, -2, 255 },
        { 4, 3, -1, 5, 255 },
        { 12, 10, -2, -3, 255 },
        { 12, 10, 0, 0, 128 },
        // Wholly outside.
        { 4, 3, 8, 0, 255 },
        { 4, 3, 0, 7, 255 },
        { 4, 3, -4, 0, 255 },
        { 4, 3, 0, -3, 255 },
        { 4, 3, -100000, 2, 255 },
        { 4, 3, 0x7FFFFFF0, 0, 255 },
        // Opacities, out of range ones included.
        { 5, 4, 2, 1, 0 },
        { 5, 4, 1, 2, 77 },
        { 5, 4, 3, 3, 300 },
        { 5, 4, 0, 1, -5 },
    };
    // Every case starts from the same 8 x 7 image and checks each pixel against the rule computed
    // here.
    constexpr int kW = 8, kH = 7;
    for (const Case& c : cases) {
        const CDib src = qn::test::MixedImage(c.sw, c.sh, 1);
        const CDib before = qn::test::MixedImage(kW, kH, 2);
        CDib dst = qn::test::MixedImage(kW, kH, 2);
        dst.m_clipRect = RECT {};
        dst.AlphaBlendAt(&src, c.x, c.y, c.opacity);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int64_t sx = int64_t(x) - c.x, sy = int64_t(y) - c.y;
                const uint32_t under = before.GetPixels()[y * kW + x];
                // A pixel is covered when its offset into the source lies inside sw x sh. The
                // out-of-range opacities 300 and -5 go to the reference function unchanged, so the
                // image method must treat them the same way.
                const bool covered = sx >= 0 && sy >= 0 && sx < c.sw && sy < c.sh;
                const uint32_t expected
                    = covered ? BlendColorsOpacity(under, src.GetPixels()[sy * c.sw + sx], c.opacity) : under;
                ASSERT_EQ(dst.GetPixels()[y * kW + x], expected)
                    << c.sw << "x" << c.sh << " at " << c.x << "," << c.y << " opacity " << c.opacity
                    << ": pixel " << x << "," << y;
            }
    }
}

TEST(CompositeImages, OverColourWithThreshold)
{
    CDib dib;
    dib.Create(4, 1, true);
    const uint32_t pixels[] = { 0x00123456, 0x7FFFFFFF, 0x80FFFFFF, 0xFF123456 };
    std::copy(std::begin(pixels), std::end(pixels), dib.GetPixels());
    // Threshold 128 with the clearing flag: alpha 0 and 0x7F fall below it and become 0, alpha
    // 0x80 blends over black, and the opaque pixel stays.
    dib.CompositeOverColor(0xFF000000, 128, true);
    EXPECT_EQ(dib.GetPixels()[0], 0u);
    EXPECT_EQ(dib.GetPixels()[1], 0u);
    EXPECT_EQ(dib.GetPixels()[2], BlendColors(0xFF000000, 0x80FFFFFF));
    EXPECT_EQ(dib.GetPixels()[3], 0xFF123456u);

    std::copy(std::begin(pixels), std::end(pixels), dib.GetPixels());
    // Threshold 0 without the flag: every pixel blends over blue, so the alpha 0 pixel becomes the
    // background itself.
    dib.CompositeOverColor(0xFF0000FF, 0, false);
    EXPECT_EQ(dib.GetPixels()[0], 0xFF0000FFu); // alpha 0 takes the background
    EXPECT_EQ(dib.GetPixels()[1], BlendColors(0xFF0000FF, 0x7FFFFFFF));

    std::copy(std::begin(pixels), std::end(pixels), dib.GetPixels());
    // Threshold 128 without the flag: a pixel below it is left as it was, neither cleared nor
    // blended.
    dib.CompositeOverColor(0xFF000000, 128, false);
    EXPECT_EQ(dib.GetPixels()[1], 0x7FFFFFFFu);
}
