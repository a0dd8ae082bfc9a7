#include "FakeCanvasHost.h"
#include "canvas/ImagePaintArea.h"
#include "image/ImageOps.h"
#include "image/PaintOptions.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using qn::test::CanvasFixture;

namespace {

// Every pixel tells where it started: red holds x, green y, blue a marker.
uint32_t Original(int x, int y)
{
    return 0xFF000040u | (uint32_t(x) << 16) | (uint32_t(y) << 8);
}

void Paint(CPaintDib& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)] = Original(x, y);
}

uint32_t PixelOf(const CDib& image, int x, int y)
{
    return image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)];
}

// The first pixel of image that differs from expect(x, y), or "" when none does.
std::string FirstDifference(const CDib& image, const std::function<uint32_t(int, int)>& expect)
{
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (PixelOf(image, x, y) != expect(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): %08X, expected %08X", x, y, PixelOf(image, x, y),
                    expect(x, y));
                return text;
            }
        }
    }
    return "";
}

enum class Target { WholeImage, SelectedArea, FloatingLayer };

constexpr int kW = 6, kH = 5;
// The selected area of the tables: columns 1..3, rows 1..2.
constexpr RECT kSel { 1, 1, 4, 3 };

struct OpCase
{
    const char* name;
    std::function<void(CImagePaintArea&)> run;
    // Where the pixel shown at (x, y) of a w x h area came from (area coordinates);
    // invert marks it instead.
    std::function<POINT(int x, int y, int w, int h)> from;
    bool inverts;
    bool floatsSelection; // with another tool, the selection is lifted first
};

const OpCase kOps[] = {
    { "flip horizontal", [](CImagePaintArea& c) { c.FlipHorizontal(); },
        [](int x, int y, int w, int) {
            return POINT { w - 1 - x, y };
        },
        false, true },
    { "flip vertical", [](CImagePaintArea& c) { c.FlipVertical(); },
        [](int x, int y, int, int h) {
            return POINT { x, h - 1 - y };
        },
        false, true },
    { "rotate 180", [](CImagePaintArea& c) { c.Rotate(180.0, false, 0); },
        [](int x, int y, int w, int h) {
            return POINT { w - 1 - x, h - 1 - y };
        },
        false, true },
    { "invert", [](CImagePaintArea& c) { c.InvertColors(); },
        [](int x, int y, int, int) {
            return POINT { x, y };
        },
        true, false },
};

// A rubber band over the half-open area lifts it; with keepPen the pen takes
// over afterwards and the selection stays as its painting limit.
void Select(CanvasFixture& f, RECT area, bool keepPen = false)
{
    f.canvas.SetTool(TOOL_SELECT);
    f.Stroke({ { area.left, area.top }, { area.right - 1, area.bottom - 1 } });
    if (keepPen)
        f.canvas.SetTool(TOOL_PEN);
}

void Prepare(CanvasFixture& f, Target target)
{
    if (target == Target::SelectedArea) {
        // Painted after the lift: with the pen, the pixels lifted then are stale
        // and the operation must take what the image shows now.
        Select(f, kSel, true);
        Paint(f.image);
        return;
    }
    Paint(f.image);
    if (target == Target::FloatingLayer)
        Select(f, kSel);
}

} // namespace

TEST(CanvasImageOps, EachOperationChangesItsTargetOnlyAndUndoesInOneStep)
{
    for (const OpCase& op : kOps) {
        for (Target target : { Target::WholeImage, Target::SelectedArea, Target::FloatingLayer }) {
            SCOPED_TRACE(std::string(op.name) + " on target " + std::to_string(int(target)));
            CanvasFixture f(kW, kH);
            Prepare(f, target);
            const int toolBefore = f.canvas.GetTool();
            const int previousBefore = f.canvas.GetPreviousTool();
            const int undoBefore = f.history.nCount;
            op.run(f.canvas);
            f.canvas.CompositeFloatingLayer();

            const RECT area = target == Target::WholeImage ? RECT { 0, 0, kW, kH } : kSel;
            const auto expect = [&](int x, int y) {
                if (!PtInRect(area, POINT { x, y }))
                    return Original(x, y);
                const POINT p = op.from(x - area.left, y - area.top, area.Width(), area.Height());
                const uint32_t source = Original(p.x + area.left, p.y + area.top);
                return op.inverts ? (source ^ 0x00FFFFFFu) : source;
            };
            EXPECT_EQ(FirstDifference(f.image, expect), "");
            EXPECT_EQ(f.history.nCount, undoBefore + 1);
            EXPECT_GT(f.host.invalidations, 0);
            // A kept selection is lifted by the mirrors and turns, never by the inversion.
            const bool lifted = target == Target::SelectedArea && op.floatsSelection;
            EXPECT_EQ(f.canvas.GetTool(), lifted ? TOOL_SELECT : toolBefore);
            EXPECT_EQ(f.canvas.GetPreviousTool(), previousBefore);
            EXPECT_EQ(f.canvas.GetSelection() == kSel, target != Target::WholeImage);

            f.canvas.Undo(true, false);
            f.canvas.CompositeFloatingLayer();
            EXPECT_EQ(FirstDifference(f.image, Original), "");
            EXPECT_EQ(f.canvas.GetTool(), toolBefore);
        }
    }
}

