#include "FakeCanvasHost.h"
#include "canvas/ImagePaintArea.h"
#include "image/PaintOptions.h"

#include <gtest/gtest.h>
#include <string>

using qn::test::CanvasFixture;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;

// Every pixel tells where it came from: blue byte x, green byte y.
uint32_t Source(int x, int y)
{
    return 0xFF000000 | uint32_t(y) << 8 | uint32_t(x);
}

uint32_t Px(const CDib& dib, int x, int y)
{
    return dib.GetPixels()[size_t(y) * size_t(dib.GetStride()) + size_t(x)];
}

std::string Str(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

class CanvasSelection : public testing::Test
{
protected:
    void SetUp() override
    {
        g_antiAliasing = false;
        // Entering the select tool afresh drops what an earlier case left.
        f.canvas.SetTool(TOOL_PEN);
        f.canvas.SetTool(TOOL_SELECT);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                f.image.SetPixel(x, y, Source(x, y));
    }
    // What the canvas shows: the image rebuilt from the base and the layer.
    void Composite() { f.canvas.CompositeFloatingLayer(); }
    void Select(POINT from, POINT to) { f.Stroke({ from, to }); }

    CanvasFixture f;
};

} // namespace

TEST_F(CanvasSelection, RubberBandFromEveryCornerLiftsTheArea)
{
    struct Case
    {
        POINT from, to;
        RECT selection;
    };
    const Case cases[] = {
        { { 5, 5 }, { 10, 12 }, { 5, 5, 11, 13 } }, // from top-left
        { { 10, 5 }, { 5, 12 }, { 5, 5, 11, 13 } }, // from top-right
        { { 5, 12 }, { 10, 5 }, { 5, 5, 11, 13 } }, // from bottom-left
        { { 10, 10 }, { 5, 5 }, { 5, 5, 11, 11 } }, // from bottom-right: 6 x 6
        { { 30, 30 }, { 40, -3 }, { 30, 0, 32, 31 } }, // clamped to the image
    };
    for (const Case& c : cases) {
        SetUp();
        Select(c.from, c.to);
        const RECT s = c.selection;
        ASSERT_EQ(Str(f.canvas.GetSelection()), Str(s)) << Str(RECT { c.from.x, c.from.y, c.to.x, c.to.y });
        const CPaintDib& layer = f.canvas.FloatingLayer();
        ASSERT_EQ(layer.GetWidth(), s.Width());
        ASSERT_EQ(layer.GetHeight(), s.Height());
        EXPECT_EQ(Px(layer, 0, 0), Source(s.left, s.top));
        EXPECT_EQ(Px(layer, s.Width() - 1, s.Height() - 1), Source(s.right - 1, s.bottom - 1));
        // The hole under the layer is transparent; around it the base is untouched.
        EXPECT_EQ(Px(f.canvas.BaseImage(), s.left, s.top), 0u);
        EXPECT_EQ(Px(f.canvas.BaseImage(), s.right - 1, s.bottom - 1), 0u);
        if (s.left > 0) {
            EXPECT_EQ(Px(f.canvas.BaseImage(), s.left - 1, s.top), Source(s.left - 1, s.top));
        }
        // Composited in place, the image looks as before.
        Composite();
        EXPECT_EQ(f.At(s.left, s.top), Source(s.left, s.top));
        EXPECT_EQ(f.image.m_clipRect, s);
        EXPECT_EQ(f.canvas.GetSelectMode(), -1);
    }
}

TEST_F(CanvasSelection, ClickWithoutMovingLeavesNoSelection)
{
    Select({ 7, 7 }, { 7, 7 });
    EXPECT_FALSE(f.canvas.HasSelection());
    EXPECT_EQ(f.canvas.FloatingLayer().GetPixels(), nullptr);
    EXPECT_EQ(f.image.m_clipRect, (RECT { 0, 0, 32, 32 }));
}

