/*
 * Checks the brightness, intensity and contrast adjustment, and the mean lightness that contrast
 * is centred on. The mean averages only visible pixels inside the image's clip rectangle, each
 * lightness first rounded down to a tenth. The adjustment changes only visible pixels inside the
 * clip and keeps every alpha. Saved values are clamped to the sliders' range when read back.
 */
#include "FakeEffectTarget.h"
#include "effects/BrightnessContrast.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// Five pixels in a row: greys 100 and 200, pure red at half alpha, and two
// transparent ones (white, and black) that neither count nor change.
CPaintDib Row()
{
    CPaintDib image;
    image.Create(5, 1, true);
    const uint32_t pixels[] = { 0xFF646464, 0xFFC8C8C8, 0x80FF0000, 0x00FFFFFF, 0x00000000 };
    PaintWith(image, [&](int x, int) { return pixels[x]; });
    return image;
}

TEST(BrightnessContrast, SlidersGiveTheirResults)
{
    // Greys 100 and 200 fall in the tenths 3 and 7, red (lightness 0.5) in 5: mean 0.5 x 255.
    const struct
    {
        SBrightnessContrast values;
        uint32_t grey100, grey200, red;
    } cases[] = {
        { { 0, 0, 0 }, 0xFF646464, 0xFFC8C8C8, 0x80FF0000 },
        { { 100, 0, 0 }, 0xFFFFFFFF, 0xFFFFFFFF, 0x80FFFFFF },
        { { -100, 0, 0 }, 0xFF000000, 0xFF000000, 0x80000000 },
        { { 0, -100, 0 }, 0xFF000000, 0xFF000000, 0x80000000 },
        // Mean 127.5 for all: -100 is one flat grey, -50 halves, +50 stretches 2.5 times.
        { { 0, 0, -100 }, 0xFF7F7F7F, 0xFF7F7F7F, 0x807F7F7F },
        { { 0, 0, -50 }, 0xFF717171, 0xFFA3A3A3, 0x80BF3F3F },
        { { 0, 0, 50 }, 0xFF3A3A3A, 0xFFFFFFFF, 0x80FF0000 },
    };
    for (const auto& c : cases) {
        CPaintDib image = Row();
        AdjustBrightnessContrast(image, c.values);
        const auto& v = c.values;
        SCOPED_TRACE(std::to_string(v.brightness) + " " + std::to_string(v.intensity) + " "
            + std::to_string(v.contrast));
        EXPECT_EQ(PixelAt(image, 0, 0), c.grey100);
        EXPECT_EQ(PixelAt(image, 1, 0), c.grey200);
        EXPECT_EQ(PixelAt(image, 2, 0), c.red);
        // Transparent pixels keep their exact value, colour included.
        EXPECT_EQ(PixelAt(image, 3, 0), 0x00FFFFFFu);
        EXPECT_EQ(PixelAt(image, 4, 0), 0u);
    }
}

TEST(BrightnessContrast, MeanCountsVisiblePixelsInsideTheClipInTenths)
{
    CPaintDib image;
    image.Create(4, 4, true);
    image.Fill(0xFFFFFFFF);
    EXPECT_DOUBLE_EQ(MeanLightness(image), 255.0);
    image.SetPixel(0, 0, 0xFF202020); // lightness 0.125 counts as 0.1
    EXPECT_DOUBLE_EQ(MeanLightness(image), (15 * 1.0 + 0.1) / 16 * 255.0);
    image.m_clipRect = { 1, 0, 4, 4 };
    // The clip's left edge of 1 leaves out column 0, and the dark pixel with it.
    EXPECT_DOUBLE_EQ(MeanLightness(image), 255.0);
    image.Fill(0x00FFFFFF);
    // With no visible pixel at all, the mean is 0.
    EXPECT_DOUBLE_EQ(MeanLightness(image), 0.0);
}

TEST(BrightnessContrast, OnlyThePixelsInsideTheClipChange)
{
    CPaintDib image = Pattern(6, 6, 2);
    const CPaintDib before = Pattern(6, 6, 2);
    image.m_clipRect = { 2, 1, 5, 3 };
    AdjustBrightnessContrast(image, { 20, 30, 40 });
    int changed = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = PtInRect(image.m_clipRect, { x, y });
            // A pixel outside the clip, or transparent in the pattern, must be unchanged. Inside,
            // at least one must differ, so an effect that does nothing cannot pass.
            if (!inside || (PixelAt(before, x, y) >> 24) == 0)
                EXPECT_EQ(PixelAt(image, x, y), PixelAt(before, x, y)) << x << ", " << y;
            else
                changed += PixelAt(image, x, y) != PixelAt(before, x, y);
        }
    EXPECT_GT(changed, 0);
}

TEST(BrightnessContrast, ValuesAreKeptWithinTheSlidersRange)
{
    TempSettings settings;
    EXPECT_EQ(ReadBrightnessContrast().contrast, 0);
    WriteBrightnessContrast({ -40, 250, 7 });
    const SBrightnessContrast read = ReadBrightnessContrast();
    EXPECT_EQ(read.brightness, -40);
    // Intensity 250 reads back as 100, the end of its slider. Brightness -40 and contrast 7 are in
    // range and kept.
    EXPECT_EQ(read.intensity, 100);
    EXPECT_EQ(read.contrast, 7);
}

} // namespace
