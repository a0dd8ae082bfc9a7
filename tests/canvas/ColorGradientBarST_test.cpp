/*
 * Tests for the gradient strip control: how its stops fill the 512-entry colour table, how stops
 * are inserted, deleted, moved and reversed, where markers sit and what they answer to, and how
 * mouse, timer and key input change the stops. A RecordingHost counts the bar's Notify calls and
 * keeps the hover timer state, so each test can check how many changes were announced. The last
 * tests cover painting into a CDib and the text form read and written by FormatGradientText,
 * IsGradientText and ParseGradientText.
 */
#include "canvas/ColorGradientBarST.h"

#include "image/Dib.h"

#include <gtest/gtest.h>

namespace {

// Keeps only a count of Notify calls and the last timer request, which is all the tests below
// check.
struct RecordingHost : CGradientBarHost
{
    int notifications = 0;
    bool timer = false;
    void Notify() override { ++notifications; }
    void SetHoverTimer(bool running) override { timer = running; }
};

// A strip 212 pixels wide and 20 high: without a frame a marker's left edge is
// trunc(200 x position), and PositionFromX(x) = round((x - 8) x 1000 / 198) / 1000.
struct Strip
{
    RecordingHost host;
    // Members are built in declaration order, so host already exists when its address is handed to
    // the bar.
    CColorGradientBarST bar { &host };
    Strip() { bar.SetClientRect({ 0, 0, 212, 20 }); }
    // SetStops takes a count and two parallel arrays, so the stops are split into separate colour
    // and position vectors first.
    void Set(std::vector<SGradientStop> stops)
    {
        std::vector<uint32_t> colors;
        std::vector<double> positions;
        for (const SGradientStop& s : stops) {
            colors.push_back(s.color);
            positions.push_back(s.position);
        }
        bar.SetStops(int(stops.size()), colors.data(), positions.data());
    }
    std::vector<double> Positions() const
    {
        std::vector<double> out;
        for (const SGradientStop& s : bar.Stops())
            out.push_back(s.position);
        return out;
    }
};

} // namespace

TEST(ColorGradientBar, NewStripTableRunsFromBlackToWhite)
{
    CColorGradientBarST bar;
    EXPECT_EQ(bar.Table()[0], 0xFF000000u);
    EXPECT_EQ(bar.Table()[256], 0xFF808080u); // 127.5 rounds up
    EXPECT_EQ(bar.Table()[511], 0xFFFFFFFFu);
    // Selection starts on stop 0, and a hover index of -1 means no marker is under the pointer.
    EXPECT_EQ(bar.GetSelectedStop(), 0);
    EXPECT_EQ(bar.GetHoverStop(), -1);
    // GetColorAt reads entry trunc(t x 511); t is held to 0..1.
    EXPECT_EQ(bar.GetColorAt(0.5), bar.Table()[255]);
    EXPECT_EQ(bar.GetColorAt(-3), 0xFF000000u);
    EXPECT_EQ(bar.GetColorAt(7), 0xFFFFFFFFu);
}

// Stops at 0.25, 0.5 and 0.75 own entries 128, 256 and 384; entries before the first stop and
// after the last repeat the outer colours.
TEST(ColorGradientBar, TableHoldsEndColoursBeyondTheOuterStops)
{
    Strip s;
    s.Set({ { 0x00FF0000, 0.25 }, { 0xFF0000FF, 0.5 }, { 0xFF00FF00, 0.75 } });
    EXPECT_EQ(s.bar.Table()[0], 0x00FF0000u);
    EXPECT_EQ(s.bar.Table()[127], 0x00FF0000u);
    EXPECT_EQ(s.bar.Table()[128], 0x00FF0000u); // the first stop's own entry
    // Entry 192 is half way from 0x00FF0000 to 0xFF0000FF, so alpha goes 00 to 80, red FF to 80,
    // green stays 00 and blue goes 00 to 80.
    EXPECT_EQ(s.bar.Table()[192], 0x80800080u); // half way: every channel, alpha too
    EXPECT_EQ(s.bar.Table()[256], 0xFF0000FFu);
    EXPECT_EQ(s.bar.Table()[384], 0xFF00FF00u);
    EXPECT_EQ(s.bar.Table()[511], 0xFF00FF00u);
}

