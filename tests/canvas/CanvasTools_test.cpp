/*
 * Tests the canvas painting tools through a CanvasFixture. Each case sets a tool, colours and
 * sizes on the canvas, drives a press, moves and a release with the fixture's Stroke, then checks
 * image pixels, the history count, and the host's status text and notices. ChangedBox and
 * FirstDifference compare images so that a failure names where it went wrong. The paint options in
 * g_antiAliasing, g_fillPattern, g_usePatternFill and g_antiAliasingLevel are globals shared by
 * all cases, so SetUp turns anti-aliasing off, and the cases that build their own fixture turn it
 * off again.
 */
#include "FakeCanvasHost.h"
#include "canvas/ImagePaintArea.h"
#include "image/PaintOptions.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using qn::test::CanvasFixture;

namespace {

// Pixels are 32-bit with alpha in the top byte, which is how the >> 24 checks below read them.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// Inclusive box of the pixels that differ from the fill; all -1 when none does.
RECT ChangedBox(const CanvasFixture& f, uint32_t fill)
{
    // All -1 marks "nothing found yet", and it is what comes back for an unchanged image; any
    // pixel that is found has x >= 0.
    RECT box { -1, -1, -1, -1 };
    for (int y = 0; y < f.image.GetHeight(); ++y)
        for (int x = 0; x < f.image.GetWidth(); ++x) {
            if (f.At(x, y) == fill)
                continue;
            // The first differing pixel becomes the whole box; only later pixels widen it.
            if (box.left < 0) {
                box = RECT { x, y, x, y };
                continue;
            }
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// The first pixel where two images differ, for a readable failure.
std::string FirstDifference(const CDib& a, const CDib& b)
{
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            // Rows are indexed by stride, not width, in both images; the loops run over a's size,
            // so b must be at least as large.
            const uint32_t pa = a.GetPixels()[y * a.GetStride() + x],
                           pb = b.GetPixels()[y * b.GetStride() + x];
            if (pa != pb)
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    // An empty string means every pixel matched, which is what the tests compare against.
    return "";
}

// A gradient-like fill pattern the tools must or must not paint.
void UsePattern(uint32_t color)
{
    // The pattern is one solid colour, so a pixel painted with the pattern is recognisable by that
    // colour alone.
    g_fillPattern.Create(16, 16, false);
    g_fillPattern.Fill(color);
    g_usePatternFill = true;
}

class CanvasTools : public testing::Test
{
protected:
    // With anti-aliasing off, edge pixels come out as exact colours that the expected values can
    // match.
    void SetUp() override { g_antiAliasing = false; }
    CanvasFixture f;
};

} // namespace

TEST_F(CanvasTools, PenAndEraserDabs)
{
    struct Case
    {
        int tool, size, shape;
        RECT box;
    };
    // Boxes are inclusive. A square of size 2 at 10 covers 10..11. Size 3 is centred, 9..11. Size
    // 4 adds one more to the right and bottom, 9..12. A vertical line of 5 covers rows 8..12.
    const Case cases[] = {
        { TOOL_PEN, 1, kShapeSquare, { 10, 10, 10, 10 } },
        { TOOL_PEN, 2, kShapeSquare, { 10, 10, 11, 11 } },
        { TOOL_PEN, 3, kShapeSquare, { 9, 9, 11, 11 } },
        { TOOL_PEN, 4, kShapeSquare, { 9, 9, 12, 12 } },
        { TOOL_PEN, 5, kShapeVerticalLine, { 10, 8, 10, 12 } },
        { TOOL_PEN, 4, kShapeHorizontalLine, { 9, 10, 12, 10 } },
        { TOOL_PEN, 1, kShapeVerticalLine, { 10, 10, 10, 10 } },
        { TOOL_ERASER, 4, kShapeSquare, { 9, 9, 12, 12 } },
        { TOOL_ERASER, 3, kShapeDiagonalLine, { 9, 9, 11, 11 } },
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, so every dab lands on an untouched image.
        CanvasFixture g;
        g_antiAliasing = false;
        g.canvas.SetTool(c.tool);
        g.canvas.SetPenSize(c.size);
        SPaintSettings paint = g.canvas.GetPaintSettings();
        // Setting both shapes lets one table serve the pen and the eraser.
        paint.penShape = paint.eraserShape = c.shape;
        paint.antiAliasing = false;
        g.canvas.SetPaintSettings(paint);
        g.canvas.SetFirstColor(kBlack);
        g.Stroke({ { 10, 10 } });
        EXPECT_EQ(ChangedBox(g, kWhite), c.box)
            << "tool " << c.tool << " size " << c.size << " shape " << c.shape;
        // The bottom-right corner of the box must be painted too: with alpha 0 by the eraser, or
        // opaque black by the pen.
        const uint32_t corner = g.At(c.box.right, c.box.bottom);
        if (c.tool == TOOL_ERASER)
            EXPECT_EQ(corner >> 24, 0u);
        else
            EXPECT_EQ(corner, kBlack);
    }
}

// A move over several image pixels lays the brush on every pixel of the line between the
// points, each pixel once: a half-transparent pen leaves one blend where its dabs overlap.
TEST_F(CanvasTools, PenJoinsItsPointsPaintingEachPixelOnce)
{
    f.image.Fill(0);
    f.canvas.SetViewSize(200, 200);
    // Client points map to image pixels as (c - 35) / 4. So 43, 44, 45 and 46 all fall in pixel 2,
    // and 55 falls in pixel 5: the first three points share pixel (2, 2).
    f.canvas.SetZoom(4); // client = 35 + 4 * image
    f.canvas.SetFirstColor(0x80FF0000);
    f.Stroke({ { 35 + 8, 35 + 8 }, { 35 + 9, 35 + 10 }, { 35 + 11, 35 + 11 }, { 35 + 20, 35 + 8 } });
    // The pen's alpha is 0x80 over a transparent image, so a second dab would blend again and
    // change the value; the exact value proves a single dab.
    EXPECT_EQ(f.At(2, 2), 0x80FF0000u); // one dab, however often the pointer moved inside the pixel
    EXPECT_EQ(f.At(3, 2), 0x80FF0000u);
    EXPECT_EQ(f.At(5, 2), 0x80FF0000u);
    EXPECT_EQ(f.At(6, 2), 0u);
    EXPECT_EQ(f.history.nCount, 2);

    f.image.Fill(0);
    f.canvas.SetViewSize(33, 33);
    f.canvas.SetZoom(1);
    f.canvas.SetPenSize(4);
    // At zoom 1 in a 33-pixel view, client points are image pixels, as the press's dab of 1..4,
    // 19..22 around (2, 20) shows.
    f.Stroke({ { 2, 20 }, { 25, 29 } });
    // Outside the press's dab (1..4, 19..22), which the move's first dabs cover again.
    for (int y = 0; y < 32; ++y)
        for (int x = 5; x < 32; ++x)
            ASSERT_TRUE(f.At(x, y) == 0 || f.At(x, y) == 0x80FF0000u) << x << ", " << y;
    // The line from (2, 20) to (25, 29) passes x = 14 at y = 20 + 12 * 9 / 23 ≈ 24.7, which rounds
    // to 25.
    EXPECT_EQ(f.At(14, 25), 0x80FF0000u);
}

// Pen, eraser, blur and colour replacement: a drag from (2, 2) to (12, 7) in one event
// changes every pixel of the line between them.
TEST_F(CanvasTools, BrushStrokesAreConnected)
{
    for (const int tool : { TOOL_PEN, TOOL_ERASER, TOOL_BLUR, TOOL_REPLACE_COLORS }) {
        SCOPED_TRACE(tool);
        CanvasFixture g;
        g.image.FillChecker(1, kRed, kGreen);
        CPaintDib original;
        g.image.CopyTo(&original);
        g.canvas.SetTool(tool);
        // Colour replacement turns the first colour, red, into the second, blue; the other tools
        // paint black.
        g.canvas.SetFirstColor(tool == TOOL_REPLACE_COLORS ? kRed : kBlack);
        g.canvas.SetSecondColor(kBlue);
        g.canvas.SetReplaceParams(10, 20, true);
        g.Stroke({ { 2, 2 }, { 12, 7 } });
        for (int x = 2; x <= 12; ++x) {
            // The slope is 5/10, rounded half up. For x = 3: (10 + 10) / 20 = 1, so y = 3. For x =
            // 12: (100 + 10) / 20 = 5, so y = 7.
            const int y = 2 + ((x - 2) * 5 * 2 + 10) / 20; // the line's pixel in this column
            const bool red = original.GetPixels()[y * original.GetStride() + x] == kRed;
            // Replacement only changes red pixels, so the green checker cells on the line are
            // expected to stay.
            if (tool == TOOL_REPLACE_COLORS && !red)
                continue;
            EXPECT_NE(g.At(x, y), original.GetPixels()[y * original.GetStride() + x]) << x << ", " << y;
        }
        // (13, 7) is one column past the release point, so the stroke must not reach it.
        EXPECT_EQ(g.At(13, 7), original.GetPixels()[7 * original.GetStride() + 13]);
    }
}

// Blurring twice smooths more than once: where the dabs of one move overlap, a pixel is
// blurred as by one of them.
TEST_F(CanvasTools, BlurStrokesBlurEachPixelOnce)
{
    f.image.FillChecker(1, kRed, kBlue);
    CPaintDib once;
    f.image.CopyTo(&once);
    // The reference blurs once over the area around (7, 2). The stroke's overlapping size-3 dabs
    // all cover (7, 2), yet the result must equal this single blur.
    once.BlurRect(6, 1, 8, 3, 255, true);
    f.canvas.SetTool(TOOL_BLUR);
    f.canvas.SetPenSize(3);
    f.canvas.SetFirstColor(kBlack);
    f.Stroke({ { 2, 2 }, { 12, 2 } });
    EXPECT_EQ(f.At(7, 2), once.GetPixels()[2 * once.GetStride() + 7]);
}

TEST_F(CanvasTools, RectanglesFromAnyCorner)
{
    const std::pair<POINT, POINT> drags[] = {
        { { 8, 8 }, { 2, 3 } },
        { { 2, 3 }, { 8, 8 } },
        { { 2, 8 }, { 8, 3 } },
        { { 8, 3 }, { 2, 8 } },
    };
    // Each drag joins the same two corners in a different order, with a move to (5, 5) between
    // that must leave no mark of its own.
    for (auto [from, to] : drags) {
        CanvasFixture g;
        g_antiAliasing = false;
        g.canvas.SetTool(TOOL_FILLED_RECT);
        g.canvas.SetFirstColor(kBlue);
        g.Stroke({ from, { 5, 5 }, to });
        EXPECT_EQ(ChangedBox(g, kWhite), (RECT { 2, 3, 8, 8 })) << from.x << "," << from.y;
        EXPECT_EQ(g.At(5, 5), kBlue);
        // The status shows the inclusive size: 8 - 2 + 1 = 7 wide and 8 - 3 + 1 = 6 high.
        EXPECT_EQ(g.host.status[1], "7, 6");
    }
}

TEST_F(CanvasTools, EllipsesWithCtrlAndShift)
{
    struct Case
    {
        int tool;
        POINT from, to;
        unsigned flags;
        RECT drawn; // inclusive, as the primitive takes it
    };
    // With Ctrl, the outline case grows to the longer side, 11, while the filled case shrinks to
    // the shorter side, 5. Shift mirrors the drag about the press: (10, 10) to (14, 13) spans
    // 6..14 and 7..13.
    const Case cases[] = {
        { TOOL_ELLIPSE, { 5, 5 }, { 15, 9 }, 0, { 5, 5, 15, 9 } },
        { TOOL_ELLIPSE, { 5, 5 }, { 15, 9 }, kMouseControl, { 5, 5, 15, 15 } },
        { TOOL_FILLED_ELLIPSE, { 5, 5 }, { 15, 9 }, kMouseControl, { 5, 5, 9, 9 } },
        { TOOL_ELLIPSE, { 10, 10 }, { 14, 13 }, kMouseShift, { 6, 7, 14, 13 } },
        { TOOL_FILLED_ELLIPSE, { 14, 13 }, { 10, 10 }, 0, { 10, 10, 14, 13 } },
    };
    for (const Case& c : cases) {
        CanvasFixture g;
        g_antiAliasing = false;
        g.canvas.SetTool(c.tool);
        g.canvas.SetFirstColor(kBlue);
        g.canvas.SetPenSize(2);
        g.Stroke({ c.from, c.to }, false, c.flags);

        // The reference is drawn by the same primitives on a fresh white image, so the comparison
        // is pixel-exact.
        CPaintDib expected;
        expected.Create(32, 32, false);
        expected.Fill(kWhite);
        if (c.tool == TOOL_ELLIPSE)
            expected.DrawEllipse(c.drawn.left, c.drawn.top, c.drawn.right, c.drawn.bottom, kBlue, 2);
        else
            expected.FillEllipse(c.drawn.left, c.drawn.top, c.drawn.right, c.drawn.bottom, kBlue);
        EXPECT_EQ(FirstDifference(g.image, expected), "") << "tool " << c.tool << " flags " << c.flags;
        // For example, the first case shows 15 - 5 + 1 = 11 and 9 - 5 + 1 = 5.
        EXPECT_EQ(g.host.status[1],
            std::to_string(c.drawn.right - c.drawn.left + 1) + ", "
                + std::to_string(c.drawn.bottom - c.drawn.top + 1));
    }
}

TEST_F(CanvasTools, LinesAreRedrawnFromTheImageAtThePress)
{
    f.canvas.SetTool(TOOL_LINE);
    f.canvas.SetFirstColor(kBlack);
    // Only the release point (10, 2) counts, and the earlier previews are gone, so a single
    // horizontal line is left on row 2 from x = 2 to 10.
    f.Stroke({ { 2, 2 }, { 10, 10 }, { 20, 25 }, { 10, 2 } });
    EXPECT_EQ(ChangedBox(f, kWhite), (RECT { 2, 2, 10, 2 }));
}

TEST_F(CanvasTools, FillAtTheReleasePoint)
{
    f.image.FillRect(0, 0, 15, 31, kRed);
    f.canvas.SetTool(TOOL_FILL);
    f.canvas.SetFirstColor(kBlue);
    // The press lands in the red band, but the release lands in the white area to its right. (16,
    // 0) belongs to that same white region, so the fill starts where the button is released.
    f.Stroke({ { 2, 2 }, { 10, 10 }, { 20, 20 } });
    EXPECT_EQ(f.At(2, 2), kRed);
    EXPECT_EQ(f.At(20, 20), kBlue);
    EXPECT_EQ(f.At(16, 0), kBlue);
    EXPECT_EQ(f.history.nCount, 2);
}

TEST_F(CanvasTools, RightButtonStrokesPaintTheSecondColourWithoutThePattern)
{
    UsePattern(kGreen);
    f.canvas.SetPenSize(3);
    f.canvas.SetSecondColor(kBlue);
    // The true argument strokes with the right button.
    f.Stroke({ { 5, 5 }, { 12, 5 } }, true);
    EXPECT_EQ(f.At(5, 5), kBlue);
    EXPECT_EQ(f.At(12, 5), kBlue);
    // The global pattern switch stays on; the right button only bypasses it for its own stroke.
    EXPECT_TRUE(g_usePatternFill);

    f.canvas.SetTool(TOOL_FILL);
    f.Stroke({ { 20, 20 } }, true);
    EXPECT_EQ(f.At(20, 20), kBlue);
    EXPECT_TRUE(g_usePatternFill);

    // The left button paints the pattern.
    f.canvas.SetTool(TOOL_PEN);
    f.Stroke({ { 5, 20 } });
    // Green here can only come from the pattern.
    EXPECT_EQ(f.At(5, 20), kGreen);
}

TEST_F(CanvasTools, TheEraserErasesWithAPatternActive)
{
    UsePattern(kGreen);
    f.canvas.SetTool(TOOL_ERASER);
    f.canvas.SetPenSize(2);
    // A size-2 dab at (9, 9) covers 9..10, so (10, 10) is erased too; (5, 9) is off the diagonal
    // and stays white.
    f.Stroke({ { 5, 5 }, { 9, 9 } });
    EXPECT_EQ(f.At(5, 5) >> 24, 0u);
    EXPECT_EQ(f.At(7, 7) >> 24, 0u);
    EXPECT_EQ(f.At(10, 10) >> 24, 0u);
    EXPECT_EQ(f.At(5, 9), kWhite);
}

TEST_F(CanvasTools, PickingColours)
{
    f.image.SetPixel(3, 3, 0xC0123456);
    f.image.SetPixel(4, 4, 0x00ABCDEF);
    f.canvas.SetFirstColor(0xFF102030);
    const int undoPosition = f.history.nCount;

    f.canvas.SetTool(TOOL_PICK_COLOR);
    f.Stroke({ { 3, 3 } });
    // The alpha is picked as well. The one-shot tool hands back to the pen, adds no undo step, and
    // sends a single change notice.
    EXPECT_EQ(f.canvas.GetFirstColor(), 0xC0123456u);
    EXPECT_EQ(f.canvas.GetTool(), TOOL_PEN);
    EXPECT_EQ(f.history.nCount, undoPosition);
    EXPECT_EQ(f.host.notices, std::vector<int> { kCanvasNoticeChanged });

    // A transparent pixel only makes the colour transparent.
    f.canvas.SetTool(TOOL_PICK_COLOR);
    f.Stroke({ { 4, 4 } });
    // The first colour keeps its previous RGB, 0x123456, and takes only the zero alpha.
    EXPECT_EQ(f.canvas.GetFirstColor(), 0x00123456u);

    // The right button picks the second colour and adds an undo step.
    f.canvas.SetTool(TOOL_PICK_COLOR);
    f.Stroke({ { 3, 3 } }, true);
    EXPECT_EQ(f.canvas.GetSecondColor(), 0xC0123456u);
    EXPECT_EQ(f.history.nCount, undoPosition + 1);

    // Ctrl picks the background; outside the image nothing happens and the tool stays.
    f.canvas.SetTool(TOOL_PICK_COLOR);
    f.Stroke({ { 3, 3 } }, false, kMouseControl);
    // The background is kept in GDI byte order: red 0x12, green 0x34 and blue 0x56 become
    // 0x563412.
    EXPECT_EQ(f.canvas.GetBackgroundColor(), 0x563412u);
    f.canvas.SetTool(TOOL_PICK_COLOR);
    f.host.notices.clear();
    // x = 32 is one past the 32-pixel-wide image.
    f.Stroke({ { 32, 3 } });
    EXPECT_EQ(f.canvas.GetTool(), TOOL_PICK_COLOR);
    EXPECT_TRUE(f.host.notices.empty());
}

TEST_F(CanvasTools, TheHotspotIsSetInsideTheImageAndAnnounced)
{
    f.canvas.SetTool(TOOL_LINE);
    f.canvas.SetTool(TOOL_HOTSPOT);
    const int undoPosition = f.history.nCount;
    // The right button sets the hotspot as well. The tool returns to the line, and neither the
    // history nor the pixels change.
    f.Stroke({ { 5, 7 } }, true);
    EXPECT_EQ(f.canvas.GetAnchorPoint(), (POINT { 5, 7 }));
    EXPECT_EQ(f.canvas.GetTool(), TOOL_LINE);
    EXPECT_EQ(f.host.notices, std::vector<int> { kCanvasNoticeHotspot });
    EXPECT_EQ(f.history.nCount, undoPosition);
    EXPECT_EQ(f.At(5, 7), kWhite);

    f.canvas.SetTool(TOOL_HOTSPOT);
    f.canvas.SetViewSize(200, 200);
    f.canvas.SetZoom(1);
    f.Stroke({ { 190, 2 } });
    // A press right of the image and above its top is clamped on both axes, to (31, 0).
    EXPECT_EQ(f.canvas.GetAnchorPoint(), (POINT { 31, 0 }));
}

TEST_F(CanvasTools, FiguresPlaceVerticesUpToTheTableSize)
{
    f.canvas.SetTool(TOOL_POLYLINE);
    f.canvas.SetFirstColor(kBlack);
    const int undoPosition = f.history.nCount;
    f.Stroke({ { 2, 2 } });
    EXPECT_EQ(f.canvas.GetVertexCount(), 1);
    EXPECT_EQ(f.history.nCount, undoPosition + 2); // the press and the first vertex each take one
    f.Stroke({ { 20, 2 } });
    f.host.cursorPos = { 20, 20 };
    // Hovering previews the open figure from the last vertex to the pointer, here the segment from
    // (20, 2) down to (20, 20).
    f.canvas.OnMouseMove(0, { 20, 20 }); // hovering draws the figure to the moving point
    EXPECT_EQ(f.At(11, 2), kBlack);
    EXPECT_EQ(f.At(20, 11), kBlack);
    // Removing the vertex also removes the preview drawn through it.
    f.canvas.RemoveLastPolyPoint();
    EXPECT_EQ(f.canvas.GetVertexCount(), 1);
    EXPECT_EQ(f.At(11, 2), kWhite);

    // The 200 additions exceed the vertex table.
    for (int i = 0; i < 200; ++i) {
        f.host.cursorPos = { i % 32, (i / 32) * 4 };
        f.canvas.AddPolyPoint();
    }
    // The count stops one below kMaxPolyVertices, however many vertices are added.
    EXPECT_EQ(f.canvas.GetVertexCount(), kMaxPolyVertices - 1);
    f.host.cursorPos = { 30, 30 };
    f.canvas.OnMouseMove(0, { 30, 30 });
    // A double-click ends the figure and empties the vertex list.
    f.canvas.OnLButtonDblClk(kMouseLeft, { 30, 30 });
    EXPECT_EQ(f.canvas.GetVertexCount(), 0);
}

TEST_F(CanvasTools, LockedChannelsDoNotChangeWhilePainting)
{
    f.image.Fill(kRed);
    // The mask locks red. Painting blue over red therefore keeps red 0xFF and takes blue 0xFF,
    // giving 0xFFFF00FF.
    f.canvas.SetLockedChannels(0x00FF0000);
    f.canvas.SetFirstColor(kBlue);
    f.Stroke({ { 4, 4 } });
    EXPECT_EQ(f.At(4, 4), 0xFFFF00FFu);

    // An alpha lock holds during painting in transparent mode only.
    f.canvas.SetLockedChannels(0xFF000000);
    f.canvas.SetTool(TOOL_ERASER);
    f.canvas.SetTransparentMode(true);
    f.Stroke({ { 10, 10 } });
    EXPECT_EQ(f.At(10, 10) >> 24, 0xFFu);
    f.canvas.SetTransparentMode(false);
    f.Stroke({ { 12, 12 } });
    // Outside transparent mode the alpha lock is ignored, and the eraser clears alpha.
    EXPECT_EQ(f.At(12, 12) >> 24, 0u);
}

TEST_F(CanvasTools, ReplacingColoursMatchesOnTheImageAtThePress)
{
    f.image.FillRect(0, 0, 31, 15, kRed);
    f.image.SetPixel(5, 5, kGreen);
    f.image.SetPixel(6, 5, 0x40FF0000);
    f.canvas.SetTool(TOOL_REPLACE_COLORS);
    f.canvas.SetPenSize(5);
    f.canvas.SetFirstColor(kRed);
    f.canvas.SetSecondColor(kBlue);
    f.canvas.SetReplaceParams(10, 20, true);
    f.Stroke({ { 5, 5 }, { 6, 6 } });
    EXPECT_EQ(f.At(4, 4), kBlue);
    EXPECT_EQ(f.At(8, 8), kBlue);
    EXPECT_EQ(f.At(5, 5), kGreen);
    // The pixel is still matched as red despite its 0x40 alpha; it takes blue's RGB but keeps that
    // alpha.
    EXPECT_EQ(f.At(6, 5), 0x400000FFu); // the pixel keeps its alpha
    EXPECT_EQ(f.At(9, 9), kRed);

    // A transparent target erases the matches.
    f.canvas.SetSecondColor(0x000000FF);
    f.Stroke({ { 20, 10 } });
    EXPECT_EQ(f.At(20, 10), 0u);
    // Row 16 is below the red band, which ends at row 15, so this white pixel is untouched.
    EXPECT_EQ(f.At(20, 16), kWhite);
}

TEST_F(CanvasTools, SubPixelTextPositionsWithAnyAntiAliasingLevel)
{
    g_antiAliasing = true;
    f.canvas.SetTool(TOOL_TEXT);
    // The levels include zero, a negative value and very large ones; none of them may disturb the
    // integer position shown.
    for (int level : { 0, -3, 8, 1000 }) {
        g_antiAliasingLevel = level;
        // Reset to a point off the image, so that the move to (5, 6) differs from the last one.
        g_lastMousePos = POINT { -1, -1 };
        f.canvas.OnMouseMove(0, { 5, 6 });
        EXPECT_EQ(f.host.status[0], "5, 6") << "level " << level;
    }
}

TEST_F(CanvasTools, SwitchingTools)
{
    f.canvas.SetTool(TOOL_LINE);
    EXPECT_EQ(f.canvas.GetPreviousTool(), TOOL_PEN);
    f.canvas.SetTool(TOOL_PICK_COLOR);
    f.canvas.SetTool(TOOL_FILL);
    // The pick-colour tool passed in between, but it is not recorded as the previous tool.
    EXPECT_EQ(f.canvas.GetPreviousTool(), TOOL_LINE); // the one-shot tools are not remembered
    const int before = f.history.nCount;
    f.canvas.SetTool(TOOL_SELECT);
    // Entering the select tool adds a history step.
    EXPECT_EQ(f.history.nCount, before + 1);
    f.canvas.SetTool(99);
    // Tool number 99 is ignored and the current tool stays.
    EXPECT_EQ(f.canvas.GetTool(), TOOL_SELECT);
}

TEST_F(CanvasTools, DraggingOutOfTheCanvasScrollsByAFifthOfTheDistance)
{
    f.canvas.SetViewSize(100, 100);
    f.canvas.SetZoom(10);
    f.canvas.SetTool(TOOL_LINE);
    f.host.cursorPos = { 50, 50 };
    f.canvas.OnLButtonDown(kMouseLeft, { 50, 50 });
    f.host.cursorPos = { 150, 40 };
    f.canvas.OnMouseMove(kMouseLeft, { 150, 40 });
    // The pointer is 50 past the 100-wide view, and a fifth of that scrolls by 10. The next move
    // is 60 past, which adds 12 for a total of 22; y is 12 above the view, but the scroll is
    // already at the top.
    EXPECT_EQ(f.canvas.GetScrollX(), 10);
    EXPECT_EQ(f.canvas.GetScrollY(), 0);
    f.host.cursorPos = { 160, -12 };
    f.canvas.OnMouseMove(kMouseLeft, { 160, -12 });
    EXPECT_EQ(f.canvas.GetScrollX(), 22);
    EXPECT_EQ(f.canvas.GetScrollY(), 0); // already at the top
    f.canvas.OnLButtonUp(0, { 160, -12 });
}