TEST_F(CanvasSelection, MovingOutOfTheImageAndBackKeepsThePixelsDroppingOutsideLosesThem)
{
    Select({ 4, 4 }, { 11, 11 }); // 8 x 8 at (4, 4)
    f.Stroke({ { 6, 6 }, { 30, 30 }, { 8, 9 } }); // out to the corner and back by (2, 3)
    Composite();
    EXPECT_EQ(Str(f.canvas.GetSelection()), Str(RECT { 6, 7, 14, 15 }));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(f.At(6 + x, 7 + y), Source(4 + x, 4 + y)) << x << "," << y;
    EXPECT_EQ(f.At(4, 4), 0u); // the hole it left
    EXPECT_EQ(f.image.m_clipRect, (RECT { 6, 7, 14, 15 }));

    // Half out over the right edge, then dropped by a click outside.
    f.Stroke({ { 8, 9 }, { 30, 9 } });
    EXPECT_EQ(Str(f.canvas.GetSelection()), Str(RECT { 28, 7, 36, 15 }));
    EXPECT_EQ(f.image.m_clipRect, (RECT { 28, 7, 32, 15 }));
    Composite();
    Select({ 2, 20 }, { 2, 20 });
    EXPECT_FALSE(f.canvas.HasSelection());
    EXPECT_EQ(f.canvas.FloatingLayer().GetPixels(), nullptr);
    EXPECT_EQ(f.At(31, 7), Source(7, 4));
    // Drawn into the image where it lies; moving the rest back is no longer possible.
    f.canvas.SetTool(TOOL_PEN);
    f.canvas.SetTool(TOOL_SELECT);
    Select({ 28, 7 }, { 31, 14 });
    f.Stroke({ { 29, 8 }, { 25, 8 } });
    Composite();
    EXPECT_EQ(f.At(24 + 3, 7), Source(7, 4));
    EXPECT_EQ(f.At(24 + 4, 7), 0u);
}

TEST_F(CanvasSelection, TransparentModeDecidesWhetherTheLayerBlendsOrReplaces)
{
    for (bool transparent : { true, false }) {
        SetUp();
        f.image.SetPixel(12, 12, 0); // a transparent pixel carried along
        f.canvas.SetTransparentMode(transparent);
        Select({ 12, 12 }, { 15, 15 });
        f.Stroke({ { 13, 13 }, { 21, 21 } });
        Composite();
        EXPECT_EQ(f.At(20, 20), transparent ? Source(20, 20) : 0u);
        EXPECT_EQ(f.At(21, 21), Source(13, 13));
    }
}

TEST_F(CanvasSelection, HandlesResizeFromTheSourceGrabbedAndSetCursors)
{
    Select({ 8, 8 }, { 23, 23 }); // 16 x 16: handles four pixels deep at scale 1
    struct Hit
    {
        POINT at;
        int code;
        CanvasCursor cursor;
    };
    const Hit hits[] = {
        { { 22, 22 }, kHitRight | kHitBottom, CanvasCursor::SizeNWSE },
        { { 8, 8 }, kHitLeft | kHitTop, CanvasCursor::SizeNWSE },
        { { 9, 21 }, kHitLeft | kHitBottom, CanvasCursor::SizeNESW },
        { { 22, 9 }, kHitRight | kHitTop, CanvasCursor::SizeNESW },
        { { 23, 15 }, kHitRight, CanvasCursor::SizeWE },
        { { 8, 15 }, kHitLeft, CanvasCursor::SizeWE },
        { { 15, 23 }, kHitBottom, CanvasCursor::SizeNS },
        { { 15, 8 }, kHitTop, CanvasCursor::SizeNS },
        { { 15, 15 }, kHitInside, CanvasCursor::SizeAll },
        { { 15, 24 }, 0, CanvasCursor::Arrow },
    };
    for (const Hit& h : hits) {
        EXPECT_EQ(f.canvas.HitTestSelection(h.at), h.code) << h.at.x << "," << h.at.y;
        EXPECT_EQ(f.canvas.OnSetCursor(h.at), h.cursor) << h.at.x << "," << h.at.y;
    }

    // The bottom-right handle doubles the layer, nearest pixel by nearest pixel.
    f.host.cursorPos = { 23, 23 };
    f.canvas.OnLButtonDown(kMouseLeft, { 23, 23 });
    EXPECT_EQ(f.host.cursor, CanvasCursor::SizeNWSE);
    f.canvas.OnMouseMove(kMouseLeft, { 39, 39 });
    EXPECT_EQ(Str(f.canvas.GetSelection()), Str(RECT { 8, 8, 40, 40 }));
    EXPECT_EQ(f.canvas.FloatingLayer().GetWidth(), 32);
    EXPECT_EQ(Px(f.canvas.FloatingLayer(), 3, 5), Source(8 + 1, 8 + 2));
    // Down to one pixel and up again: the grabbed source, not the shrunken layer.
    f.canvas.OnMouseMove(kMouseLeft, { 2, 2 });
    EXPECT_EQ(Str(f.canvas.GetSelection()), Str(RECT { 8, 8, 9, 9 }));
    f.canvas.OnMouseMove(kMouseLeft, { 23, 23 });
    f.canvas.OnLButtonUp(0, { 23, 23 });
    Composite();
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            ASSERT_EQ(f.At(x, y), Source(x, y)) << x << "," << y;

    // The top-left handle keeps the bottom-right corner.
    f.Stroke({ { 8, 8 }, { 12, 4 } });
    EXPECT_EQ(Str(f.canvas.GetSelection()), Str(RECT { 12, 4, 24, 24 }));
    EXPECT_EQ(f.canvas.FloatingLayer().GetWidth(), 12);
    EXPECT_EQ(f.canvas.FloatingLayer().GetHeight(), 20);
}