// The strip starts with two stops. InsertStop with true notifies the host, while false inserts
// without notifying but still selects the new stop.
TEST(ColorGradientBar, InsertGoesAfterEqualPositionsAndDeleteKeepsTwo)
{
    Strip s;
    s.bar.InsertStop(1.0, 0xFF112233, true);
    EXPECT_EQ(s.bar.GetSelectedStop(), 2); // after the stop at 1.0
    EXPECT_EQ(s.host.notifications, 1);
    s.bar.InsertStop(0.5, 0xFF445566, false);
    EXPECT_EQ(s.bar.GetSelectedStop(), 1);
    EXPECT_EQ(s.host.notifications, 1);
    s.bar.DeleteSelectedStop();
    EXPECT_EQ(s.bar.Stops().size(), 3u);
    EXPECT_EQ(s.bar.GetSelectedStop(), -1);
    s.bar.DeleteSelectedStop(); // nothing selected
    EXPECT_EQ(s.bar.Stops().size(), 3u);
    s.bar.OnKeyDown(EGradientKey::Right, false);
    s.bar.OnKeyDown(EGradientKey::Delete, false);
    s.bar.OnKeyDown(EGradientKey::Right, false);
    EXPECT_TRUE(s.bar.OnKeyDown(EGradientKey::Delete, false));
    EXPECT_EQ(s.bar.Stops().size(), 2u);
}

// Right moves the selection from stop 0 to stop 1; moving that stop to 0.8 re-sorts the list and
// the selection follows it to index 2.
TEST(ColorGradientBar, MovingTheSelectedStopKeepsTheListSorted)
{
    Strip s;
    s.Set({ { 1, 0.0 }, { 2, 0.3 }, { 3, 0.6 }, { 4, 1.0 } });
    s.bar.OnKeyDown(EGradientKey::Right, false);
    s.bar.SetSelectedStopPosition(0.8);
    EXPECT_EQ(s.Positions(), (std::vector<double> { 0.0, 0.6, 0.8, 1.0 }));
    EXPECT_EQ(s.bar.GetSelectedStop(), 2);
    EXPECT_EQ(s.bar.Stops()[2].color, 2u);
    s.bar.SetSelectedStopPosition(-4);
    EXPECT_EQ(s.bar.GetSelectedStop(), 1); // after the stop already at 0, never before it
    EXPECT_EQ(s.Positions(), (std::vector<double> { 0.0, 0.0, 0.6, 1.0 }));
    // Only the colours are reversed; the positions stay where they were.
    s.bar.ReverseColors();
    EXPECT_EQ(s.bar.Stops()[0].color, 4u);
    EXPECT_EQ(s.bar.Stops()[3].color, 1u);
    EXPECT_EQ(s.Positions(), (std::vector<double> { 0.0, 0.0, 0.6, 1.0 }));
}

// Stop 1 at 0.5 starts at trunc(200 x 0.5) = 100; pixels 100 through 112 hit it and 113 misses.
// PositionFromX(107) is (107 - 8) x 1000 / 198 = 500, so 0.5, and x outside 8..206 is held to 0 or
// 1.
TEST(ColorGradientBar, MarkerGeometry)
{
    Strip s;
    s.Set({ { 1, 0.0 }, { 2, 0.5 }, { 3, 1.0 } });
    EXPECT_EQ(s.bar.GetStopX(1), 100);
    EXPECT_EQ(s.bar.GetStopX(2), 200);
    EXPECT_EQ(s.bar.HitTestStop(100), 1);
    EXPECT_EQ(s.bar.HitTestStop(112), 1); // m + 1 pixels answer
    EXPECT_EQ(s.bar.HitTestStop(113), -1);
    EXPECT_EQ(s.bar.PositionFromX(8), 0.0);
    EXPECT_EQ(s.bar.PositionFromX(0), 0.0);
    EXPECT_DOUBLE_EQ(s.bar.PositionFromX(107), 0.5);
    EXPECT_EQ(s.bar.PositionFromX(500), 1.0);
    s.bar.SetBorderColors(true, 0, 0);
    EXPECT_EQ(s.bar.GetStopX(2), 199); // (212 - 12 - 2) + 1
    // A strip no wider than its marker has no width to divide by.
    s.bar.SetClientRect({ 0, 0, 10, 20 });
    EXPECT_EQ(s.bar.PositionFromX(5), 0.0);
}

