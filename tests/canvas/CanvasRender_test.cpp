#include "FakeCanvasHost.h"
#include "canvas/ImagePaintArea.h"

#include <gtest/gtest.h>

using qn::test::CanvasFixture;

namespace {

uint32_t At(const CDib& dib, int x, int y)
{
    return dib.GetPixels()[size_t(y) * size_t(dib.GetStride()) + size_t(x)];
}

constexpr uint32_t kMargin = 0xFFC0C0C0;

} // namespace

TEST(CanvasRender, EachImagePixelBecomesAScaleSquareOverTheBackground)
{
    CanvasFixture f(4, 4, 0);
    f.image.SetPixel(1, 2, 0xFF112233);
    f.image.SetPixel(3, 3, 0x80FF0000);
    f.canvas.SetBackgroundColor(0x00FF00); // pure blue as a GDI colour
    f.canvas.SetViewSize(40, 40);
    f.canvas.SetZoom(5); // 21 pixels centred at 9
    CDib target;
    f.canvas.DrawItem(&target);
    ASSERT_EQ(target.GetWidth(), 40);
    EXPECT_EQ(At(target, 7, 20), kMargin);
    EXPECT_EQ(At(target, 9 + 5, 9 + 10), 0xFF112233u);
    EXPECT_EQ(At(target, 9 + 9, 9 + 14), 0xFF112233u);
    EXPECT_EQ(At(target, 9 + 10, 9 + 10), 0xFF00FF00u); // transparent shows the background, opaque
    const uint32_t blended = At(target, 9 + 15, 9 + 15);
    EXPECT_EQ(blended >> 24, 0xFFu);
    EXPECT_GT((blended >> 16) & 0xFF, 0x70u);
    // Without grid, a frame one pixel outside the image.
    EXPECT_EQ(At(target, 8, 8), 0xFF808080u);
    EXPECT_EQ(At(target, 9 + 20, 9 + 20), 0xFF808080u);
}

TEST(CanvasRender, GridFromScaleFourOnly)
{
    CanvasFixture f(10, 10, 0);
    f.host.grid = true;
    f.canvas.SetBackgroundColor(0xC0C0C0);
    const uint32_t grid = 0xFFA8A8A8; // the background darkened by 24
    CDib target;

    f.canvas.SetViewSize(41, 41);
    f.canvas.SetZoom(4);
    f.canvas.DrawItem(&target);
    EXPECT_EQ(At(target, 0, 2), grid);
    EXPECT_EQ(At(target, 4, 2), grid);
    EXPECT_EQ(At(target, 40, 2), grid);
    EXPECT_EQ(At(target, 2, 2), 0xFFC0C0C0u);

    // An exact fit of 3.9 draws no grid.
    f.canvas.SetViewSize(40, 40);
    f.canvas.SetZoom(ZOOM_FIT);
    ASSERT_DOUBLE_EQ(f.canvas.GetScale(), 3.9);
    f.canvas.DrawItem(&target);
    for (int x = 0; x < 39; ++x)
        EXPECT_NE(At(target, x, 2), grid) << x;
}

TEST(CanvasRender, HotspotCrosshairAndBrushBox)
{
    CanvasFixture f(8, 8, 0xFFFFFFFF);
    f.canvas.SetViewSize(81, 81);
    f.canvas.SetZoom(10);
    CDib target;

    f.canvas.SetTool(TOOL_HOTSPOT);
    f.canvas.SetAnchorPoint(2, 5);
    f.canvas.DrawItem(&target);
    EXPECT_EQ(At(target, 25, 55), 0xFFFF0000u);

    // The ellipse tools show a crosshair through the cursor's row and column.
    f.canvas.SetTool(TOOL_ELLIPSE);
    f.host.cursorPos = { 35, 45 };
    f.canvas.DrawItem(&target);
    EXPECT_EQ(At(target, 75, 45), 0xFF000000u);
    EXPECT_EQ(At(target, 35, 5), 0xFF000000u);
    EXPECT_EQ(At(target, 75, 5), 0xFFFFFFFFu);
    f.host.effectDialogOpen = true;
    f.canvas.DrawItem(&target);
    EXPECT_EQ(At(target, 75, 45), 0xFFFFFFFFu);

    // The blur brush box of size 3 around (3, 4): pixels 2..4 and 3..5 outlined.
    f.canvas.SetTool(TOOL_BLUR);
    f.canvas.SetPenSize(3);
    f.canvas.DrawItem(&target);
    EXPECT_EQ(At(target, 20, 45), 0xFF000000u);
    EXPECT_EQ(At(target, 49, 45), 0xFF000000u);
    EXPECT_EQ(At(target, 35, 30), 0xFF000000u);
    EXPECT_EQ(At(target, 35, 59), 0xFF000000u);
    EXPECT_EQ(At(target, 35, 45), 0xFFFFFFFFu);
}