TEST(CanvasImageOps, QuarterTurnOfANonSquareImageChangesItsSizeAndUndoRestoresIt)
{
    CanvasFixture f(16, 24);
    Paint(f.image);
    f.canvas.Rotate(90.0, false, 0);
    ASSERT_EQ(f.image.GetWidth(), 24);
    ASSERT_EQ(f.image.GetHeight(), 16);
    // The top-left pixel goes to the top-right corner; the left column becomes the top row.
    EXPECT_EQ(FirstDifference(f.image, [](int x, int y) { return Original(y, 23 - x); }), "");

    f.canvas.Undo(true, false);
    ASSERT_EQ(f.image.GetWidth(), 16);
    ASSERT_EQ(f.image.GetHeight(), 24);
    EXPECT_EQ(FirstDifference(f.image, Original), "");
    EXPECT_EQ(f.image.m_clipRect, (RECT { 0, 0, 16, 24 }));

    f.canvas.Redo(true);
    EXPECT_EQ(f.image.GetWidth(), 24);
    f.canvas.Undo(true, false);

    f.canvas.Rotate(270.0, false, 0);
    ASSERT_EQ(f.image.GetWidth(), 24);
    EXPECT_EQ(FirstDifference(f.image, [](int x, int y) { return Original(15 - y, x); }), "");
    // The view follows the new size: 24 pixels do not fit the 17-pixel-wide view.
    EXPECT_TRUE(f.canvas.HorizontalBar().visible);
    f.canvas.Rotate(-90.0, false, 0);
    EXPECT_EQ(FirstDifference(f.image, [](int x, int y) { return Original(15 - x, 23 - y); }), "");
}

TEST(CanvasImageOps, QuarterTurnOfASelectionKeepsItsCornerAndExchangesItsSides)
{
    CanvasFixture f(8, 8);
    Paint(f.image);
    Select(f, RECT { 1, 2, 4, 4 }, true); // 3 x 2, kept by the pen
    f.canvas.Rotate(90.0, false, 0);
    EXPECT_EQ(f.canvas.GetTool(), TOOL_SELECT);
    EXPECT_EQ(f.canvas.GetSelection(), (RECT { 1, 2, 3, 5 }));
    EXPECT_EQ(f.image.m_clipRect, (RECT { 1, 2, 3, 5 }));
    ASSERT_EQ(f.canvas.FloatingLayer().GetWidth(), 2);
    ASSERT_EQ(f.canvas.FloatingLayer().GetHeight(), 3);
    f.canvas.CompositeFloatingLayer();
    // Layer pixel (x, y) comes from selected pixel (y, 1 - x); the old area's rest is a hole.
    EXPECT_EQ(f.At(1, 2), Original(1, 3));
    EXPECT_EQ(f.At(2, 2), Original(1, 2));
    EXPECT_EQ(f.At(1, 4), Original(3, 3));
    EXPECT_EQ(f.At(3, 2), 0u);
    EXPECT_EQ(f.At(0, 0), Original(0, 0));

    f.canvas.Undo(true, false);
    EXPECT_EQ(f.canvas.GetSelection(), (RECT { 1, 2, 4, 4 }));
    EXPECT_EQ(f.canvas.GetTool(), TOOL_PEN);
    EXPECT_EQ(FirstDifference(f.image, Original), "");
}

TEST(CanvasImageOps, TurningByZeroLiftsWhatWouldTurn)
{
    CanvasFixture f(6, 4);
    Paint(f.image);
    f.canvas.Rotate(0.0, false, 0);
    EXPECT_EQ(f.canvas.GetTool(), TOOL_SELECT);
    EXPECT_EQ(f.canvas.GetSelection(), (RECT { 0, 0, 6, 4 }));
    ASSERT_EQ(f.canvas.FloatingLayer().GetWidth(), 6);
    EXPECT_EQ(FirstDifference(f.canvas.FloatingLayer(), Original), "");
    EXPECT_EQ(PixelOf(f.canvas.BaseImage(), 5, 3), 0u);
    EXPECT_EQ(FirstDifference(f.image, Original), "");

    // With the select tool and a selection, nothing more happens.
    f.canvas.Rotate(0.0, false, 0);
    EXPECT_EQ(f.canvas.GetSelection(), (RECT { 0, 0, 6, 4 }));
    EXPECT_EQ(FirstDifference(f.canvas.FloatingLayer(), Original), "");
}