TEST(ColorGradientBar, ClickInsertsAtHundredthsUnlessCtrl)
{
    struct Case
    {
        int x;
        bool ctrl;
        double position;
    };
    // x = 60: (60 - 8) x 1000 / 198 = 262.6 -> 0.263, or 0.26 in hundredths.
    for (const Case c : { Case { 60, false, 0.26 }, Case { 60, true, 0.263 } }) {
        Strip s;
        // Each case moves, presses and releases at the same x, so the click inserts one new stop,
        // coloured from the table at its position, selected and announced once.
        s.bar.OnMouseMove(c.x, 5, c.ctrl);
        s.bar.OnLButtonDown(c.x, 5);
        s.bar.OnLButtonUp(c.x, 5, c.ctrl);
        ASSERT_EQ(s.bar.Stops().size(), 3u);
        EXPECT_DOUBLE_EQ(s.bar.Stops()[1].position, c.position);
        EXPECT_EQ(s.bar.Stops()[1].color, s.bar.GetColorAt(c.position));
        EXPECT_EQ(s.bar.GetSelectedStop(), 1);
        EXPECT_EQ(s.host.notifications, 1);
    }
}

// At x 105 the pointer is over stop 1, which starts the hover timer; pressing begins a drag and
// announces it.
TEST(ColorGradientBar, DragOffTheStripRemovesAndBringsBackTheStop)
{
    Strip s;
    s.Set({ { 0xFF000000, 0.0 }, { 0xFFFF0000, 0.5 }, { 0xFFFFFFFF, 1.0 } });
    s.bar.OnMouseMove(105, 5, false);
    EXPECT_EQ(s.bar.GetHoverStop(), 1);
    EXPECT_TRUE(s.host.timer);
    s.bar.OnLButtonDown(105, 5);
    EXPECT_TRUE(s.bar.IsDragging());
    EXPECT_EQ(s.host.notifications, 1);
    // Without ctrl, x 60 becomes 0.263 rounded to hundredths, 0.26.
    s.bar.OnMouseMove(60, 5, false);
    EXPECT_DOUBLE_EQ(s.bar.Stops()[1].position, 0.26);
    EXPECT_EQ(s.host.notifications, 2);
    s.bar.OnMouseMove(60, 20, false); // at the bottom edge: outside
    EXPECT_EQ(s.bar.Stops().size(), 2u);
    EXPECT_EQ(s.host.notifications, 3); // the removal's own
    // Each move while outside announces again even though the stop list does not change.
    s.bar.OnMouseMove(70, 40, false);
    EXPECT_EQ(s.bar.Stops().size(), 2u);
    EXPECT_EQ(s.host.notifications, 4);
    // Back inside the strip, the removed stop returns with its colour, at PositionFromX(107) =
    // 0.5, and is selected again.
    s.bar.OnMouseMove(107, 19, false);
    ASSERT_EQ(s.bar.Stops().size(), 3u);
    EXPECT_EQ(s.bar.GetSelectedStop(), 1);
    EXPECT_EQ(s.bar.Stops()[1], (SGradientStop { 0xFFFF0000, 0.5 }));
    s.bar.OnLButtonUp(107, 19, false);
    EXPECT_FALSE(s.bar.IsDragging());
    EXPECT_EQ(s.bar.Stops().size(), 3u); // a drag inserts nothing on release
}

// x 203 lies on the last marker, which starts at 200. With only the two default stops nothing is
// removed; with three the stop at 1.0 goes and one notification is sent.
TEST(ColorGradientBar, RightClickRemovesOnlyAboveTwoStops)
{
    Strip s;
    s.bar.OnRButtonUp(203, 5);
    EXPECT_EQ(s.bar.Stops().size(), 2u);
    s.Set({ { 1, 0.0 }, { 2, 0.5 }, { 3, 1.0 } });
    s.bar.OnRButtonUp(203, 5);
    EXPECT_EQ(s.Positions(), (std::vector<double> { 0.0, 0.5 }));
    EXPECT_EQ(s.host.notifications, 1);
}

TEST(ColorGradientBar, HoverEndsWhenThePointerHasLeft)
{
    Strip s;
    // x 3 lies on stop 0's marker, which starts at 0.
    s.bar.OnMouseMove(3, 5, false);
    EXPECT_EQ(s.bar.GetHoverStop(), 0);
    // OnTimer(true) keeps the hover, while OnTimer(false) clears it and stops the host's timer.
    s.bar.OnTimer(true);
    EXPECT_EQ(s.bar.GetHoverStop(), 0);
    s.bar.OnTimer(false);
    EXPECT_EQ(s.bar.GetHoverStop(), -1);
    EXPECT_FALSE(s.host.timer);
}

