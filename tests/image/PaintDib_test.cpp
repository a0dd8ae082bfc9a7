#include "image/Blend.h"
#include "image/PaintDib.h"
#include "image/PaintOptions.h"

#include <gtest/gtest.h>

namespace {

class PaintDibTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetPaintingOptions(); }
    void TearDown() override { ResetPaintingOptions(); }
};

CPaintDib Image(int w, int h, uint32_t fill, bool memoryOnly = false)
{
    CPaintDib dib;
    EXPECT_TRUE(dib.Create(w, h, memoryOnly));
    dib.Fill(fill);
    return dib;
}

uint32_t WithAlphaForTest(uint32_t color, uint32_t alpha)
{
    return (color & 0x00FFFFFF) | (alpha << 24);
}

uint32_t Px(const CDib& dib, int x, int y)
{
    return dib.GetPixels()[size_t(y) * dib.GetStride() + size_t(x)];
}

// A mask of the given size with coverage c at every pixel of rect (half-open).
CPaintDib Mask(int w, int h, RECT rect, uint32_t c)
{
    CPaintDib mask = Image(w, h, 0);
    mask.FillRectSolid(rect.left, rect.top, rect.right - 1, rect.bottom - 1, c);
    return mask;
}

// A pattern whose pixels are distinct: opaque, blue byte = x, green byte = y.
CPaintDib Pattern(int w, int h)
{
    CPaintDib p = Image(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.SetPixel(x, y, 0xFF000000 | uint32_t(y << 8) | uint32_t(x));
    return p;
}

} // namespace

TEST_F(PaintDibTest, OptionsStartAndResetToTheirDefaults)
{
    auto expectDefaults = [] {
        EXPECT_TRUE(g_antiAliasing);
        EXPECT_EQ(g_antiAliasingLevel, 8);
        EXPECT_TRUE(g_transparentMode);
        EXPECT_TRUE(g_usePatternFill);
        EXPECT_TRUE(g_fitPatternToShape);
        EXPECT_EQ(g_fillPattern.GetWidth(), 0);
        EXPECT_EQ(g_lockedChannels, 0u);
        EXPECT_EQ(g_transpColor, 0x00C0C0C0u);
    };
    expectDefaults();
    g_antiAliasing = false;
    g_antiAliasingLevel = 3;
    g_transparentMode = false;
    g_usePatternFill = false;
    g_fitPatternToShape = false;
    g_fillPattern.Create(2, 2, false);
    g_lockedChannels = 0xFF000000;
    g_transpColor = 0x123456;
    ResetPaintingOptions();
    expectDefaults();
}

TEST_F(PaintDibTest, ApplyMaskPaintsByMode)
{
    struct Case
    {
        bool transparentMode;
        uint32_t locked;
        uint32_t pixel, color, coverage;
        uint32_t expected;
    };
    const Case cases[] = {
        { true, 0, 0xFFFFFFFF, 0xFF123456, 255, 0xFF123456 }, // opaque colour stored
        { true, 0, 0xFFFFFFFF, 0x80FF0000, 0x80, BlendColors(0xFFFFFFFF, 0x80FF0000) }, // source-over
        { false, 0, 0xFFFFFFFF, 0x80FF0000, 0x80, 0x80FF0000 }, // replaced: colour with its own alpha
        { false, 0xFF000000, 0x00FFFFFF, 0x80FF0000, 0x80, 0x00FF0000 }, // alpha locked at 0
        { false, 0, 0x00000000, 0xFF00FF00, 0x80, 0x8000FF00 }, // half coverage of an opaque colour
        { true, 0, 0xFF123456, 0x00000000, 255, 0x00123456 }, // eraser: alpha 0, colour kept
        { true, 0, 0xFF123456, 0x00ABCDEF, 128, 0x7F123456 }, // eraser: 255 * 127 / 255
        { false, 0, 0xFF123456, 0x00ABCDEF, 128, 0x7F123456 }, // the eraser ignores the mode
    };
    for (const auto& c : cases) {
        g_transparentMode = c.transparentMode;
        g_lockedChannels = c.locked;
        CPaintDib dib = Image(2, 2, c.pixel);
        CPaintDib mask = Mask(2, 2, { 0, 0, 2, 2 }, c.coverage);
        dib.ApplyMask(&mask, c.color, nullptr);
        EXPECT_EQ(Px(dib, 1, 1), c.expected)
            << std::hex << "mode " << c.transparentMode << " pixel " << c.pixel << " colour " << c.color;
    }
}