TEST(CanvasImageOps, FreeTurnGrowsTheLayerAroundTheOldSelection)
{
    for (bool smooth : { false, true }) {
        SCOPED_TRACE(smooth ? "smooth" : "plain");
        CanvasFixture f(16, 16, 0xFF0000FF);
        g_antiAliasingLevel = 8;
        Select(f, RECT { 0, 0, 10, 10 });
        f.canvas.Rotate(45.0, smooth, 0);

        const CPaintDib& layer = f.canvas.FloatingLayer();
        // The turned square's box is 14 x 14 (trunc of 10 * sqrt 2), centred on the old one.
        ASSERT_EQ(layer.GetWidth(), 14);
        ASSERT_EQ(layer.GetHeight(), 14);
        EXPECT_EQ(f.canvas.GetSelection(), (RECT { -2, -2, 12, 12 }));
        EXPECT_EQ(PixelOf(layer, 7, 7), 0xFF0000FFu);
        EXPECT_EQ(PixelOf(layer, 0, 0), 0u);
        EXPECT_EQ(PixelOf(layer, 13, 13), 0u);
        int partial = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x)
                partial += (PixelOf(layer, x, y) >> 24) != 0 && (PixelOf(layer, x, y) >> 24) != 255;
        EXPECT_EQ(partial > 0, smooth);

        f.canvas.Undo(true, false);
        EXPECT_EQ(f.canvas.GetSelection(), (RECT { 0, 0, 10, 10 }));
        EXPECT_EQ(f.canvas.FloatingLayer().GetWidth(), 10);
    }
}

TEST(CanvasImageOps, FillReplacesOrBlendsAndDropsTheSelection)
{
    CanvasFixture f(4, 4, 0xFF00FF00);
    Select(f, RECT { 1, 1, 3, 3 });
    f.canvas.FillImage(0x00C0C0C0);
    EXPECT_FALSE(f.canvas.HasSelection());
    EXPECT_EQ(f.canvas.FloatingLayer().GetPixels(), nullptr);
    EXPECT_EQ(f.image.m_clipRect, (RECT { 0, 0, 4, 4 }));
    EXPECT_EQ(FirstDifference(f.image, [](int, int) { return 0x00C0C0C0u; }), "");

    f.canvas.FillImage(0xFFFF0000);
    f.canvas.FillImage(0x800000FF);
    EXPECT_EQ(f.At(3, 3), 0xFF7F0080u);

    f.canvas.Undo(true, false);
    f.canvas.Undo(true, false);
    f.canvas.Undo(true, false);
    EXPECT_TRUE(f.canvas.HasSelection());
    f.canvas.CompositeFloatingLayer();
    EXPECT_EQ(f.At(2, 2), 0xFF00FF00u);
}

TEST(CanvasImageOps, FiltersWorkOnTheirTargetWithoutAnUndoStep)
{
    // A single opaque dot spreads under the blur; outside the target nothing changes.
    for (Target target : { Target::WholeImage, Target::SelectedArea, Target::FloatingLayer }) {
        for (bool kernel : { false, true }) {
            SCOPED_TRACE(std::to_string(int(target)) + (kernel ? " kernel" : " blur"));
            CanvasFixture f(8, 8, 0xFF000000);
            f.image.SetPixel(2, 2, 0xFFFFFFFF);
            f.image.SetPixel(6, 6, 0xFFFFFFFF);
            if (target != Target::WholeImage)
                Select(f, RECT { 0, 0, 5, 5 }, target == Target::SelectedArea);
            const int undoBefore = f.history.nCount;
            constexpr double kBox[9] = { 1, 1, 1, 1, 1, 1, 1, 1, 1 };
            f.canvas.ApplyFilter(255, true, kernel ? kBox : nullptr, 3);
            f.canvas.CompositeFloatingLayer();
            EXPECT_EQ(f.history.nCount, undoBefore);
            EXPECT_NE(f.At(3, 3), 0xFF000000u);
            EXPECT_EQ(f.At(3, 3) >> 24, 0xFFu);
            const bool whole = target == Target::WholeImage;
            EXPECT_EQ(f.At(7, 7) != 0xFF000000u, whole);
        }
    }
}

