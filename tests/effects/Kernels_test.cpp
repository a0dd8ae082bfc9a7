/*
 * Tests 3x3 convolution: ConvolveArea with a level and an alpha lock, and the sharpen, emboss and
 * custom-blur entry points built on it. It also covers how mask entries are read from text and how
 * stored values are kept in range. Each test rebuilds its before-image with Pattern from the same
 * seed, so results can be compared pixel by pixel.
 */
#include "FakeEffectTarget.h"
#include "effects/Kernels.h"
#include "image/ColorValue.h"
#include "testutil/TempSettings.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// At a side of 6, most pixels have all eight neighbours inside the image.
constexpr int kSide = 6;

TEST(Kernels, StrengthZeroChangesNothingWhateverTheMask)
{
    // The last mask is all zeros, and a zero-sum mask otherwise lifts colours by half. Level 0
    // must skip even that lift, with the lock both off and on.
    const Kernel3 masks[] = { { 1, 1, 1, 9, 9, 9, 1, 1, 1 }, kSharpenKernel, kEmbossKernel, {} };
    for (const Kernel3& mask : masks)
        for (bool lock : { false, true }) {
            CPaintDib image = Pattern(kSide, kSide, 3);
            ConvolveArea(image, mask, 0, lock);
            EXPECT_EQ(FirstDifference(image, Pattern(kSide, kSide, 3)), "");
        }
}

TEST(Kernels, SharpenAtFullLevelIsNineTimesThePixelLessItsNeighbours)
{
    CPaintDib image;
    image.Create(3, 3, true);
    // Only the centre pixel is checked, since it is the one pixel whose eight neighbours all lie
    // inside the 3x3 image.
    PaintWith(image, [](int x, int y) { return x == 1 && y == 1 ? 0xFF606060u : 0xFF505050u; });
    SharpenImage(image, { 255, true });
    // 9 x 0x60 - 8 x 0x50 = 0xE0.
    EXPECT_EQ(PixelAt(image, 1, 1), 0xFFE0E0E0u);
}

TEST(Kernels, TheLockKeepsEveryAlpha)
{
    CPaintDib image = Pattern(kSide, kSide, 1);
    SharpenImage(image, { 255, true });
    const CPaintDib before = Pattern(kSide, kSide, 1);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            EXPECT_EQ(PixelAt(image, x, y) >> 24, PixelAt(before, x, y) >> 24) << x << ", " << y;
    // The alpha check alone would also pass if nothing changed, so the colours must differ
    // somewhere.
    EXPECT_NE(FirstDifference(image, before), "");
}

TEST(Kernels, AMaskSummingToZeroLiftsByHalf)
{
    CPaintDib image;
    image.Create(3, 3, true);
    image.Fill(0xFF404040);
    // The weights -1 and +1 cancel on a flat 0x40 image, leaving a sum of 0, which comes out as
    // 0x7F.
    ConvolveArea(image, { 0, 0, 0, -1, 1, 0, 0, 0, 0 }, 255, true);
    EXPECT_EQ(PixelAt(image, 1, 1), 0xFF7F7F7Fu);
}

TEST(Kernels, EmbossGreysEveryVisiblePixelAndDepthZeroOnlyGreys)
{
    for (int depth : { 0, 50, 255 }) {
        CPaintDib image = Pattern(kSide, kSide, 2);
        EmbossImage(image, { depth, 0 });
        const CPaintDib before = Pattern(kSide, kSide, 2);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t p = PixelAt(image, x, y), was = PixelAt(before, x, y);
                EXPECT_EQ(p >> 24, was >> 24);
                // A transparent pixel only has to keep its alpha.
                if (was >> 24 == 0)
                    continue;
                EXPECT_TRUE(RedOf(p) == GreenOf(p) && GreenOf(p) == BlueOf(p)) << depth << ": " << x << ", " << y;
                if (depth == 0) {
                    // Grey at the pixel's own lightness (max + min) / 2.
                    const int hi = std::max({ RedOf(was), GreenOf(was), BlueOf(was) });
                    const int lo = std::min({ RedOf(was), GreenOf(was), BlueOf(was) });
                    EXPECT_NEAR(RedOf(p), (hi + lo) / 2.0, 1.0) << x << ", " << y;
                }
            }
    }
    CPaintDib bright;
    bright.Create(1, 1, true);
    bright.Fill(0xFF000000);
    // A black pixel at depth 0 and brightness 100 becomes white, so brightness alone can lift a
    // pixel to the top.
    EmbossImage(bright, { 0, 100 });
    EXPECT_EQ(PixelAt(bright, 0, 0), 0xFFFFFFFFu);
}