TEST_F(CanvasSelection, CtrlDragLeavesACopyBehind)
{
    Select({ 2, 2 }, { 5, 5 });
    f.Stroke({ { 3, 3 }, { 13, 3 } }, false, kMouseControl);
    Composite();
    EXPECT_EQ(f.At(2, 2), Source(2, 2)); // the copy left behind
    EXPECT_EQ(f.At(12, 2), Source(2, 2)); // the layer moved on
    // A second move without Ctrl leaves no further copy.
    f.Stroke({ { 13, 3 }, { 13, 13 } });
    Composite();
    EXPECT_EQ(f.At(12, 2), Source(12, 2));
    EXPECT_EQ(f.At(12, 12), Source(2, 2));
}

TEST_F(CanvasSelection, UndoPutsAMovedLayerBack)
{
    Select({ 2, 2 }, { 5, 5 });
    f.Stroke({ { 3, 3 }, { 20, 20 } });
    f.canvas.Undo(false, false);
    Composite();
    EXPECT_EQ(Str(f.canvas.GetSelection()), Str(RECT { 2, 2, 6, 6 }));
    EXPECT_EQ(f.At(2, 2), Source(2, 2));
    EXPECT_EQ(f.At(19, 19), Source(19, 19));
    f.canvas.Redo(false);
    Composite();
    EXPECT_EQ(f.At(19, 19), Source(2, 2));
}

// Lifted for a picture that replaces it, the selection floats over its own pixels: the image
// shows the same, the base keeps no hole, the select tool holds the layer, and the lift is no
// undo step of its own.
TEST_F(CanvasSelection, FloatingOverItselfKeepsThePixelsInTheBase)
{
    struct Case
    {
        const char* name;
        int tool; // the tool that holds the selection when it is lifted
        bool moved;
    };
    const Case cases[] = {
        { "kept by another tool", TOOL_PEN, false },
        { "floating", TOOL_SELECT, false },
        { "floating, moved", TOOL_SELECT, true },
    };
    for (const Case& c : cases) {
        SetUp();
        Select({ 4, 4 }, { 11, 11 });
        RECT s { 4, 4, 12, 12 };
        if (c.moved) {
            f.Stroke({ { 7, 7 }, { 17, 19 } });
            s = RECT { 14, 16, 22, 24 };
        }
        f.canvas.SetTool(c.tool);
        Composite();
        CPaintDib shown;
        f.image.CopyTo(&shown);
        const int steps = f.history.nCount;
        f.canvas.FloatSelectionOverItself();
        EXPECT_EQ(f.canvas.GetTool(), TOOL_SELECT) << c.name;
        EXPECT_EQ(f.history.nCount, steps) << c.name;
        ASSERT_EQ(Str(f.canvas.GetSelection()), Str(s)) << c.name;
        const CPaintDib& layer = f.canvas.FloatingLayer();
        ASSERT_EQ(layer.GetWidth(), 8) << c.name;
        EXPECT_EQ(Px(layer, 0, 0), Source(4, 4)) << c.name;
        EXPECT_EQ(Px(layer, 7, 7), Source(11, 11)) << c.name;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(Px(f.canvas.BaseImage(), x, y), Px(shown, x, y)) << c.name << " " << x << "," << y;
                ASSERT_EQ(f.At(x, y), Px(shown, x, y)) << c.name << " " << x << "," << y;
            }
    }
    // Without a selection nothing is lifted.
    SetUp();
    f.canvas.SetTool(TOOL_PEN);
    f.canvas.FloatSelectionOverItself();
    EXPECT_EQ(f.canvas.GetTool(), TOOL_PEN);
    EXPECT_EQ(f.canvas.FloatingLayer().GetPixels(), nullptr);
}