TEST_F(PaintDibTest, ApplyMaskStaysInClipLimitAndMask)
{
    for (bool mode : { true, false }) {
        g_transparentMode = mode;
        CPaintDib dib = Image(6, 4, 0);
        dib.m_clipRect = RECT { 1, 0, 5, 4 };
        CPaintDib mask = Mask(4, 3, { 0, 0, 4, 3 }, 255); // smaller than the image
        RECT limit { 0, 1, 100, 100 };
        dib.ApplyMask(&mask, 0xFF0000FF, &limit);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                bool painted = x >= 1 && x < 4 && y >= 1 && y < 3;
                EXPECT_EQ(Px(dib, x, y), painted ? 0xFF0000FFu : 0u) << mode << " " << x << "," << y;
            }
    }
    // The sentinel clip rectangle means the whole image.
    CPaintDib dib = Image(2, 1, 0);
    dib.m_clipRect = RECT { kUnsetRectLeft, 0, 0, 0 };
    CPaintDib mask = Mask(2, 1, { 0, 0, 2, 1 }, 255);
    dib.ApplyMask(&mask, 0xFF00FF00, nullptr);
    EXPECT_EQ(Px(dib, 1, 0), 0u); // pixel writes still honour the clip rectangle: nothing lands
    CPaintDib empty;
    dib.ApplyMask(&empty, 0xFF00FF00, nullptr);
    dib.ApplyMask(nullptr, 0xFF00FF00, nullptr);
}

TEST_F(PaintDibTest, MergeAndErasePixelFormulas)
{
    CPaintDib dib = Image(1, 1, 0xFF0000FF);
    dib.MergePixel(0, 0, 0x40FF0000, 0x40, 0x80); // half of the way toward the colour
    // newAlpha = ((128 - 64) * 255 + 64 * 128) / 128 = 191; colour = blend with alpha 127
    EXPECT_EQ(Px(dib, 0, 0), WithAlphaForTest(BlendColors(0xFF0000FF, 0x7FFF0000), 191));

    // Bad opacities and out-of-range coverage never overflow the alpha byte.
    CPaintDib other = Image(1, 1, 0xFF000000);
    other.MergePixel(0, 0, 0xFFFFFFFF, 10, 0);
    EXPECT_EQ(Px(other, 0, 0), 0xFF000000u);
    other.MergePixel(0, 0, 0xFFFFFFFF, 900, 255);
    EXPECT_EQ(Px(other, 0, 0), 0xFFFFFFFFu);
    other.MergePixel(5, 5, 0xFFFFFFFF, 255, 255);
    other.ErasePixel(-1, 0, 255);

    other.ErasePixel(0, 0, 0);
    EXPECT_EQ(Px(other, 0, 0) >> 24, 0xFFu);
    other.ErasePixel(0, 0, 255);
    EXPECT_EQ(Px(other, 0, 0), 0x00FFFFFFu);
}

TEST_F(PaintDibTest, PatternIsStretchedOverTheShapeOrTheImage)
{
    g_fillPattern = Pattern(2, 2);
    CPaintDib mask = Mask(8, 8, { 2, 2, 6, 6 }, 255);
    CPaintDib dib = Image(8, 8, 0xFF000000);
    dib.ApplyMask(&mask, 0xFFFFFFFF, nullptr);
    // Fitted to the 4 x 4 bounding box at (2, 2): each pattern pixel covers 2 x 2.
    EXPECT_EQ(Px(dib, 2, 2), 0xFF000000u);
    EXPECT_EQ(Px(dib, 5, 2), 0xFF000001u);
    EXPECT_EQ(Px(dib, 2, 5), 0xFF000100u);
    EXPECT_EQ(Px(dib, 5, 5), 0xFF000101u);
    EXPECT_EQ(Px(dib, 1, 1), 0xFF000000u);

    g_fitPatternToShape = false; // stretched over the whole 8 x 8 image
    CPaintDib whole = Image(8, 8, 0);
    whole.ApplyMask(&mask, 0xFFFFFFFF, nullptr);
    EXPECT_EQ(Px(whole, 3, 3), 0xFF000000u);
    EXPECT_EQ(Px(whole, 4, 4), 0xFF000101u);
    EXPECT_EQ(Px(whole, 1, 1), 0u);

    g_usePatternFill = false; // solid colour again
    CPaintDib solid = Image(8, 8, 0);
    solid.ApplyMask(&mask, 0xFFFFFFFF, nullptr);
    EXPECT_EQ(Px(solid, 5, 5), 0xFFFFFFFFu);
}

