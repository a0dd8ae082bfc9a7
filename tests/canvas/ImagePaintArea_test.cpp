#include "FakeCanvasHost.h"
#include "canvas/ImagePaintArea.h"

#include <gtest/gtest.h>

using qn::test::CanvasFixture;
using qn::test::FakeCanvasHost;

namespace {

struct ZoomCase
{
    int imageWidth, imageHeight, viewWidth, viewHeight;
    int startLevel;
    int command;
    int expectedLevel;
    double expectedScale;
};

} // namespace

TEST(CanvasView, ZoomLevelsAndScales)
{
    const ZoomCase cases[] = {
        // Exact fit keeps the fraction; pixels stay square with the smaller quotient.
        { 16, 32, 200, 200, ZOOM_FIT, ZOOM_REFRESH, ZOOM_FIT, 6.21875 },
        // Integer fit rounds each quotient down.
        { 16, 32, 200, 200, -1, ZOOM_REFRESH, -1, 6.0 },
        { 16, 16, 200, 200, -5, ZOOM_REFRESH, -1, 12.0 },
        { 32, 32, 700, 700, 1, ZOOM_REFRESH, 1, 1.0 },
        { 32, 32, 700, 700, 10, ZOOM_REFRESH, 10, 10.0 },
        { 32, 32, 700, 700, 11, ZOOM_REFRESH, 11, 15.0 },
        { 32, 32, 700, 700, 12, ZOOM_REFRESH, 12, 20.0 },
        // Zoom in from an exact fit of 3.7 goes to 4; through 10, 15 and 20; no further.
        { 10, 10, 38, 38, ZOOM_FIT, ZOOM_IN, 4, 4.0 },
        { 32, 32, 700, 700, 10, ZOOM_IN, 11, 15.0 },
        { 32, 32, 700, 700, 11, ZOOM_IN, 12, 20.0 },
        { 32, 32, 700, 700, 12, ZOOM_IN, 12, 20.0 },
        // Zoom out from 2.5 goes to 1, from 20 to 15, from 15 to 10, and stays at 1.
        { 10, 10, 26, 26, ZOOM_FIT, ZOOM_OUT, 1, 1.0 },
        { 32, 32, 700, 700, 12, ZOOM_OUT, 11, 15.0 },
        { 32, 32, 700, 700, 11, ZOOM_OUT, 10, 10.0 },
        { 32, 32, 700, 700, 5, ZOOM_OUT, 4, 4.0 },
        { 32, 32, 700, 700, 1, ZOOM_OUT, 1, 1.0 },
        // A level above the last keeps the scale it had.
        { 32, 32, 700, 700, 3, 13, 13, 3.0 },
        // Never a scale of 0: an image larger than the view, or no view yet.
        { 64, 64, 50, 50, -1, ZOOM_REFRESH, -1, 1.0 },
        { 16, 16, 0, 0, -1, ZOOM_REFRESH, -1, 1.0 },
        { 64, 64, 50, 50, -1, 13, 13, 1.0 },
    };
    for (const ZoomCase& c : cases) {
        CanvasFixture f(c.imageWidth, c.imageHeight);
        f.canvas.SetViewSize(c.viewWidth, c.viewHeight);
        f.canvas.SetZoom(c.startLevel);
        f.canvas.SetZoom(c.command);
        EXPECT_EQ(f.canvas.GetZoomLevel(), c.expectedLevel)
            << c.imageWidth << "x" << c.imageHeight << " level " << c.startLevel << " command " << c.command;
        EXPECT_DOUBLE_EQ(f.canvas.GetScale(), c.expectedScale)
            << c.imageWidth << "x" << c.imageHeight << " level " << c.startLevel << " command " << c.command;
    }
}

TEST(CanvasView, ScrollBarsAppearOnlyWhenTheZoomedImageIsLarger)
{
    CanvasFixture f(32, 32);
    f.canvas.SetViewSize(200, 200);
    f.canvas.SetZoom(4); // 129 pixels
    EXPECT_FALSE(f.canvas.HorizontalBar().visible);
    EXPECT_FALSE(f.canvas.VerticalBar().visible);

    f.canvas.SetZoom(10); // 321 pixels: both bars, the client area shrinks by their width
    ASSERT_TRUE(f.canvas.HorizontalBar().visible);
    ASSERT_TRUE(f.canvas.VerticalBar().visible);
    EXPECT_EQ(f.canvas.ClientWidth(), 200 - 16);
    EXPECT_EQ(f.canvas.HorizontalBar().maximum, 321 - 184);

    f.canvas.OnHScroll(ScrollAction::ToEnd);
    EXPECT_EQ(f.canvas.GetScrollX(), 137);
    f.canvas.OnHScroll(ScrollAction::PageForward);
    EXPECT_EQ(f.canvas.GetScrollX(), 137);
    f.canvas.OnVScroll(ScrollAction::ThumbTrack, 50);
    f.canvas.ScrollBy(-60, -20);
    EXPECT_EQ(f.canvas.GetScrollX(), 77);
    EXPECT_EQ(f.canvas.GetScrollY(), 30);
    f.canvas.ScrollBy(-500, 0);
    EXPECT_EQ(f.canvas.GetScrollX(), 0);

    // A wide image only needs the horizontal bar, then the vertical one when the bar took its room.
    CanvasFixture wide(32, 8);
    wide.canvas.SetViewSize(200, 90);
    wide.canvas.SetZoom(10); // 321 x 81, then 81 > 90 - 16
    EXPECT_TRUE(wide.canvas.HorizontalBar().visible);
    EXPECT_TRUE(wide.canvas.VerticalBar().visible);
    wide.canvas.SetViewSize(200, 120);
    wide.canvas.SetZoom(10);
    EXPECT_TRUE(wide.canvas.HorizontalBar().visible);
    EXPECT_FALSE(wide.canvas.VerticalBar().visible);

    // The exact fit never scrolls.
    f.canvas.SetZoom(ZOOM_FIT);
    EXPECT_FALSE(f.canvas.HorizontalBar().visible);
}