TEST_F(CanvasSelection, AKeptSelectionLimitsTheOtherTools)
{
    Select({ 10, 10 }, { 19, 19 });
    f.canvas.SetTool(TOOL_PEN);
    f.canvas.SetFirstColor(kRed);
    f.canvas.SetPenSize(9);
    f.Stroke({ { 10, 10 } }); // a square dab from (6, 6) to (14, 14)
    EXPECT_EQ(f.At(10, 10), kRed);
    EXPECT_EQ(f.At(14, 14), kRed);
    EXPECT_EQ(f.At(9, 10), Source(9, 10));
    EXPECT_EQ(f.At(10, 6), Source(10, 6));

    f.canvas.SetTool(TOOL_FILLED_RECT);
    f.Stroke({ { 0, 25 }, { 31, 31 } });
    EXPECT_EQ(f.At(15, 26), Source(15, 26));

    // A selection over all of the image limits nothing and is dropped.
    f.canvas.SetTool(TOOL_SELECT);
    Select({ 0, 0 }, { 31, 31 });
    f.canvas.SetTool(TOOL_PEN);
    EXPECT_FALSE(f.canvas.HasSelection());
    EXPECT_EQ(f.image.m_clipRect, (RECT { 0, 0, 32, 32 }));
}

TEST_F(CanvasSelection, DeleteSelectAllAndTargetArea)
{
    // Floating: the lifted pixels go.
    Select({ 2, 2 }, { 5, 5 });
    f.Stroke({ { 3, 3 }, { 13, 3 } });
    EXPECT_TRUE(f.canvas.DeleteSelection());
    EXPECT_FALSE(f.canvas.HasSelection());
    EXPECT_EQ(f.At(12, 2), Source(12, 2));
    EXPECT_EQ(f.At(2, 2), 0u);
    EXPECT_FALSE(f.canvas.DeleteSelection());

    // Kept by another tool: the area is cleared, the last stroke stays.
    Select({ 20, 20 }, { 23, 23 });
    f.canvas.SetTool(TOOL_PEN);
    f.canvas.SetFirstColor(kRed);
    f.Stroke({ { 21, 21 } });
    CDib* target = nullptr;
    RECT area {};
    ASSERT_TRUE(f.canvas.GetTargetArea(&target, &area));
    EXPECT_EQ(target, &f.image);
    EXPECT_EQ(area, (RECT { 20, 20, 24, 24 }));
    EXPECT_TRUE(f.canvas.DeleteSelection());
    EXPECT_EQ(f.At(21, 21), 0u);
    EXPECT_EQ(f.At(19, 21), Source(19, 21));
    f.canvas.Undo(false, false);
    EXPECT_EQ(f.At(21, 21), kRed);

    // Select all floats the whole image; operations then target the layer.
    f.canvas.SelectAll();
    EXPECT_EQ(f.canvas.GetTool(), TOOL_SELECT);
    EXPECT_EQ(f.canvas.GetSelection(), (RECT { 0, 0, 32, 32 }));
    ASSERT_TRUE(f.canvas.GetTargetArea(&target, &area));
    EXPECT_EQ(target, &f.canvas.FloatingLayer());
    EXPECT_EQ(Px(f.canvas.FloatingLayer(), 21, 21), kRed);
    EXPECT_EQ(Px(f.canvas.BaseImage(), 21, 21), 0u);
}