TEST_F(PaintDibTest, PatternWeightsAndColourOnlyPainting)
{
    g_fillPattern = Image(1, 1, 0xFF0000FF);
    g_fitPatternToShape = false;
    CPaintDib mask = Mask(3, 1, { 0, 0, 3, 1 }, 0x80);
    mask.SetPixel(2, 0, 1); // coverage 1 of an opaque pixel still gives alpha 1

    CPaintDib dst = Image(3, 1, 0x40FFFFFF);
    mask.PaintPatternThroughMask(&dst, CPaintDib::kColourOnlyOffset, 0);
    EXPECT_EQ(Px(dst, 0, 0), WithAlphaForTest(BlendColors(0xFFFFFFFF, 0x800000FF), 0x40));
    EXPECT_EQ(Px(dst, 2, 0), WithAlphaForTest(BlendColors(0xFFFFFFFF, 0x010000FF), 0x40));

    CPaintDib blended = Image(3, 1, 0x40FFFFFF);
    mask.PaintPatternThroughMask(&blended, 1, 0); // offset: mask pixel i lands at 1 + i
    EXPECT_EQ(Px(blended, 0, 0), 0x40FFFFFFu);
    EXPECT_EQ(Px(blended, 1, 0), BlendColors(0x40FFFFFF, 0x800000FF));
    mask.PaintPatternThroughMask(&blended, -5, 0);
    mask.PaintPatternThroughMask(nullptr, 0, 0);

    // A memory-only pattern cannot be drawn: nothing is painted.
    g_fillPattern = Image(1, 1, 0xFF0000FF, true);
    CPaintDib none = Image(3, 1, 0);
    mask.PaintPatternThroughMask(&none, 0, 0);
    EXPECT_EQ(Px(none, 0, 0), 0u);
}

TEST_F(PaintDibTest, BoundingBoxOfCoverage)
{
    RECT box;
    CPaintDib mask = Image(32, 8, 0);
    EXPECT_EQ(*mask.GetBoundingBox(&box, 0), (RECT { -1, -1, -1, -1 }));
    mask.SetPixel(31, 5, 0x00000001);
    EXPECT_EQ(*mask.GetBoundingBox(&box, 0), (RECT { 31, 5, 32, 6 }));
    mask.SetPixel(2, 7, 0xFF000000);
    EXPECT_EQ(*mask.GetBoundingBox(&box, 0), (RECT { 31, 5, 32, 6 })); // only the low byte counts
    EXPECT_EQ(*mask.GetBoundingBox(&box, 24), (RECT { 2, 7, 3, 8 }));
    mask.m_clipRect = RECT { 0, 0, 31, 100 };
    EXPECT_EQ(*mask.GetBoundingBox(&box, 0), (RECT { -1, -1, -1, -1 }));
    EXPECT_EQ(mask.GetBoundingBox(nullptr, 0), nullptr);
}

