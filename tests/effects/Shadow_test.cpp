/*
 * Tests the 2D shadow and bevel effects: TransparencyAlpha, ShadowImage with outer and inner
 * shadows, BevelImage, and the stored shadow and bevel settings. The small hand-checked cases use
 * a grey 2 x 2 square on a 10 x 10 transparent image, where a single pixel shows where shadow,
 * light or dark lands. ResultsStayPixelForPixel pins many parameter mixes, including clipped
 * sources and offsets past the image, to recorded hashes of the whole output, so a change shows
 * even where no expected pixel was worked out. Stored values are written and read under
 * TempSettings, starting from the defaults.
 */
#include "FakeEffectTarget.h"
#include "effects/Shadow.h"
#include "testutil/TempSettings.h"

#include <functional>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

constexpr int kSide = 10;

// An opaque grey 2 x 2 square at (4, 4) on a transparent image.
CPaintDib Square()
{
    CPaintDib image;
    image.Create(kSide, kSide, true);
    PaintWith(image, [](int x, int y) { return x >= 4 && x <= 5 && y >= 4 && y <= 5 ? 0xFF808080u : 0u; });
    return image;
}

TEST(Shadow, TransparencyGivesTheShadowsAlpha)
{
    // Each pair matches 255 * (100 - t) / 100 rounded down: 1 gives 252.45, so 252; 15 gives
    // 216.75, so 216; 35 gives 165.75, so 165.
    const std::pair<int, uint32_t> cases[] = { { 0, 255 }, { 1, 252 }, { 15, 216 }, { 35, 165 }, { 100, 0 } };
    for (auto [transparency, alpha] : cases)
        EXPECT_EQ(TransparencyAlpha(transparency), alpha) << transparency;
}

TEST(Shadow, FallsBehindTheShapeInItsColour)
{
    CPaintDib image = Square();
    // An x offset of 2 moves the shadow of columns 4 and 5 to columns 6 and 7: (7,4) shows the
    // shadow colour with its bytes reversed in the pixel word, the shape at (4,4) hides its own
    // shadow, and (3,4) stays empty.
    ShadowImage(image, { .blur = 0, .x = 2, .y = 0, .transparency = 0, .color = 0x0000FF });
    EXPECT_EQ(PixelAt(image, 7, 4), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, 4, 4), 0xFF808080u);
    EXPECT_EQ(PixelAt(image, 3, 4), 0u);
}

TEST(Shadow, FullTransparencyLeavesTheImageAsItWas)
{
    for (bool inner : { false, true }) {
        CPaintDib image = Square();
        // Even with blur 11 and offsets in both directions, alpha 0 must leave every pixel bit for
        // bit as it was, for both the inner and the outer shadow.
        ShadowImage(image, { .blur = 11, .x = 2, .y = 2, .transparency = 100, .inner = inner });
        EXPECT_EQ(FirstDifference(image, Square()), "") << inner;
    }
}

TEST(Shadow, AnInnerShadowKeepsTheShapesAlpha)
{
    CPaintDib image = Square();
    // The inner shadow may change colours inside the shape, but it must never change the alpha of
    // any pixel.
    ShadowImage(image, { .blur = 0, .x = 1, .y = 1, .transparency = 0, .inner = true });
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            EXPECT_EQ(PixelAt(image, x, y) >> 24, PixelAt(Square(), x, y) >> 24) << x << ", " << y;
    EXPECT_NE(FirstDifference(image, Square()), "");
}

TEST(Bevel, DarkFallsAlongTheOffsetsAndLightAgainstThem)
{
    CPaintDib image = Square();
    SBevelValues values;
    values.blur = 0;
    values.transparency = 0;
    // With the default offsets, dark lands right of and below the square at (6,4) and (4,6), light
    // lands left of and above it at (3,4) and (4,3), and the square's own pixel stays grey.
    BevelImage(image, values);
    EXPECT_EQ(PixelAt(image, 6, 4), 0xFF000000u);
    EXPECT_EQ(PixelAt(image, 4, 6), 0xFF000000u);
    EXPECT_EQ(PixelAt(image, 3, 4), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(image, 4, 3), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(image, 4, 4), 0xFF808080u);
}

TEST(Bevel, InsideTurnsEveryOffsetRound)
{
    CPaintDib inside = Square(), mirrored = Square();
    SBevelValues values;
    values.blur = 0;
    values.transparency = 0;
    values.inner = true;
    BevelImage(inside, values);
    EXPECT_NE(FirstDifference(inside, Square()), "");
    // The same as an outer bevel's shadows cast inward with the offsets mirrored.
    const uint32_t dark = 0xFF000000, light = 0xFFFFFFFF;
    // Four inner shadows applied in order to one image: dark at offsets (-1,0) and (0,-1), then
    // light at (1,0) and (0,1).
    DropShadow(&mirrored, 0, -1, 0, dark, true);
    DropShadow(&mirrored, 0, 0, -1, dark, true);
    DropShadow(&mirrored, 0, 1, 0, light, true);
    DropShadow(&mirrored, 0, 0, 1, light, true);
    EXPECT_EQ(FirstDifference(inside, mirrored), "");
}

// FNV-1a over the pixel words: one number that changes with any pixel.
uint64_t PixelHash(const CDib& image)
{
    uint64_t hash = 14695981039346656037u;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            // The four bytes of each pixel word are fed low byte first, row by row, so the hash
            // also depends on where each pixel is.
            for (int shift = 0; shift < 32; shift += 8) {
                hash ^= (PixelAt(image, x, y) >> shift) & 0xFF;
                hash *= 1099511628211u;
            }
        }
    }
    return hash;
}

