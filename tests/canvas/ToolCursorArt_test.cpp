/*
 * Checks the cursor pictures drawn for painting tools. DrawToolCursor fills a ToolCursorPicture
 * with a square image of the asked side and a hotspot, or returns false and leaves the image empty
 * for system cursors. The tests check three things. The hotspot falls on an opaque dark pixel that
 * maps back to the same logical pixel as the picture at kToolCursorSide. Every dark pixel sits
 * inside a light rim, away from the edge. Drawing leaves the global painting options as they were.
 */
#include "canvas/ToolCursorArt.h"
#include "image/PaintOptions.h"

#include <gtest/gtest.h>

namespace {

// Cursors that DrawToolCursor is expected to draw; kSystem below lists those it must refuse.
constexpr CanvasCursor kDrawn[] = { CanvasCursor::Pen, CanvasCursor::Fill, CanvasCursor::Line,
    CanvasCursor::Rectangle, CanvasCursor::Ellipse, CanvasCursor::PickColor, CanvasCursor::Polyline };
constexpr CanvasCursor kSystem[] = { CanvasCursor::Default, CanvasCursor::Arrow, CanvasCursor::SizeNWSE,
    CanvasCursor::SizeNESW, CanvasCursor::SizeNS, CanvasCursor::SizeWE, CanvasCursor::SizeAll };

// Top byte of the pixel, read by these tests as its opacity.
uint32_t Alpha(uint32_t pixel)
{
    return pixel >> 24;
}

bool IsInk(uint32_t pixel)
{
    // Only fully opaque pixels whose low byte is below 0x40 count as ink: 0xFF202020 is ink,
    // 0xFFC0C0C0 and 0x80202020 are not.
    return Alpha(pixel) == 255 && (pixel & 0xFF) < 0x40;
}

} // namespace

TEST(ToolCursorArt, EveryToolCursorActsOnAnInkedPixelAtEachScale)
{
    for (CanvasCursor id : kDrawn) {
        ToolCursorPicture base;
        // The picture at the native side is the reference that every scaled hotspot must map back
        // to.
        ASSERT_TRUE(DrawToolCursor(id, kToolCursorSide, base));
        for (int side : { 32, 48, 64 }) {
            SCOPED_TRACE(testing::Message() << "cursor " << int(id) << " at " << side);
            ToolCursorPicture picture;
            ASSERT_TRUE(DrawToolCursor(id, side, picture));
            ASSERT_EQ(picture.image.GetWidth(), side);
            ASSERT_EQ(picture.image.GetHeight(), side);
            // Mapping back uses integer division. With a base side of 32 and side 64, hotspot x 21
            // gives 21*32/64 = 10, so either scaled pixel 20 or 21 matches base x 10.
            const POINT h = picture.hotspot;
            ASSERT_TRUE(h.x >= 0 && h.y >= 0 && h.x < side && h.y < side) << h.x << ", " << h.y;
            EXPECT_TRUE(IsInk(picture.image.GetPixel(h.x, h.y)))
                << std::hex << picture.image.GetPixel(h.x, h.y);
            // The same logical pixel at every scale: the tool acts where the picture points.
            EXPECT_EQ(h.x * kToolCursorSide / side, base.hotspot.x);
            EXPECT_EQ(h.y * kToolCursorSide / side, base.hotspot.y);
        }
    }
}

TEST(ToolCursorArt, InkIsRimmedInWhiteSoItShowsOnDarkImages)
{
    for (int side : { 32, 64 }) {
        for (CanvasCursor id : kDrawn) {
            SCOPED_TRACE(testing::Message() << "cursor " << int(id) << " at " << side);
            ToolCursorPicture picture;
            ASSERT_TRUE(DrawToolCursor(id, side, picture));
            const CPaintDib& image = picture.image;
            int ink = 0, paper = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const uint32_t pixel = image.GetPixel(x, y);
                    // Rim pixels are those at least half opaque with a low byte of 0xC0 or more,
                    // counted over the whole picture.
                    paper += Alpha(pixel) >= 0x80 && (pixel & 0xFF) >= 0xC0;
                    if (!IsInk(pixel))
                        continue;
                    ++ink;
                    // No solid ink pixel borders the see-through background directly.
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            EXPECT_GT(Alpha(image.GetPixel(x + dx, y + dy)), 0u) << x + dx << ", " << y + dy;
                    // Nor the picture's edge, where the rim would be cut off.
                    EXPECT_TRUE(x > 0 && y > 0 && x < side - 1 && y < side - 1) << x << ", " << y;
                }
            }
            // Both counts must exceed the side length, so a picture of a few stray dots fails.
            EXPECT_GT(ink, side);
            EXPECT_GT(paper, side);
        }
    }
}

TEST(ToolCursorArt, SystemCursorsAreNotDrawnAndOptionsAreKept)
{
    for (CanvasCursor id : kSystem) {
        ToolCursorPicture picture;
        EXPECT_FALSE(DrawToolCursor(id, kToolCursorSide, picture)) << int(id);
        EXPECT_EQ(picture.image.GetWidth(), 0);
    }
    // Options are reset before and after, so the unusual values set here cannot leak into other
    // tests.
    ResetPaintingOptions();
    g_antiAliasing = false;
    g_antiAliasingLevel = 2;
    g_usePatternFill = true;
    ToolCursorPicture picture;
    // The return value is ignored here; only the option globals after the call matter.
    DrawToolCursor(CanvasCursor::Pen, kToolCursorSide, picture);
    EXPECT_FALSE(g_antiAliasing);
    EXPECT_EQ(g_antiAliasingLevel, 2);
    EXPECT_TRUE(g_usePatternFill);
    ResetPaintingOptions();
}