TEST_F(PaintDibTest, ReduceMaskAveragesBlocksIntoOpaqueGreys)
{
    CPaintDib big = Mask(16, 8, { 0, 0, 4, 8 }, 255); // left half of the first 8 x 8 block
    CPaintDib small = Image(2, 1, 0x12345678);
    big.ReduceMaskInto(&small, nullptr);
    EXPECT_EQ(Px(small, 0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(Px(small, 1, 0), 0xFF000000u);

    CPaintDib limited = Image(2, 1, 0x12345678);
    RECT limit { 1, 0, 2, 1 };
    big.ReduceMaskInto(&limited, &limit);
    EXPECT_EQ(Px(limited, 0, 0), 0x12345678u);

    big.m_clipRect = RECT { 0, 0, 2, 8 }; // only 16 of the 64 pixels count
    big.ReduceMaskInto(&small, nullptr);
    EXPECT_EQ(Px(small, 0, 0), 0xFF3F3F3Fu);

    CPaintDib empty;
    big.ReduceMaskInto(&empty, nullptr);
    CPaintDib wide = Image(32, 2, 0);
    big.ReduceMaskInto(&wide, nullptr); // wider than the mask: blocks of nothing
    EXPECT_EQ(Px(wide, 31, 1), 0xFF000000u);
}

TEST_F(PaintDibTest, ReduceIntoAveragesVisiblePixels)
{
    CPaintDib big = Image(4, 2, 0);
    big.SetPixel(0, 0, 0xFF0000FF);
    big.SetPixel(1, 0, 0x80FF0000);
    CPaintDib small = Image(2, 1, 0);
    big.ReduceInto(&small);
    // Two visible pixels: colour (127, 0, 127); alpha (255 + 128) / 4 = 95.
    EXPECT_EQ(Px(small, 0, 0), 0x5F7F007Fu);
    EXPECT_EQ(Px(small, 1, 0), 0u);

    CPaintDib wider = Image(8, 2, 0x11111111);
    big.ReduceInto(&wider); // refused: nothing to divide by
    EXPECT_EQ(Px(wider, 7, 1), 0x11111111u);
    CPaintDib empty;
    big.ReduceInto(&empty);
    big.ReduceInto(nullptr);
}

TEST_F(PaintDibTest, SnapshotsRestoreSizeAndPixels)
{
    CPaintDib src = Pattern(3, 2);
    CPaintDib snapshot;
    snapshot.StorePixels(&src);
    EXPECT_EQ(snapshot.GetWidth(), 0);
    EXPECT_EQ(snapshot.GetPixels(), nullptr);

    CPaintDib restored;
    snapshot.RestorePixels(&restored);
    ASSERT_EQ(restored.GetWidth(), 3);
    ASSERT_EQ(restored.GetHeight(), 2);
    EXPECT_FALSE(restored.IsMemoryOnly());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(restored.GetPixels()[i], src.GetPixels()[i]);

    CPaintDib other = Image(9, 9, 0xFFFFFFFF);
    snapshot.RestorePixels(&other);
    EXPECT_EQ(other.GetWidth(), 3);
    EXPECT_EQ(Px(other, 2, 1), Px(src, 2, 1));

    snapshot.RestorePixels(&snapshot);
    EXPECT_EQ(snapshot.GetWidth(), 3);
    EXPECT_EQ(Px(snapshot, 1, 1), Px(src, 1, 1));

    CPaintDib empty;
    snapshot.StorePixels(&empty);
    CPaintDib untouched = Image(1, 1, 0x55555555);
    snapshot.RestorePixels(&untouched);
    EXPECT_EQ(Px(untouched, 0, 0), 0x55555555u);
}

TEST_F(PaintDibTest, GetPixelAndFillRect)
{
    CPaintDib dib = Pattern(4, 4);
    dib.m_clipRect = RECT { 1, 1, 3, 3 };
    EXPECT_EQ(dib.GetPixel(1, 2), 0xFF000201u);
    EXPECT_EQ(dib.GetPixel(0, 0), 0u);
    EXPECT_EQ(dib.GetPixel(100, 2), 0u);

    // The plain image's fill ignores the clip rectangle; the painting image's
    // fill keeps to it without a pattern too, so a selection limits the pen.
    CPaintDib solid = Image(4, 4, 0);
    solid.m_clipRect = RECT { 1, 1, 3, 3 };
    solid.CDib::FillRect(0, 0, 3, 3, 0xFF00FF00);
    EXPECT_EQ(Px(solid, 0, 0), 0xFF00FF00u);
    for (const RECT clip : { RECT { 1, 1, 3, 3 }, RECT { -5, 2, 2, 40 } }) {
        CPaintDib painted = Image(4, 4, 0);
        painted.m_clipRect = clip;
        CDib& asDib = painted;
        asDib.FillRect(-1, 0, 3, 3, 0xFF00FF00);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(Px(painted, x, y), PtInRect(clip, POINT { x, y }) ? 0xFF00FF00u : 0u)
                    << x << "," << y;
    }
    solid.m_clipRect = RECT { 2, 2, 3, 3 };
    solid.FillRect(0, 0, 0, 0, 0xFFFF0000); // wholly outside the clip: nothing
    EXPECT_EQ(Px(solid, 0, 0), 0xFF00FF00u);

    // With a pattern it goes through the mask, so the clip rectangle holds.
    g_fillPattern = Image(1, 1, 0xFFFF0000);
    CPaintDib patterned = Image(4, 4, 0);
    patterned.m_clipRect = RECT { 1, 1, 3, 3 };
    patterned.FillRect(-2, -2, 10, 10, 0xFF00FF00);
    EXPECT_EQ(Px(patterned, 0, 0), 0u);
    EXPECT_EQ(Px(patterned, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(Px(patterned, 3, 3), 0u);
    patterned.FillRect(10, 10, 12, 12, 0xFF00FF00);
}
