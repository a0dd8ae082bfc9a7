/*
 * Runs SnapToWindows over a table of candidate rectangles and checks the move it returns and the
 * side of the main window it records. Each case gives the edges being moved, the windows to snap
 * to, and the correction expected on top of the pointer's own move. kSnapAbove is the side
 * expected wherever no side is recorded.
 */
#include "ui/WindowSnap.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qn::ui;

namespace {

// Left 300, top 100, right 700, bottom 400.
constexpr RECT kMain { 300, 100, 700, 400 };

// The flag marks the main window, the only target whose side gets recorded; Other targets still
// pull edges.
SSnapTarget Main(const RECT& r = kMain)
{
    return { r, true };
}

SSnapTarget Other(const RECT& r)
{
    return { r, false };
}

} // namespace

// The candidate rectangles are 100 x 100 unless said otherwise; the main window is kMain.
TEST(WindowSnap, EdgesSnapWithinTheDistanceAndRecordTheMainWindowsDockSide)
{
    struct Case
    {
        const char* what;
        RECT candidate;
        int edges;
        std::vector<SSnapTarget> others;
        POINT correction;
        int snapPosition;
    };
    // Meeting edges snap at 11 pixels but not 12. Edges lined up on the same side reach 12 but not
    // 13. Meeting edges count only when the rectangles overlap across or touch at the corner row.
    // In the first case, right edge 289 is 11 short of 300, so the correction is +11 with
    // kSnapLeft. Where two targets pull, -10 beats +3.
    const Case cases[] = {
        { "right edge 11 left of the main window's left edge", { 189, 150, 289, 250 }, EdgeAll, { Main() },
            { 11, 0 }, kSnapLeft },
        { "12 is too far", { 188, 150, 288, 250 }, EdgeAll, { Main() }, { 0, 0 }, kSnapAbove },
        { "11 inside", { 211, 150, 311, 250 }, EdgeAll, { Main() }, { -11, 0 }, kSnapLeft },
        { "left edge to the main window's right edge", { 705, 150, 805, 250 }, EdgeAll, { Main() }, { -5, 0 },
            kSnapRight },
        { "bottom edge to the main window's top edge", { 350, -5, 450, 95 }, EdgeAll, { Main() }, { 0, 5 },
            kSnapAbove },
        { "top edge to the main window's bottom edge", { 350, 403, 450, 503 }, EdgeAll, { Main() }, { 0, -3 },
            kSnapBelow },
        { "below it, right edges lined up as well", { 595, 405, 695, 505 }, EdgeAll, { Main() }, { 5, -5 },
            kSnapBelow },
        { "lined-up edges reach 12 across", { 595, 412, 695, 512 }, EdgeAll, { Main() }, { 5, 0 },
            kSnapAbove },
        { "but not 13", { 595, 413, 695, 513 }, EdgeAll, { Main() }, { 0, 0 }, kSnapAbove },
        { "lined-up left edges", { 296, 412, 396, 512 }, EdgeAll, { Main() }, { 4, 0 }, kSnapAbove },
        { "lined-up top edges", { 188, 92, 288, 192 }, EdgeAll, { Main() }, { 0, 8 }, kSnapAbove },
        { "lined-up bottom edges", { 710, 290, 810, 390 }, EdgeAll, { Main() }, { -10, 10 }, kSnapRight },
        { "meeting edges touch at the corner row", { 189, 0, 289, 100 }, EdgeAll, { Main() }, { 11, 0 },
            kSnapLeft },
        { "meeting edges need an overlap across", { 189, -1, 289, 99 }, EdgeAll, { Main() }, { 0, 0 },
            kSnapAbove },
        { "near the corner on both axes, overlapping", { 200, 0, 305, 105 }, EdgeAll, { Main() }, { -5, -5 },
            kSnapAbove },
        { "a resized edge that does not move keeps still but records", { 189, 150, 289, 250 }, EdgeLeft,
            { Main() }, { 0, 0 }, kSnapLeft },
        { "the moving edge of a resize snaps", { 189, 150, 289, 250 }, EdgeRight | EdgeBottom, { Main() },
            { 11, 0 }, kSnapLeft },
        { "another tool window records nothing", { 189, 150, 289, 250 }, EdgeAll,
            { Other({ 300, 100, 700, 400 }) }, { 11, 0 }, kSnapAbove },
        { "the smaller signed offset wins, not the nearer", { 210, 300, 310, 380 }, EdgeAll,
            { Main(), Other({ 313, 250, 413, 350 }) }, { -10, 0 }, kSnapLeft },
        { "a smaller offset found first keeps the main window from recording", { 210, 150, 295, 250 },
            EdgeAll, { Other({ 290, 150, 390, 250 }), Main() }, { -5, 0 }, kSnapAbove },
        { "nothing near", { 0, 0, 100, 100 }, EdgeAll, { Main() }, { 0, 0 }, kSnapAbove },
        { "no windows", { 189, 150, 289, 250 }, EdgeAll, {}, { 0, 0 }, kSnapAbove },
    };
    // A nonzero move shows the correction is added to the pointer's move rather than replacing it:
    // 40 + 11 = 51 in the first case.
    const POINT mouse { 40, -20 };
    for (const Case& c : cases) {
        SSnap snap = SnapToWindows(c.candidate, mouse, c.edges, c.others);
        EXPECT_EQ(snap.delta.x, mouse.x + c.correction.x) << c.what;
        EXPECT_EQ(snap.delta.y, mouse.y + c.correction.y) << c.what;
        EXPECT_EQ(snap.snapPosition, c.snapPosition) << c.what;
    }
}