// A zoomed image runs on beyond the view: a cursor beside the canvas (over the
// image strip, say) maps into the image but is not over it, so it leaves no
// crosshair in the view and the hover timer stops; a drag still shows it.
TEST(CanvasRender, ACursorBesideTheViewDrawsNoCrosshair)
{
    CanvasFixture f(16, 16, 0xFFFFFFFF);
    f.canvas.SetViewSize(81, 81);
    f.canvas.SetZoom(10);
    f.canvas.SetTool(TOOL_ELLIPSE);
    CDib target;
    f.host.cursorPos = { 125, 45 }; // image pixel (12, 4), right of the view
    f.host.timers[kHoverTimerId] = 100;
    f.canvas.DrawItem(&target);
    EXPECT_EQ(At(target, 5, 45), 0xFFFFFFFFu);
    f.canvas.OnTimer(kHoverTimerId);
    EXPECT_EQ(f.host.timers.count(kHoverTimerId), 0u);

    f.host.capture = true;
    f.canvas.DrawItem(&target);
    EXPECT_EQ(At(target, 5, 45), 0xFF000000u);
}

TEST(CanvasRender, TheImageStripFollowsEditsButNotScrollingOrHovering)
{
    CanvasFixture f(32, 32);
    f.canvas.SetViewSize(100, 100);
    f.canvas.SetZoom(10);
    CDib target;
    f.canvas.DrawItem(&target);
    const int afterSetImage = f.host.linkedRepaints;
    EXPECT_EQ(afterSetImage, 1);

    f.canvas.OnHScroll(ScrollAction::LineForward);
    f.canvas.DrawItem(&target);
    f.canvas.SetTool(TOOL_ELLIPSE);
    f.canvas.OnMouseMove(0, { 10, 10 });
    f.canvas.OnMouseMove(0, { 30, 10 });
    f.canvas.DrawItem(&target);
    EXPECT_EQ(f.host.linkedRepaints, afterSetImage);

    f.canvas.SetTool(TOOL_PEN);
    f.Stroke({ { 10, 10 }, { 20, 20 } });
    f.canvas.DrawItem(&target);
    EXPECT_EQ(f.host.linkedRepaints, afterSetImage + 1);
}

TEST(CanvasRender, SelectionFrameRunsThroughItsEdgePixels)
{
    CanvasFixture f(8, 8, 0xFF000000);
    f.canvas.SetViewSize(81, 81);
    f.canvas.SetZoom(10);
    // A selection kept as a painting limit, as an undo step brings it back.
    f.history.Push(&f.image, nullptr, TOOL_PEN, RECT { 2, 2, 6, 5 }, 0xC0C0C0);
    f.canvas.Undo(false, false);
    ASSERT_EQ(f.canvas.GetSelection(), (RECT { 2, 2, 6, 5 }));
    EXPECT_EQ(f.image.m_clipRect, (RECT { 2, 2, 6, 5 }));
    CDib target;
    f.canvas.DrawItem(&target);
    EXPECT_EQ(At(target, 25, 25), 0xFFFF0000u); // end pixels of each edge solid red
    EXPECT_EQ(At(target, 55, 45), 0xFFFF0000u);
    EXPECT_EQ(At(target, 40, 25), 0xFF00008Cu); // dotted between them
    EXPECT_EQ(At(target, 41, 25), 0xFFFFFFFFu);
    EXPECT_EQ(At(target, 55, 36), 0xFF00008Cu);
    EXPECT_EQ(At(target, 40, 35), 0xFF000000u); // inside untouched
    f.canvas.UpdateStatusText(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(f.host.status[1], "4, 3");
}