TEST(Kernels, MaskEntriesAreDecimal)
{
    struct Case
    {
        const char* text;
        double preview;
        int stored;
    } cases[] = {
        { "1.5", 1.5, 1 },
        { "", 0, 0 },
        { "abc", 0, 0 },
        { "010", 10, 10 },
        { " -2", -2, -2 },
        { "+3", 3, 3 },
        { "0x10", 0, 0 },
        { "7e", 7, 7 },
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(MaskEntryValue(c.text), c.preview) << c.text;
        EXPECT_EQ(StoredMaskEntry(c.text), c.stored) << c.text;
    }
}

// Entries as large as a double holds overflow the weights; each channel still comes out a byte.
TEST(Kernels, AMaskTooLargeToWeighStillGivesBytes)
{
    const CPaintDib before = Pattern(kSide, kSide, 3);
    CPaintDib image = Pattern(kSide, kSide, 3);
    // Entries near 1e308 overflow the weighted sums, yet every changed pixel must still have its
    // colour bytes at 0 and its alpha unchanged.
    const Kernel3 huge { MaskEntryValue("1e308"), MaskEntryValue("1e308"), -1e308, 0, 1, 0, 0, 0, 1e308 };
    ConvolveArea(image, huge, kKernelLevelMax, true);
    int changed = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t was = PixelAt(before, x, y), now = PixelAt(image, x, y);
            EXPECT_EQ(now >> 24, was >> 24) << x << ", " << y;
            if (now != was) {
                ++changed;
                EXPECT_EQ(now & 0x00FFFFFF, 0u) << x << ", " << y;
            }
        }
    // At least one pixel must change, so the byte check is not passing on an untouched image.
    EXPECT_GT(changed, 0);
}

TEST(Kernels, StoredValuesAreKeptAndBroughtIntoRange)
{
    TempSettings settings;
    EXPECT_EQ(ReadCustomBlurValues().mask, (std::array<int, 9> { 1, 1, 1, 9, 9, 9, 1, 1, 1 }));
    EXPECT_EQ(ReadEmbossValues().depth, 50);
    EXPECT_EQ(ReadEmbossValues().brightness, 35);
    SCustomBlurValues custom;
    // A level of 999 is brought down to 255, while a mask entry of -4 is stored as it is.
    custom.level = 999;
    custom.lock = false;
    custom.mask[4] = -4;
    WriteCustomBlurValues(custom);
    EXPECT_EQ(ReadCustomBlurValues().level, 255);
    EXPECT_FALSE(ReadCustomBlurValues().lock);
    EXPECT_EQ(ReadCustomBlurValues().mask[4], -4);
    // An emboss depth of -5 rises to 0, and a brightness of 300 falls to 100.
    WriteEmbossValues({ -5, 300 });
    EXPECT_EQ(ReadEmbossValues().depth, 0);
    EXPECT_EQ(ReadEmbossValues().brightness, 100);
    WriteSharpenValues({ 300, false });
    EXPECT_EQ(ReadSharpenValues().level, 255);
    EXPECT_FALSE(ReadSharpenValues().lock);
}

} // namespace