// A patterned image whose clip rectangle leaves inset pixels out at every edge (0: none).
CPaintDib Patterned(int w, int h, int seed, int inset)
{
    CPaintDib image = Pattern(w, h, seed);
    // An inset of 0 leaves the clip rectangle covering the whole image.
    image.m_clipRect = RECT { inset, inset, w - inset, h - inset };
    return image;
}

std::function<void(CPaintDib&)> Bevel(const SBevelValues& values)
{
    // The lambda captures the values by copy, so each case keeps its own settings after the braced
    // temporary it was built from is gone.
    return [values](CPaintDib& image) { BevelImage(image, values); };
}

std::function<void(CPaintDib&)> Shadow(const SShadowValues& values)
{
    return [values](CPaintDib& image) { ShadowImage(image, values); };
}

// Recorded results: a faster shadow must keep every pixel (offsets past the image, a
// clipped source, the kernel's and the Gaussian's blur, inside and outside).
TEST(Shadow, ResultsStayPixelForPixel)
{
    struct Case
    {
        int w, h, seed, inset;
        std::function<void(CPaintDib&)> apply;
        uint64_t hash;
    };
    // The cases cover 1 x 1 and 7 x 5 images, insets of 1 to 3, offsets larger than the image,
    // blurs up to 40 and transparencies from 0 to 100.
    const Case cases[] = {
        { 32, 32, 3, 0, Bevel({}), 9355283463490485386u },
        { 32, 32, 7, 0, Bevel({ .inner = true }), 7254345021135392495u },
        { 32, 32, 1, 0, Bevel({ .blur = 0, .x = -3, .y = 2, .transparency = 0 }), 14421849558601615843u },
        { 32, 32, 2, 0, Bevel({ .blur = 10, .x = 16, .y = -16, .light = 0x3366CC, .dark = 0x102030 }),
            5310798432482662396u },
        { 32, 32, 4, 0, Bevel({ .blur = 11, .x = 2, .y = 1, .inner = true }), 4989647191353251891u },
        { 32, 32, 5, 0, Bevel({ .blur = 40, .x = 0, .y = 0, .transparency = 100 }), 4436189497397050460u },
        { 7, 5, 6, 0, Bevel({ .blur = 3, .x = 9, .y = 6, .transparency = 15 }), 9506326799593267769u },
        { 7, 5, 8, 0, Bevel({ .blur = 6, .x = -1, .y = -7, .inner = true, .link = false }),
            1159027110444716568u },
        { 12, 9, 9, 2, Bevel({ .blur = 6, .x = 1, .y = 1 }), 14950635274401116849u },
        { 12, 9, 10, 3, Bevel({ .blur = 2, .x = -2, .y = 3, .transparency = 5, .inner = true }),
            6962694427170098944u },
        { 1, 1, 11, 0, Bevel({}), 5558979605539197941u },
        { 32, 32, 12, 0, Shadow({}), 6407376787698249936u },
        { 32, 32, 13, 0, Shadow({ .blur = 4, .x = -5, .y = 3, .transparency = 60, .color = 0x4080C0 }),
            12322041171926514663u },
        { 16, 20, 14, 1,
            Shadow({ .blur = 6, .x = 2, .y = -2, .transparency = 0, .color = 0xFFFFFF, .inner = true }),
            7328695968234463142u },
        { 9, 7, 15, 0, Shadow({ .blur = 30, .x = -9, .y = 0, .transparency = 35, .color = 0x00FF00 }),
            29926478183666316u },
    };
    for (const Case& c : cases) {
        // The seed fixes the pattern, so each case hashes the same input on every run.
        CPaintDib image = Patterned(c.w, c.h, c.seed, c.inset);
        c.apply(image);
        EXPECT_EQ(PixelHash(image), c.hash) << c.w << " x " << c.h << " seed " << c.seed;
    }
}

TEST(Shadow, StoredValuesAreKeptAndBroughtIntoRange)
{
    TempSettings settings;
    EXPECT_EQ(ReadShadowValues().blur, 11);
    EXPECT_EQ(ReadShadowValues().transparency, 15);
    EXPECT_EQ(ReadBevelValues().blur, 6);
    EXPECT_EQ(ReadBevelValues().light, 0xFFFFFFu);
    // Out-of-range values are clamped on the way back: blur 500 to 100, offsets -40 and 40 to -16
    // and 16, transparency -3 to 0; the colour and both flags come back as written.
    WriteShadowValues({ .blur = 500,
        .x = -40,
        .y = 40,
        .transparency = -3,
        .color = 0x123456,
        .link = false,
        .inner = true });
    const SShadowValues shadow = ReadShadowValues();
    EXPECT_EQ(shadow.blur, 100);
    EXPECT_EQ(shadow.x, -16);
    EXPECT_EQ(shadow.y, 16);
    EXPECT_EQ(shadow.transparency, 0);
    EXPECT_EQ(shadow.color, 0x123456u);
    EXPECT_FALSE(shadow.link);
    EXPECT_TRUE(shadow.inner);
    SBevelValues bevel;
    bevel.dark = 0x010203;
    bevel.link = false;
    // Only dark and link differ from the defaults here, and both must survive the round trip.
    WriteBevelValues(bevel);
    EXPECT_EQ(ReadBevelValues().dark, 0x010203u);
    EXPECT_FALSE(ReadBevelValues().link);
}

} // namespace
