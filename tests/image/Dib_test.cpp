/*
 * Tests CDib, a 32-bit pixel image with a clip rectangle: its life cycle, single-pixel writes,
 * fills and tiling, copies and pastes, drawing between images, mirroring and rotation, and colour
 * adjustment. Numbered and Num give each pixel a value made from its own coordinates, so a
 * misplaced copy shows where it came from. Expected blends are computed with BlendColors, so the
 * tests pin down which pixels are stored, erased or blended rather than the blending arithmetic.
 * Images made with memoryOnly true or false differ in whether Draw accepts them and in what Create
 * keeps when it rebuilds.
 */
#include "MixedImage.h"
#include "image/Blend.h"
#include "image/Dib.h"

#include <gtest/gtest.h>

namespace {

uint32_t Px(const CDib& dib, int x, int y)
{
    // The stride counts pixels, and the size_t arithmetic keeps the index from overflowing int.
    return dib.GetPixels()[size_t(y) * dib.GetStride() + size_t(x)];
}

// By default the image is memory-only.
CDib Make(int w, int h, uint32_t fill = 0, bool memoryOnly = true)
{
    CDib dib;
    EXPECT_TRUE(dib.Create(w, h, memoryOnly));
    dib.Fill(fill);
    return dib;
}

// Pixel (x, y) holds 0xFF000000 | y << 8 | x, so every pixel is distinct.
CDib Numbered(int w, int h, bool memoryOnly = true)
{
    CDib dib = Make(w, h, 0, memoryOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dib.SetPixel(x, y, 0xFF000000 | uint32_t(y << 8) | uint32_t(x));
    return dib;
}

uint32_t Num(int x, int y)
{
    // The same formula as Numbered; x and y must stay below 256, or x would spill into y's byte.
    return 0xFF000000 | uint32_t(y << 8) | uint32_t(x);
}

} // namespace

TEST(DibLifecycle, CreateQueriesAndRecreate)
{
    CDib dib;
    EXPECT_EQ(dib.GetWidth(), 0);
    EXPECT_EQ(dib.GetPixels(), nullptr);
    // An empty image's clip rectangle holds the sentinel kUnsetRectLeft as its left edge.
    EXPECT_EQ(dib.m_clipRect, (RECT { kUnsetRectLeft, 0, 0, 0 }));

    ASSERT_TRUE(dib.Create(16, 8, false));
    EXPECT_EQ(dib.GetWidth(), 16);
    EXPECT_EQ(dib.GetHeight(), 8);
    EXPECT_EQ(dib.GetStride(), 16);
    // The image size is in bytes: 16 x 8 pixels of 4 bytes each.
    EXPECT_EQ(dib.GetImageSize(), 16u * 8 * 4);
    EXPECT_FALSE(dib.IsMemoryOnly());
    // Create sets the clip rectangle to the whole image.
    EXPECT_EQ(dib.m_clipRect, (RECT { 0, 0, 16, 8 }));
    EXPECT_EQ(Px(dib, 15, 7), 0u);

    // Same size: cleared, storage kind and clip rectangle kept.
    CDib mem = Make(16, 16, 0xFFFFFFFF, true);
    mem.m_clipRect = RECT { 1, 1, 2, 2 };
    ASSERT_TRUE(mem.Create(16, 16, false));
    EXPECT_TRUE(mem.IsMemoryOnly());
    EXPECT_EQ(Px(mem, 3, 3), 0u);
    EXPECT_EQ(mem.m_clipRect, (RECT { 1, 1, 2, 2 }));

    // Another size rebuilds, with the new storage kind.
    ASSERT_TRUE(mem.Create(4, 2, false));
    EXPECT_FALSE(mem.IsMemoryOnly());
    EXPECT_EQ(mem.m_clipRect, (RECT { 0, 0, 4, 2 }));
}

TEST(DibLifecycle, CreateRefusesBadSizesAndLeavesTheImageEmpty)
{
    struct Case
    {
        int w, h;
    };
    // Besides zero, negative and over-limit sides, this includes sizes whose pixel count overflows
    // 32 bits: 0x10000 squared is 2^32.
    const Case bad[] = { { 0, 5 }, { 5, 0 }, { -1, 5 }, { 5, -3 }, { kMaxDibSide + 1, 1 },
        { 1, kMaxDibSide + 1 }, { 0x10000, 0x10000 }, { 0x7FFFFFFF, 0x7FFFFFFF } };
    for (const auto& c : bad) {
        // The image starts out valid at 3x3, so a failed Create must also discard the old pixels.
        CDib dib = Make(3, 3, 0xFFFFFFFF);
        EXPECT_FALSE(dib.Create(c.w, c.h, true)) << c.w << "x" << c.h;
        EXPECT_EQ(dib.GetWidth(), 0);
        EXPECT_EQ(dib.GetPixels(), nullptr);
        // No pixel write can land anywhere after a failed Create.
        dib.SetPixel(0, 0, 0xFFFFFFFF);
        dib.BlendPixel(1, 1, 0x80FFFFFF);
        EXPECT_EQ(dib.m_clipRect.left, kUnsetRectLeft);
    }
    CDib big;
    // kMaxDibSide itself is allowed: the limit is inclusive.
    EXPECT_TRUE(big.Create(kMaxDibSide, 4, true));
}

TEST(DibLifecycle, DestroyResetsTheClipRectangle)
{
    CDib dib = Make(8, 8);
    dib.Destroy();
    EXPECT_EQ(dib.m_clipRect.left, kUnsetRectLeft);
    // Destroy also zeroes the stride.
    EXPECT_EQ(dib.GetStride(), 0);
    ASSERT_TRUE(dib.Create(2, 2, true));
    EXPECT_EQ(dib.m_clipRect, (RECT { 0, 0, 2, 2 }));
}

TEST(DibLifecycle, MoveTransfersThePixels)
{
    CDib a = Numbered(3, 2);
    CDib b(std::move(a));
    // The moved-from image is left empty.
    EXPECT_EQ(a.GetWidth(), 0);
    EXPECT_EQ(Px(b, 2, 1), Num(2, 1));
    CDib c;
    c = std::move(b);
    EXPECT_EQ(c.GetHeight(), 2);
    EXPECT_EQ(b.GetPixels(), nullptr);
}

TEST(DibPixels, WritesHonourClipAndBounds)
{
    CDib never;
    never.SetPixel(0, 0, 0xFFFFFFFF); // sentinel clip rectangle contains no point
    never.BlendPixel(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(never.GetPixels(), nullptr);

    CDib dib = Make(4, 4);
    // The clip reaches far beyond the image, so writes must still check the image bounds on their
    // own.
    dib.m_clipRect = RECT { -100, -100, 100, 100 }; // larger than the image
    const POINT outside[] = { { -1, 0 }, { 0, -1 }, { 4, 0 }, { 0, 4 }, { 99, 99 }, { -100, -100 } };
    for (POINT p : outside) {
        dib.SetPixel(p.x, p.y, 0xFFFFFFFF);
        dib.BlendPixel(p.x, p.y, 0x80FFFFFF);
    }
    // None of the out-of-bounds writes landed.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(dib.GetPixels()[i], 0u);

    // The clip is half-open: only (1..2, 1..2) is inside, so (0, 0) and (3, 3) are refused and (2,
    // 2) is written.
    dib.m_clipRect = RECT { 1, 1, 3, 3 };
    dib.SetPixel(0, 0, 0xFFFFFFFF);
    dib.SetPixel(3, 3, 0xFFFFFFFF);
    dib.SetPixel(2, 2, 0xFFABCDEF);
    EXPECT_EQ(Px(dib, 0, 0), 0u);
    EXPECT_EQ(Px(dib, 3, 3), 0u);
    EXPECT_EQ(Px(dib, 2, 2), 0xFFABCDEFu);
}

TEST(DibPixels, BlendPixelPaintsErasesAndBlends)
{
    struct Case
    {
        uint32_t pixel, color, expected;
    };
    // An opaque colour over a transparent pixel is stored as it is.
    const Case cases[] = {
        { 0xFF00FF00, 0x00123456, 0x0000FF00 }, // alpha 0 erases, colour bytes kept
        { 0xFFFFFFFF, 0x80FF0000, BlendColors(0xFFFFFFFF, 0x80FF0000) },
        { 0x00000000, 0xFF123456, 0xFF123456 },
    };
    for (const auto& c : cases) {
        CDib dib = Make(1, 1, c.pixel);
        dib.BlendPixel(0, 0, c.color);
        EXPECT_EQ(Px(dib, 0, 0), c.expected) << std::hex << c.pixel << " " << c.color;
    }
    // Blending a half-transparent colour over an opaque pixel leaves it opaque.
    EXPECT_EQ(BlendColors(0xFFFFFFFF, 0x80FF0000) >> 24, 0xFFu);

    CDib dib = Make(2, 1, 0x80112233);
    // SetAlpha replaces the alpha byte of every pixel and keeps the colour bytes.
    dib.SetAlpha(0x7F);
    EXPECT_EQ(Px(dib, 1, 0), 0x7F112233u);
}

TEST(DibFills, FillRectIsInclusiveCutToImageNotClip)
{
    struct Case
    {
        RECT r;
        int changed;
    };
    // Corners are inclusive: (0, 0, 0, 0) fills one pixel, and (-5, -5, 2, 2) is cut to a 3x3
    // square of 9 pixels; a left greater than its right fills nothing.
    const Case cases[] = {
        { { 0, 0, 0, 0 }, 1 },
        { { -5, -5, 2, 2 }, 9 },
        { { 10, 10, 12, 12 }, 0 },
        { { 3, 0, 1, 0 }, 0 }, // reversed
        { { -0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF }, 64 },
        { { 7, 7, 7, 7 }, 1 },
    };
    for (const auto& c : cases) {
        CDib dib = Make(8, 8);
        // The clip is cut to one pixel to show that FillRect ignores it: the huge rectangle still
        // fills all 64.
        dib.m_clipRect = RECT { 0, 0, 1, 1 };
        dib.FillRect(c.r.left, c.r.top, c.r.right, c.r.bottom, 0xFF0000FF);
        int changed = 0;
        for (int i = 0; i < 64; ++i)
            changed += dib.GetPixels()[i] != 0;
        EXPECT_EQ(changed, c.changed) << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
    }

    CDib dib = Make(2, 1, 0xFFFFFFFF);
    // FillRect blends a partly transparent colour, while FillRectSolid stores it unchanged.
    dib.FillRect(0, 0, 0, 0, 0x80000000);
    dib.FillRectSolid(1, 0, 1, 0, 0x80000000);
    EXPECT_EQ(Px(dib, 0, 0), BlendColors(0xFFFFFFFF, 0x80000000));
    EXPECT_EQ(Px(dib, 1, 0), 0x80000000u);

    int l = -5, t = 2, r = 100, b = 3;
    // Returns false when nothing of the rectangle is left inside the image.
    EXPECT_TRUE(dib.ClipRectToImage(&l, &t, &r, &b) == false); // row 2 lies below a 1-row image
    l = -5, t = -1, r = 100, b = 3;
    EXPECT_TRUE(dib.ClipRectToImage(&l, &t, &r, &b));
    // The cut corners are inclusive: in a 2x1 image they become right 1 and bottom 0.
    EXPECT_EQ((RECT { l, t, r, b }), (RECT { 0, 0, 1, 0 }));
}

TEST(DibFills, FillWithPartialAlphaBlends)
{
    CDib dib = Make(2, 2, 0xFF000000);
    dib.Fill(0x80FFFFFF);
    EXPECT_EQ(Px(dib, 1, 1), BlendColors(0xFF000000, 0x80FFFFFF));
    // Unlike BlendPixel with alpha 0, which keeps the pixel's colour bytes, Fill with alpha 0
    // stores the whole word.
    dib.Fill(0x00123456);
    EXPECT_EQ(Px(dib, 0, 0), 0x00123456u);
}

TEST(DibFills, CheckerboardAndTiles)
{
    // A 128-pixel global checkerboard of 8-pixel white and 0xF8 grey squares, with white in the
    // top-left corner.
    ASSERT_EQ(g_checkerboard.GetWidth(), 128);
    EXPECT_TRUE(g_checkerboard.IsMemoryOnly());
    EXPECT_EQ(Px(g_checkerboard, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(g_checkerboard, 8, 0), 0xFFF8F8F8u);
    EXPECT_EQ(Px(g_checkerboard, 0, 8), 0xFFF8F8F8u);
    EXPECT_EQ(Px(g_checkerboard, 8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Px(g_checkerboard, 127, 127), 0xFFFFFFFFu);

    // A 3x2 tile laid with offset (1, 1): columns start at 1 - 3 = -2, rows at 1 - 2 = -1.
    CDib tile = Numbered(3, 2);
    CDib dib = Make(7, 5);
    dib.FillTiled(1, 1, &tile);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(Px(dib, x, y), Num((x + 2) % 3, (y + 1) % 2)) << x << "," << y;

    // Offset (3, 0) with the checkerboard: tiles start at x = 3 - 128.
    CDib wide = Make(200, 10);
    // With no tile given, the checkerboard is used.
    wide.FillTiled(3, 0, nullptr);
    // Pixel 0 falls in the tile that starts at -125, at its column 125.
    EXPECT_EQ(Px(wide, 0, 0), Px(g_checkerboard, 125, 0));
    EXPECT_EQ(Px(wide, 3, 0), Px(g_checkerboard, 0, 0));
    EXPECT_EQ(Px(wide, 199, 9), Px(g_checkerboard, (199 - 3) % 128, 9));

    CDib negative = Make(5, 5);
    negative.FillTiled(-1, -4, &tile);
    // With negative offsets the phase wraps the same way: x 0 maps to tile column 1, and y 0 to
    // row 4 % 2 = 0.
    EXPECT_EQ(Px(negative, 0, 0), Num(1, 0));
}

TEST(DibCopies, CopyToAndAssign)
{
    CDib src = Numbered(3, 2, false);
    // Both a null target and an empty source make CopyTo fail.
    EXPECT_FALSE(src.CopyTo(nullptr));
    CDib empty;
    CDib dst;
    EXPECT_FALSE(empty.CopyTo(&dst));

    ASSERT_TRUE(src.CopyTo(&dst));
    // Copying into an empty target gives it the source's storage kind.
    EXPECT_FALSE(dst.IsMemoryOnly());
    EXPECT_EQ(Px(dst, 2, 1), Num(2, 1));

    CDib same = Make(3, 2, 0, true);
    same.m_clipRect = RECT { 1, 1, 2, 2 };
    // A target of the same size keeps its clip rectangle and its storage kind.
    ASSERT_TRUE(src.CopyTo(&same));
    EXPECT_EQ(same.m_clipRect, (RECT { 1, 1, 2, 2 }));
    EXPECT_TRUE(same.IsMemoryOnly());
    EXPECT_EQ(Px(same, 0, 0), Num(0, 0));

    CDib other = Make(9, 9);
    // Assign rebuilds the target at the source's size.
    ASSERT_TRUE(other.Assign(&src));
    EXPECT_EQ(other.GetWidth(), 3);
    EXPECT_EQ(Px(other, 1, 1), Num(1, 1));
    EXPECT_FALSE(other.Assign(nullptr));
}

TEST(DibCopies, CopyFromIsCutToBounds)
{
    CDib src = Numbered(4, 4);
    struct Case
    {
        int x, y;
    };
    // Offsets cover overlaps on every side, placements wholly outside, and positions far away, up
    // to near INT_MAX.
    const Case cases[]
        = { { 0, 0 }, { 2, 1 }, { -1, -2 }, { -4, 0 }, { 5, 5 }, { -100000, 3 }, { 0x7FFFFFF0, 0 } };
    for (const auto& c : cases) {
        CDib dst = Make(5, 5);
        dst.CopyFrom(&src, c.x, c.y);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                // Destination (x, y) must hold source (x - c.x, y - c.y) when that lies in the 4x4
                // source, and 0 otherwise.
                int sx = x - c.x, sy = y - c.y;
                bool inside = sx >= 0 && sy >= 0 && sx < 4 && sy < 4;
                ASSERT_EQ(Px(dst, x, y), inside ? Num(sx, sy) : 0u)
                    << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
}

TEST(DibCopies, PasteToBlendsAndClipsBySourceClip)
{
    CDib src = Make(3, 3, 0x80FFFFFF);
    src.SetPixel(1, 1, 0x00000000);
    CDib dst = Make(4, 4, 0xFF000000);
    dst.m_clipRect = RECT { 0, 0, 1, 1 };
    // At (2, -1) source row 1 lands on destination row 0, so the transparent source (1, 1) falls
    // on (3, 0).
    src.PasteTo(&dst, 2, -1);
    EXPECT_EQ(dst.m_clipRect, (RECT { 0, 0, 1, 1 })); // restored
    EXPECT_EQ(Px(dst, 2, 0), BlendColors(0xFF000000, 0x80FFFFFF));
    EXPECT_EQ(Px(dst, 3, 0), 0x00000000u); // transparent source pixel erases
    EXPECT_EQ(Px(dst, 3, 1), BlendColors(0xFF000000, 0x80FFFFFF));
    EXPECT_EQ(Px(dst, 1, 0), 0xFF000000u);
    // (2, 2) would need source row 3, below the 3-row source, so it keeps its old value.
    EXPECT_EQ(Px(dst, 2, 2), 0xFF000000u);

    // A source whose clip rectangle is empty makes the covered pixels transparent.
    CDib clipped = Make(2, 2, 0xFFFFFFFF);
    // An all-zero clip rectangle leaves no source pixel inside it, so every covered pixel is
    // erased.
    clipped.m_clipRect = RECT {};
    CDib under = Make(3, 3, 0xFF123456);
    clipped.PasteTo(&under, 1, 1);
    EXPECT_EQ(Px(under, 2, 2), 0x00123456u);
    EXPECT_EQ(Px(under, 0, 0), 0xFF123456u);
}

// Every placement of a paste, pixel by pixel against the rule: each destination pixel covered
// by the source takes the source pixel painted over it (opaque stores, clear erases, the rest
// blends), a source pixel outside the source's clip counting as transparent black; the
// destination's clip rectangle plays no part and is kept.
TEST(DibCopies, PasteToMatchesThePixelRuleAtEveryPlacement)
{
    struct Case
    {
        int sw, sh, x, y;
        RECT sourceClip; // left kUnsetRectLeft: the whole source
    };
    // The sentinel here only means the source keeps the clip rectangle Create gave it.
    const RECT whole { kUnsetRectLeft, 0, 0, 0 };
    const Case cases[] = {
        // Inside, up to the far corner.
        { 4, 3, 0, 0, whole },
        { 4, 3, 2, 1, whole },
        { 4, 3, 5, 4, whole },
        { 5, 4, 1, 0, whole },
        // Over the left and top edges, over the right and bottom ones.
        { 4, 3, -2, 0, whole },
        { 4, 3, 0, -2, whole },
        { 4, 3, -3, -2, whole },
        { 4, 3, 4, 0, whole },
        { 4, 3, 0, 5, whole },
        { 4, 3, 6, 5, whole },
        // Larger than the target.
        { 12, 10, -2, -3, whole },
        { 12, 10, 0, 0, whole },
        // Wholly outside.
        { 4, 3, 8, 0, whole },
        { 4, 3, 0, 7, whole },
        { 4, 3, -4, 1, whole },
        { 4, 3, 1, -3, whole },
        { 4, 3, -100000, 0, whole },
        { 4, 3, 0x7FFFFFF0, 0x7FFFFFF0, whole },
        // The source's clip rectangle: inside it, larger than the source, empty.
        { 5, 4, 1, 1, RECT { 1, 1, 4, 3 } },
        { 12, 10, -2, -1, RECT { 3, 2, 9, 6 } },
        { 5, 4, 2, 2, RECT { -5, -5, 20, 20 } },
        { 5, 4, 0, 0, RECT {} },
    };
    constexpr int kW = 8, kH = 7;
    for (const Case& c : cases) {
        CDib src = qn::test::MixedImage(c.sw, c.sh, 1);
        if (c.sourceClip.left != kUnsetRectLeft)
            src.m_clipRect = c.sourceClip;
        const CDib before = qn::test::MixedImage(kW, kH, 2);
        CDib dst = Make(kW, kH);
        // The destination starts as a copy of before, which stays untouched for comparison.
        before.CopyTo(&dst);
        // A small destination clip rectangle, which the paste must neither use nor change.
        dst.m_clipRect = RECT { 1, 1, 2, 2 };
        src.PasteTo(&dst, c.x, c.y);
        EXPECT_EQ(dst.m_clipRect, (RECT { 1, 1, 2, 2 }));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Computed in 64 bits, so offsets near the int limits subtract without overflow.
                const int64_t sx = int64_t(x) - c.x, sy = int64_t(y) - c.y;
                uint32_t expected = Px(before, x, y);
                if (sx >= 0 && sy >= 0 && sx < c.sw && sy < c.sh) {
                    // PtInRect treats the right and bottom edges as outside, like the clip
                    // rectangle.
                    const uint32_t color = PtInRect(src.m_clipRect, POINT { int(sx), int(sy) })
                        ? Px(src, int(sx), int(sy))
                        : 0;
                    const uint32_t a = color >> 24;
                    expected = a == 255 ? color
                        : a == 0        ? expected & 0x00FFFFFF
                                        : BlendColors(expected, color);
                }
                ASSERT_EQ(Px(dst, x, y), expected)
                    << c.sw << "x" << c.sh << " at " << c.x << "," << c.y << ": pixel " << x << "," << y;
            }
    }
}

TEST(DibDraw, StretchCopiesWholeWordsOnlyBetweenSurfaceImages)
{
    CDib src = Numbered(2, 2, false);
    src.SetPixel(1, 1, 0x40ABCDEF);
    CDib dst = Make(4, 4, 0, false);
    RECT whole { 0, 0, 4, 4 };
    // A nonzero result means the image was drawn, 0 that the call was refused.
    EXPECT_EQ(src.Draw(&dst, &whole), 4);
    EXPECT_EQ(Px(dst, 0, 0), Num(0, 0));
    // Stretched from 2x2 to 4x4, each source pixel covers a 2x2 block.
    EXPECT_EQ(Px(dst, 1, 1), Num(0, 0));
    EXPECT_EQ(Px(dst, 2, 0), Num(1, 0));
    EXPECT_EQ(Px(dst, 3, 3), 0x40ABCDEFu); // alpha copied, not blended

    RECT part { 1, 0, 2, 2 };
    RECT target { 0, 0, 1, 1 };
    // Only the part of the source that starts at column 1 is drawn into the one-pixel target,
    // which takes Num(1, 0).
    EXPECT_EQ(src.StretchDraw(&dst, &target, &part), 1);
    EXPECT_EQ(Px(dst, 0, 0), Num(1, 0));

    CDib memory = Numbered(2, 2, true);
    // A memory-only source or target is refused, and a refused target keeps its pixels.
    EXPECT_EQ(memory.Draw(&dst, &whole), 0);
    CDib memoryTarget = Make(4, 4, 0, true);
    EXPECT_EQ(src.Draw(&memoryTarget, &whole), 0);
    EXPECT_EQ(Px(memoryTarget, 0, 0), 0u);
    EXPECT_EQ(src.Draw(nullptr, &whole), 0);
    EXPECT_EQ(src.Draw(&dst, nullptr), 0);
}

TEST(DibTransforms, MirrorFlipRotate)
{
    CDib dib = Numbered(3, 2);
    dib.MirrorHorizontal();
    EXPECT_EQ(Px(dib, 0, 0), Num(2, 0));
    EXPECT_EQ(Px(dib, 2, 1), Num(0, 1));
    dib.FlipVertical();
    EXPECT_EQ(Px(dib, 0, 0), Num(2, 1));

    const uint32_t A = 0xFFAAAAAA, B = 0xFFBBBBBB;
    for (int mode : { 0, 1 }) {
        CDib pair = Make(2, 1, 0, true);
        pair.SetPixel(0, 0, A);
        pair.SetPixel(1, 0, B);
        // Mode 0 turns clockwise and mode 1 the other way; the rotated image is no longer
        // memory-only.
        pair.Rotate(mode);
        ASSERT_EQ(pair.GetWidth(), 1);
        ASSERT_EQ(pair.GetHeight(), 2);
        EXPECT_FALSE(pair.IsMemoryOnly());
        EXPECT_EQ(Px(pair, 0, 0), mode == 0 ? A : B);
        EXPECT_EQ(Px(pair, 0, 1), mode == 0 ? B : A);
    }

    CDib rect = Numbered(3, 2);
    rect.Rotate(0); // clockwise: new (i, j) = old (j, H - 1 - i)
    ASSERT_EQ(rect.GetWidth(), 2);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Px(rect, i, j), Num(j, 1 - i));
    CDib half = Numbered(3, 2);
    // A half turn sends (x, y) to (W - 1 - x, H - 1 - y).
    half.Rotate(2);
    EXPECT_EQ(Px(half, 0, 0), Num(2, 1));
    EXPECT_EQ(Px(half, 2, 1), Num(0, 0));
}

TEST(DibTransforms, AdjustColorsTurnsHueTheWayColourControlsShowIt)
{
    CDib dib = Make(2, 1, 0xFFFF0000); // red
    // Pixels with alpha 0 are skipped.
    dib.SetPixel(1, 0, 0x00FF0000); // invisible: untouched
    // As these cases use it, the arguments are a hue turn in degrees, then lightness, saturation
    // and contrast changes.
    dib.AdjustColors(120, 0, 0, 0);
    EXPECT_EQ(Px(dib, 0, 0), 0xFF00FF00u); // red + 120 degrees is green
    EXPECT_EQ(Px(dib, 1, 0), 0x00FF0000u);

    CDib same = Make(2, 2, 0x80123456);
    same.AdjustColors(0, 0, 0, 0);
    EXPECT_EQ(Px(same, 1, 1), 0x80123456u);

    CDib grey = Make(1, 1, 0xFFFF0000);
    grey.AdjustColors(0, 0, -1, 0);
    EXPECT_EQ(Px(grey, 0, 0), 0xFF4C4C4Cu); // 255 * 30 / 100 = 76

    CDib lighter = Make(1, 1, 0xFF000000);
    lighter.AdjustColors(0, 0.5, 0, 0);
    // Black raised by lightness 0.5 becomes mid grey 0x80.
    EXPECT_EQ(Px(lighter, 0, 0), 0xFF808080u);

    // Contrast spreads the channels away from the mean lightness.
    CDib contrast = Make(2, 1, 0xFF404040);
    contrast.SetPixel(1, 0, 0xFFC0C0C0);
    contrast.AdjustColors(0, 0, 0, 1); // k = 4; bins 2 and 7: mean 0.45 * 255
    const double mean = 0.45 * 255;
    // Each channel's distance from the mean is scaled by 4, rounded and clamped: for 0x40, (64 -
    // 114.75) * 4 + 114.75 = -88.25 gives 0, and 0xC0 clamps to 255.
    auto expected = [&](int c) { return uint32_t(std::clamp((c - mean) * 4 + mean + 0.5, 0.0, 255.0)); };
    EXPECT_EQ(Px(contrast, 0, 0) & 0xFF, expected(0x40));
    EXPECT_EQ(Px(contrast, 1, 0) & 0xFF, expected(0xC0));
}
