/*
 * Places rectangles in an area through anchors given as percentages of its width and height.
 * MeasureAnchors records each edge's distance from its anchor point. PlaceAnchored rebuilds the
 * rectangle for a new area, scaling those distances by a DPI ratio and keeping the result at least
 * one pixel wide and high.
 */
#include "ui/Anchors.h"

#include <cmath>

namespace {

int Nearest(double v)
{
    return static_cast<int>(std::lround(v));
}

// The point of an anchor along an extent of the area.
int AnchorOffset(int extent, int percent)
{
    return Nearest(extent * percent / 100.0);
}

} // namespace

SAnchorRule MeasureAnchors(const RECT& rect, SIZE area, SIZE topLeft, SIZE bottomRight)
{
    // ANCHOR_NONE makes both corners follow the first anchor, so the rectangle moves without
    // resizing.
    if (bottomRight == ANCHOR_NONE)
        bottomRight = topLeft;
    SAnchorRule rule;
    rule.topLeft = topLeft;
    rule.bottomRight = bottomRight;
    rule.topLeftMargin = SIZE { rect.left - AnchorOffset(area.cx, topLeft.cx),
        rect.top - AnchorOffset(area.cy, topLeft.cy) };
    rule.bottomRightMargin = SIZE { rect.right - AnchorOffset(area.cx, bottomRight.cx),
        rect.bottom - AnchorOffset(area.cy, bottomRight.cy) };
    return rule;
}

RECT PlaceAnchored(const SAnchorRule& rule, SIZE area, PackedDpi dpi, PackedDpi anchoredDpi)
{
    double sx = 1.0, sy = 1.0;
    // With either DPI zero the margins keep their size; otherwise a ratio of 144 to 96 turns a
    // margin of 10 into 15.
    if (dpi != 0 && anchoredDpi != 0) {
        sx = static_cast<double>(PackedDpiX(dpi)) / PackedDpiX(anchoredDpi);
        sy = static_cast<double>(PackedDpiY(dpi)) / PackedDpiY(anchoredDpi);
    }
    // A 50 percent anchor over a 400-pixel width sits at 200, and the scaled margin is added to
    // it.
    RECT n { Nearest(rule.topLeftMargin.cx * sx) + AnchorOffset(area.cx, rule.topLeft.cx),
        Nearest(rule.topLeftMargin.cy * sy) + AnchorOffset(area.cy, rule.topLeft.cy),
        Nearest(rule.bottomRightMargin.cx * sx) + AnchorOffset(area.cx, rule.bottomRight.cx),
        Nearest(rule.bottomRightMargin.cy * sy) + AnchorOffset(area.cy, rule.bottomRight.cy) };
    if (n.right <= n.left)
        n.right = n.left + 1;
    if (n.bottom <= n.top)
        n.bottom = n.top + 1;
    return n;
}