// The edge-preserving blur changes its target area as the image library's blur of that area
// does, in one undo step; a target area wholly off the image changes nothing.
TEST(CanvasImageOps, SmartBlurChangesItsTargetAreaInOneUndoStep)
{
    for (Target target : { Target::WholeImage, Target::SelectedArea }) {
        SCOPED_TRACE(int(target));
        CanvasFixture f(8, 8, 0xFF000000);
        if (target == Target::SelectedArea)
            Select(f, RECT { 0, 0, 5, 5 }, true);
        for (POINT dot : { POINT { 2, 2 }, POINT { 3, 2 }, POINT { 6, 6 } })
            f.image.SetPixel(dot.x, dot.y, 0xFF202020);
        f.image.SetPixel(1, 3, 0xFFFFFFFF); // too far from black to be mixed with it
        CPaintDib expected;
        f.image.CopyTo(&expected);
        SmartBlurRect(
            &expected, target == Target::WholeImage ? RECT { 0, 0, 8, 8 } : RECT { 0, 0, 5, 5 }, 100, 20);
        CPaintDib before;
        f.image.CopyTo(&before);
        const int undoBefore = f.history.nCount;

        f.canvas.SmartBlur(100, 20);
        EXPECT_EQ(FirstDifference(f.image, [&](int x, int y) { return PixelOf(expected, x, y); }), "");
        EXPECT_NE(f.At(2, 3), 0xFF000000u);
        EXPECT_EQ(f.At(1, 3), 0xFFFFFFFFu);
        EXPECT_EQ(f.At(7, 7) != 0xFF000000u, target == Target::WholeImage);
        EXPECT_EQ(f.history.nCount, undoBefore + 1);

        f.canvas.Undo(true, false);
        EXPECT_EQ(FirstDifference(f.image, [&](int x, int y) { return PixelOf(before, x, y); }), "");
    }
}

TEST(CanvasImageOps, ShadowGoesUnderTheLayerWhenThereIsOne)
{
    CanvasFixture f(8, 8, 0);
    f.image.SetPixel(2, 2, 0xFFFFFFFF);
    f.canvas.DrawShadow(0, 1, 1, 0xFF000000, false);
    EXPECT_EQ(f.At(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(f.At(3, 3), 0xFF000000u);
    EXPECT_EQ(f.At(4, 4), 0u);
    EXPECT_EQ(f.history.nCount, 1);

    CanvasFixture g(8, 8, 0);
    g.image.SetPixel(2, 2, 0xFFFFFFFF);
    Select(g, RECT { 0, 0, 4, 4 });
    g.canvas.DrawShadow(0, 1, 1, 0xFF000000, false);
    EXPECT_EQ(PixelOf(g.canvas.FloatingLayer(), 3, 3), 0xFF000000u);
    EXPECT_EQ(PixelOf(g.canvas.BaseImage(), 3, 3), 0u);
}

TEST(CanvasImageOps, LockedChannelsHoldThroughTheCompositeOfAnOperatedLayer)
{
    CanvasFixture f(kW, kH);
    Paint(f.image);
    CDib screen;
    Select(f, kSel);
    f.canvas.SetLockedChannels(0x00FF0000);
    f.canvas.FlipHorizontal();
    f.canvas.DrawItem(&screen);
    // Red (x) stays where it was; green and blue follow the flip.
    EXPECT_EQ(f.At(1, 1), 0xFF000040u | (1u << 16) | (1u << 8));
    EXPECT_EQ(f.At(3, 2), 0xFF000040u | (3u << 16) | (2u << 8));

    // After a lock changed, the next composite takes the locked channel from the base,
    // where the lifted area is a transparent hole.
    f.canvas.RestoreSelectionBase();
    f.canvas.DrawItem(&screen);
    EXPECT_EQ(f.At(1, 1), 0xFF000040u | (1u << 8));
    EXPECT_EQ(f.At(0, 0), Original(0, 0));
}

TEST(CanvasImageOps, RestoringTheBaseNeedsTheSelectToolAndALayer)
{
    CanvasFixture f(kW, kH);
    Paint(f.image);
    // The pen takes over with the selection kept: the image keeps the composite.
    Select(f, kSel, true);
    f.canvas.RestoreSelectionBase();
    EXPECT_EQ(FirstDifference(f.image, Original), "");
    f.canvas.SetTool(TOOL_SELECT); // drops the selection and its layer
    f.canvas.RestoreSelectionBase();
    EXPECT_EQ(FirstDifference(f.image, Original), "");
}
