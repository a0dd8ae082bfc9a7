/*
 * Checks that a control measured in a 300 x 200 area is placed again by its anchors, in a new area
 * and at a new DPI. MeasureAnchors turns a rectangle and its two anchor points into a rule, and
 * PlaceAnchored turns that rule back into a rectangle. Each case in the table runs through that
 * pair of calls once.
 */
#include "ui/Anchors.h"

#include <gtest/gtest.h>
#include <ostream>

// Lets GoogleTest print a RECT as {left,top,right,bottom} when an EXPECT_EQ on rectangles fails.
void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

// A control measured where it stands in a 300 x 200 area, then placed in another area and DPI.
TEST(AnchorsTest, ControlsFollowTheirAnchorPoints)
{
    constexpr SIZE kMeasured { 300, 200 };
    constexpr PackedDpi k96 = PackDpi(96, 96);
    struct Case
    {
        const char* what;
        RECT rect;
        SIZE topLeft, bottomRight;
        SIZE area;
        PackedDpi dpi, anchoredDpi;
        RECT expected;
    };
    // Trace of "stretched": the area grows by 100 x 60, and a bottom-right anchor moves the right
    // and bottom edges by that much, so 290 becomes 390 and 140 becomes 200. Trace of "margins
    // scale": at 144 DPI the 10-pixel margins become 15, and the 80 x 20 size becomes 120 x 30.
    const Case cases[] = {
        { "same area, same place", { 10, 40, 290, 140 }, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT, kMeasured, k96,
            k96, { 10, 40, 290, 140 } },
        { "fixed", { 10, 10, 90, 30 }, ANCHOR_TOP_LEFT, ANCHOR_NONE, { 400, 260 }, k96, k96,
            { 10, 10, 90, 30 } },
        { "stretched", { 10, 40, 290, 140 }, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT, { 400, 260 }, k96, k96,
            { 10, 40, 390, 200 } },
        { "no bottom-right anchor keeps the size", { 220, 160, 290, 190 }, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE,
            { 400, 260 }, k96, k96, { 320, 220, 390, 250 } },
        { "half a pixel of anchor rounds away from zero", { 100, 50, 140, 70 }, ANCHOR_MIDDLE_CENTER,
            ANCHOR_NONE, { 301, 201 }, k96, k96, { 101, 51, 141, 71 } },
        { "shrunk past its size keeps one pixel", { 10, 40, 290, 140 }, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT,
            { 15, 100 }, k96, k96, { 10, 40, 11, 41 } },
        { "margins scale with the DPI", { 10, 10, 90, 30 }, ANCHOR_TOP_LEFT, ANCHOR_NONE, kMeasured,
            PackDpi(144, 144), k96, { 15, 15, 135, 45 } },
        { "scaled half pixels round away from zero", { 283, 183, 293, 193 }, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE,
            kMeasured, PackDpi(144, 144), k96, { 274, 174, 289, 189 } },
        { "each axis scales by its own DPI", { 10, 10, 90, 30 }, ANCHOR_TOP_LEFT, ANCHOR_NONE, kMeasured,
            PackDpi(144, 96), k96, { 15, 10, 135, 30 } },
        { "an unknown DPI leaves the margins", { 10, 10, 90, 30 }, ANCHOR_TOP_LEFT, ANCHOR_NONE, kMeasured,
            PackDpi(144, 144), 0, { 10, 10, 90, 30 } },
    };
    for (const Case& c : cases) {
        // The rule is always measured against kMeasured; only the area and the DPIs of placement
        // change from case to case.
        SAnchorRule rule = MeasureAnchors(c.rect, kMeasured, c.topLeft, c.bottomRight);
        EXPECT_EQ(PlaceAnchored(rule, c.area, c.dpi, c.anchoredDpi), c.expected) << c.what;
    }
}
