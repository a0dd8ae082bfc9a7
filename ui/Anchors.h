#pragma once

#include "platform/WinTypes.h"
#include "ui/WindowDpi.h"

// Anchor points in percent of the layout area's width and height.
constexpr SIZE ANCHOR_NONE { -1, -1 };
constexpr SIZE ANCHOR_TOP_LEFT { 0, 0 };
constexpr SIZE ANCHOR_TOP_CENTER { 50, 0 };
constexpr SIZE ANCHOR_TOP_RIGHT { 100, 0 };
constexpr SIZE ANCHOR_MIDDLE_LEFT { 0, 50 };
constexpr SIZE ANCHOR_MIDDLE_CENTER { 50, 50 };
constexpr SIZE ANCHOR_MIDDLE_RIGHT { 100, 50 };
constexpr SIZE ANCHOR_BOTTOM_LEFT { 0, 100 };
constexpr SIZE ANCHOR_BOTTOM_CENTER { 50, 100 };
constexpr SIZE ANCHOR_BOTTOM_RIGHT { 100, 100 };

// A control's two corners, each held at a fixed distance (the margin) from its anchor point
// in the layout area.
struct SAnchorRule
{
    SIZE topLeft {};
    SIZE topLeftMargin {};
    SIZE bottomRight {};
    SIZE bottomRightMargin {};
};

// The rule that keeps rect where it stands in an area of this size; a bottom-right anchor of
// ANCHOR_NONE takes the top-left one, so the control keeps its size.
SAnchorRule MeasureAnchors(const RECT& rect, SIZE area, SIZE topLeft, SIZE bottomRight);

// Where the rule puts the control in an area of this size. Margins measured at anchoredDpi
// scale to dpi (either 0: unscaled); the control keeps at least one pixel each way.
RECT PlaceAnchored(const SAnchorRule& rule, SIZE area, PackedDpi dpi, PackedDpi anchoredDpi);
