#pragma once

// Snapping of a tool window that the user moves or sizes: which of its moving edges meet or
// line up with an edge of the main window or of another tool window, the correction that puts
// them together, and which side of the main window the window docks to. Qt-free: window
// rectangles in screen coordinates.

#include "platform/WinTypes.h"

#include <span>

namespace qn::ui {

// The distance within which edges snap together.
constexpr int kSnapDistance = 12;

// Edges of a tracked window that follow the mouse; a move has them all.
enum ETrackEdge { EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8, EdgeAll = 15 };

// Snap position codes: what a tool window's stored "X" and "Y" are relative to.
constexpr int kSnapScreen = 0; // screen coordinates
constexpr int kSnapAbove = 1; // the main window's top-left corner; also docked above it
constexpr int kSnapRight = 2; // the main window's right and top edges
constexpr int kSnapBelow = 4; // the main window's left and bottom edges
constexpr int kSnapLeft = 8; // the main window's top-left corner, docked to its left

// A window whose edges a tracked window snaps to.
struct SSnapTarget
{
    RECT rect;
    bool main = false;
};

struct SSnap
{
    // The mouse's move with the correction of each axis added.
    POINT delta;
    // kSnapAbove, or the code of the last test that found the window meeting the main window.
    int snapPosition = kSnapAbove;
};

// The snap of `candidate`, the tracked window's rectangle as the mouse's move `delta` puts it,
// against `others` in their order; `edges` (ETrackEdge values) are the edges that move. Each
// axis takes the smallest signed offset found, not the smallest distance.
SSnap SnapToWindows(const RECT& candidate, POINT delta, int edges, std::span<const SSnapTarget> others);

} // namespace qn::ui
