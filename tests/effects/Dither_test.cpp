/*
 * Checks the reduction of an image to the fixed 16-colour palette, with and without dithering.
 * Every resulting colour must be a palette entry while each pixel keeps its alpha. Dithering must
 * change the result, writing into a second image must match converting in place, and an empty
 * source must fail.
 */
#include "FakeEffectTarget.h"
#include "effects/Dither.h"
#include "image/Quantizer.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

bool InFixedPalette(uint32_t pixel)
{
    // Compares only the colour bits, since palette entries carry no alpha.
    return std::any_of(std::begin(kFixedPalette16), std::end(kFixedPalette16), [pixel](const RGBQUAD& c) {
        return (pixel & 0xFFFFFF) == (uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue);
    });
}

// A grey ramp across, alpha falling down the rows.
CPaintDib Ramp()
{
    CPaintDib image;
    image.Create(16, 4, true);
    PaintWith(
        image, [](int x, int y) { return uint32_t(255 - y * 60) << 24 | uint32_t(x * 17) * 0x010101u; });
    return image;
}

TEST(Dither, ReducesToTheSixteenColoursKeepingAlpha)
{
    for (bool dither : { false, true }) {
        CPaintDib image = Ramp();
        ASSERT_TRUE(ReduceTo16Colors(image, image, dither));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                EXPECT_TRUE(InFixedPalette(PixelAt(image, x, y))) << x << ", " << y;
                EXPECT_EQ(PixelAt(image, x, y) >> 24, PixelAt(Ramp(), x, y) >> 24);
            }
    }
    CPaintDib plain = Ramp(), dithered = Ramp();
    ReduceTo16Colors(plain, plain, false);
    ReduceTo16Colors(dithered, dithered, true);
    EXPECT_NE(FirstDifference(plain, dithered), "");
}

TEST(Dither, IntoAnotherImageAndFromNothing)
{
    CPaintDib into;
    const CPaintDib ramp = Ramp();
    ASSERT_TRUE(ReduceTo16Colors(ramp, into, false));
    CPaintDib same = Ramp();
    ReduceTo16Colors(same, same, false);
    EXPECT_EQ(FirstDifference(into, same), "");
    CPaintDib empty;
    // An empty source returns false.
    EXPECT_FALSE(ReduceTo16Colors(empty, into, false));
}

} // namespace