TEST(ColorGradientBar, Keys)
{
    Strip s;
    s.Set({ { 1, 0.0 }, { 2, 0.01 }, { 3, 0.5 } });
    EXPECT_FALSE(s.bar.OnKeyDown(EGradientKey::Left, false)); // first already selected
    // The middle of 0 and 0.01 is 0.005, which becomes round(0.5) / 100 = 0.01, a place a stop
    // already holds, so nothing is added although the key counts as handled.
    EXPECT_TRUE(s.bar.OnKeyDown(EGradientKey::Add, false)); // 0 and 0.01: the middle rounds onto a stop
    EXPECT_EQ(s.bar.Stops().size(), 3u);
    EXPECT_TRUE(s.bar.OnKeyDown(EGradientKey::Right, false));
    EXPECT_TRUE(s.bar.OnKeyDown(EGradientKey::Add, false));
    EXPECT_EQ(s.Positions(), (std::vector<double> { 0.0, 0.01, 0.26, 0.5 })); // round(25.5) / 100
    EXPECT_EQ(s.bar.GetSelectedStop(), 2);
    // With true, Right moves the selected stop up by 0.01 instead of moving the selection.
    EXPECT_TRUE(s.bar.OnKeyDown(EGradientKey::Right, true));
    EXPECT_DOUBLE_EQ(s.bar.Stops()[2].position, 0.27);
    EXPECT_TRUE(s.bar.OnKeyDown(EGradientKey::Right, false));
    EXPECT_FALSE(s.bar.OnKeyDown(EGradientKey::Right, false)); // last already selected
    EXPECT_FALSE(s.bar.OnKeyDown(EGradientKey::Other, false));
    s.bar.OnKeyDown(EGradientKey::Delete, false);
    EXPECT_FALSE(s.bar.OnKeyDown(EGradientKey::Left, true)); // no selection
}

TEST(ColorGradientBar, PaintingShowsTheCheckerboardThroughTransparentStops)
{
    Strip s;
    // Stops up to 0.4 are fully transparent blue and stops from 0.7 are opaque green, so the left
    // columns show the checkerboard colours given to DrawItem.
    s.Set({ { 0x000000FF, 0.0 }, { 0x000000FF, 0.4 }, { 0xFF00FF00, 0.7 }, { 0xFF00FF00, 1.0 } });
    CDib picture;
    s.bar.DrawItem(&picture, false, 0x808080, 0xFFFFFF);
    ASSERT_EQ(picture.GetWidth(), 212);
    auto at = [&](int x, int y) { return picture.GetPixels()[y * picture.GetStride() + x]; };
    // Column 30 lies where the table is transparent: the checkerboard's cells are left.
    EXPECT_EQ(at(30, 2), 0xFF808080u);
    EXPECT_EQ(at(30, 7), 0xFFFFFFFFu);
    EXPECT_EQ(at(180, 7), 0xFF00FF00u);
    // The markers' swatches show their colours without alpha.
    EXPECT_EQ(at(5, 10), 0xFF0000FFu);
}

TEST(ColorGradientBar, TextForm)
{
    // Positions are written in percent, so 0.255 appears as 25.5. The -1 third value is left out
    // of the text, and the second call, with -99999999 first and -1 for the rest, writes no fields
    // after the stops.
    const std::vector<SGradientStop> stops { { 0xFF102030, 0.0 }, { 0x80A0B0C0, 0.255 } };
    const std::string text = FormatGradientText(stops, 1.5, 100, -1, 2, 3);
    EXPECT_EQ(text, "<GRADIENT_0,2,102030,0,A0B0C0,25.5,1.5,100,2,3>");
    EXPECT_EQ(FormatGradientText(stops, -99999999, -1, -1, -1, -1), "<GRADIENT_0,2,102030,0,A0B0C0,25.5>");
    EXPECT_TRUE(IsGradientText(text));
    // A bare prefix, a missing opening bracket, a missing closing bracket and an empty string are
    // all rejected.
    for (const char* bad : { "<GRADIENT_", "GRADIENT_0,2>", "<GRADIENT_0,0", "" })
        EXPECT_FALSE(IsGradientText(bad)) << bad;

    std::vector<SGradientStop> read;
    double a = 0, b = 0, c = 0, d = 0;
    int e = 0;
    ASSERT_TRUE(ParseGradientText(text, &read, &a, &b, &c, &d, &e));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].color, 0xFFA0B0C0u); // alpha is not kept
    EXPECT_DOUBLE_EQ(read[1].position, 0.255);
    // c was left out, so d and e moved one field up.
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, 100);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(d, 3);
    // e stays 0 because the text has no field left for it.
    EXPECT_EQ(e, 0);
    // A count larger than the text holds reads only the stops that are there.
    ASSERT_TRUE(ParseGradientText("<GRADIENT_0,1000000,FF0000,50>", &read, nullptr, &b, nullptr, nullptr, nullptr));
    EXPECT_EQ(read, (std::vector<SGradientStop> { { 0xFFFF0000, 0.5 } }));
    EXPECT_EQ(b, 100);
}
