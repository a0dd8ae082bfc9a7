/*
 * Tests the hue, lightness and saturation shift and the colorize effect on single pixels and on a
 * clipped pattern, and the settings both effects keep. Single wraps one pixel in a 1x1 image, so
 * Shifted and Colorized can run an effect and hand back just that pixel. Lightness measures the
 * colour bits alone. The settings test runs under TempSettings, so its writes stay inside the
 * test.
 */
#include "FakeEffectTarget.h"
#include "effects/Hls.h"
#include "image/ColorValue.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// The pixel goes straight into the buffer, alpha included, so a case controls exactly what alpha
// the effect sees.
CPaintDib Single(uint32_t pixel)
{
    CPaintDib image;
    image.Create(1, 1, true);
    image.GetPixels()[0] = pixel;
    return image;
}

// Each call builds a fresh image, so no shift carries over from one case to the next.
uint32_t Shifted(uint32_t pixel, SHlsValues values)
{
    CPaintDib image = Single(pixel);
    ShiftHls(image, values);
    return PixelAt(image, 0, 0);
}

uint32_t Colorized(uint32_t pixel, COLORREF color)
{
    CPaintDib image = Single(pixel);
    Colorize(image, color);
    return PixelAt(image, 0, 0);
}

// Alpha is masked off before CColorValue, so transparency never changes the lightness measured.
double Lightness(uint32_t pixel)
{
    return CColorValue(pixel & 0xFFFFFF).GetLightness();
}

TEST(Hls, KnownColours)
{
    // Worked example for the grey cases: red at saturation -100 gives 30 x 255 / 100 = 76.5,
    // truncated to 0x4C, and green gives 59 x 255 / 100 = 150.45, truncated to 0x96.
    struct Case
    {
        uint32_t pixel;
        SHlsValues values;
        uint32_t expected;
    } cases[] = {
        { 0xFF336699, { 0, 0, 0 }, 0xFF336699 },
        // The turn runs against the colour wheel on screen.
        { 0xFFFF0000, { 120, 0, 0 }, 0xFF0000FF },
        { 0xFFFF0000, { -120, 0, 0 }, 0xFF00FF00 },
        { 0x80FF0000, { 0, 100, 0 }, 0x80FFFFFF },
        { 0xFFFF0000, { 0, -100, 0 }, 0xFF000000 },
        // Full desaturation: the grey (30 R + 59 G + 11 B) / 100.
        { 0xFFFF0000, { 0, 0, -100 }, 0xFF4C4C4C },
        { 0xFF00FF00, { 0, 0, -100 }, 0xFF969696 },
        { 0xFF808080, { 0, 0, -100 }, 0xFF808080 },
        // A transparent pixel keeps its colour.
        { 0x00FF0000, { 120, 50, -100 }, 0x00FF0000 },
    };
    // A failing case prints its pixel in hex, then hue, luminance and saturation in decimal.
    for (const Case& c : cases)
        EXPECT_EQ(Shifted(c.pixel, c.values), c.expected)
            << std::hex << c.pixel << " " << std::dec << c.values.hue << " " << c.values.luminance << " "
            << c.values.saturation;
}

TEST(Hls, HalfTurnsEitherWayMeetAndFullSaturationReachesOne)
{
    for (uint32_t pixel : { 0xFF336699u, 0xFFC08040u, 0xFF10F020u }) {
        // Turning 180 one way or the other reaches the same hue, so the two pixels must match
        // exactly, not just closely.
        EXPECT_EQ(Shifted(pixel, { 180, 0, 0 }), Shifted(pixel, { -180, 0, 0 })) << std::hex << pixel;
        EXPECT_NEAR(CColorValue(Shifted(pixel, { 0, 0, 100 }) & 0xFFFFFF).GetSaturation(), 1.0, 0.02);
    }
}

TEST(Hls, OnlyTheClipRectangleChanges)
{
    CPaintDib image = Pattern(4, 4, 1);
    image.m_clipRect = RECT { 1, 1, 3, 3 };
    ShiftHls(image, { 0, 0, -100 });
    const CPaintDib before = Pattern(4, 4, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // A transparent pixel inside the clip counts as outside, because it must keep its
            // colour. In this pattern, (x + y) % 5 is never 0 for the four clipped pixels, so all
            // four are visible.
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3 && PixelAt(before, x, y) >> 24;
            const uint32_t p = PixelAt(image, x, y);
            const bool grey = RedOf(p) == GreenOf(p) && GreenOf(p) == BlueOf(p);
            if (inside)
                EXPECT_TRUE(grey) << x << ", " << y;
            else
                EXPECT_EQ(p, PixelAt(before, x, y)) << x << ", " << y;
        }
}

TEST(Colorize, TakesTheHueOfTheColourAndKeepsAlpha)
{
    // Pure blue lifts nothing (lightness 0.5): 0.8 L + 0.2 Y / 100.
    const uint32_t grey = 0x7F808080;
    // COLORREF keeps red in the low byte, so 0xFF0000 is blue here.
    const uint32_t blue = Colorized(grey, 0xFF0000);
    EXPECT_EQ(blue >> 24, 0x7Fu);
    EXPECT_GT(BlueOf(blue), RedOf(blue));
    EXPECT_EQ(RedOf(blue), GreenOf(blue));
    // Each term is 0x80 weighted and truncated: 25 + 18 + 6 = 49. The expected lightness is then
    // about 0.502 x 0.8 + 0.49 x 0.2, roughly 0.50.
    const int luma = 0x80 * 50 / 255 + 0x80 * 37 / 255 + 0x80 * 13 / 255;
    EXPECT_NEAR(Lightness(blue), Lightness(grey) * 0.8 + luma / 100.0 * 0.2, 0.01);
    // Red as a COLORREF gives red pixels.
    const uint32_t red = Colorized(0xFF404040, 0x0000FF);
    EXPECT_GT(RedOf(red), BlueOf(red));
    // A fully transparent pixel comes back untouched, colour bits and all.
    EXPECT_EQ(Colorized(0x00123456, 0xFF0000), 0x00123456u);
}

TEST(Colorize, WhiteGivesLightGreys)
{
    for (uint32_t pixel : { 0xFF000000u, 0xFFFF0000u, 0xFF336699u }) {
        const uint32_t out = Colorized(pixel, 0xFFFFFF);
        EXPECT_TRUE(RedOf(out) == GreenOf(out) && GreenOf(out) == BlueOf(out)) << std::hex << out;
        EXPECT_GE(Lightness(out), 0.49) << std::hex << out;
    }
}

TEST(Hls, StoredValuesAreKeptAndBroughtIntoRange)
{
    TempSettings settings;
    EXPECT_EQ(ReadHlsValues().hue, 0);
    // A hue of 500 is brought down to 180 and a luminance of -300 up to -100, while a saturation
    // of 40 is kept as written.
    WriteHlsValues({ 500, -300, 40 });
    EXPECT_EQ(ReadHlsValues().hue, 180);
    EXPECT_EQ(ReadHlsValues().luminance, -100);
    EXPECT_EQ(ReadHlsValues().saturation, 40);
    EXPECT_EQ(ReadColorizeColor(), kColorizeDefault);
    WriteColorizeColor(0x123456);
    EXPECT_EQ(ReadColorizeColor(), 0x123456u);
}

} // namespace