TEST(CanvasView, ClientPointsMapToImagePoints)
{
    CanvasFixture f(32, 32);
    f.canvas.SetViewSize(200, 200);
    f.canvas.SetZoom(4); // 129 pixels centred: the image starts at 35
    EXPECT_EQ(f.canvas.ImageOrigin(), (POINT { 35, 35 }));
    struct Case
    {
        POINT client, image;
    };
    const Case cases[] = {
        { { 35, 35 }, { 0, 0 } },
        { { 38, 39 }, { 0, 1 } },
        { { 162, 162 }, { 31, 31 } },
        // The margin maps outside the image on every side.
        { { 34, 35 }, { -1, 0 } },
        { { 35, 32 }, { 0, -1 } },
        { { 163, 100 }, { 32, 16 } },
        { { 0, 199 }, { -9, 41 } },
    };
    for (const Case& c : cases) {
        POINT p = c.client;
        f.canvas.ClientToImage(&p, false);
        EXPECT_EQ(p, c.image) << c.client.x << ", " << c.client.y;
    }

    // Scrolled: the image's top-left lies before the client area.
    f.canvas.SetZoom(10);
    f.canvas.ScrollBy(25, 7);
    POINT p { 0, 0 };
    f.canvas.ClientToImage(&p, false);
    EXPECT_EQ(p, (POINT { 2, 0 }));

    // Sub-pixel units follow the anti-aliasing level, held to 1..16.
    f.canvas.SetZoom(4);
    for (auto [level, expected] :
        { std::pair { 8, 4 * 8 + 4 }, std::pair { 0, 4 }, std::pair { 1000, 4 * 16 + 8 } }) {
        g_antiAliasingLevel = level;
        POINT q { 35 + 4 * 4 + 2, 35 };
        f.canvas.ClientToImage(&q, true);
        EXPECT_EQ(q.x, expected) << "level " << level;
    }
}

TEST(CanvasView, StatusTexts)
{
    CanvasFixture f(8, 8, 0);
    f.image.SetPixel(2, 3, 0x80FF1020);
    f.canvas.UpdateStatusText(2, 3, 0, 0, 0, 0);
    EXPECT_EQ(f.host.status[0], "2, 3");
    EXPECT_EQ(f.host.status[1], "-, -");
    EXPECT_EQ(f.host.status[2], "255, 16, 32, 128");

    f.canvas.UpdateStatusText(4, 4, 0, 0, 0, 0);
    EXPECT_EQ(f.host.status[2], "screen");

    f.canvas.UpdateStatusText(-1, 4, 2, 3, 9, 9);
    EXPECT_EQ(f.host.status[0], "-, -");
    EXPECT_EQ(f.host.status[1], "7, 6");
    EXPECT_EQ(f.host.status[2], "-, -, -, -");
    f.canvas.UpdateStatusText(8, 0, 0, 0, 0, 0);
    EXPECT_EQ(f.host.status[0], "-, -");
}

TEST(CanvasView, HoverTimerStopsWhenThePointerLeavesTheImage)
{
    CanvasFixture f(8, 8);
    f.host.cursorPos = { 3, 3 };
    f.canvas.OnMouseMove(0, { 3, 3 });
    ASSERT_EQ(f.host.timers.count(kHoverTimerId), 1u);
    EXPECT_EQ(f.host.timers[kHoverTimerId], kHoverTimerMs);
    f.canvas.OnTimer(kHoverTimerId);
    EXPECT_TRUE(g_hoverTimerRunning);
    f.host.cursorPos = { 20, 3 };
    f.canvas.OnTimer(kHoverTimerId);
    EXPECT_FALSE(g_hoverTimerRunning);
    EXPECT_EQ(f.host.timers.count(kHoverTimerId), 0u);
    EXPECT_EQ(f.host.status[0], "-, -");
}

TEST(CanvasView, CursorsByTool)
{
    CanvasFixture f(8, 8);
    const std::pair<int, CanvasCursor> cases[] = {
        { TOOL_PEN, CanvasCursor::Pen },
        { TOOL_LINE, CanvasCursor::Line },
        { TOOL_FILLED_RECT, CanvasCursor::Rectangle },
        { TOOL_ELLIPSE, CanvasCursor::Ellipse },
        { TOOL_POLYGON, CanvasCursor::Polyline },
        { TOOL_FILL, CanvasCursor::Fill },
        { TOOL_PICK_COLOR, CanvasCursor::PickColor },
        { TOOL_TEXT, CanvasCursor::Default },
        { TOOL_ERASER, CanvasCursor::Default },
    };
    for (auto [tool, cursor] : cases) {
        f.canvas.SetTool(tool);
        EXPECT_EQ(f.canvas.OnSetCursor({ 2, 2 }), cursor) << "tool " << tool;
    }
    EXPECT_EQ(f.canvas.OnSetCursor({ 40, 2 }), CanvasCursor::Default);
}
