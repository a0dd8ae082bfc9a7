#pragma once

// The canvas's tool cursors, drawn in code with the painting library so that each is one
// picture at any screen scale: black shapes with a white outline, clear over light and dark
// images alike. The plain arrow and the sizing arrows are the system's own.

#include "canvas/CanvasHost.h"
#include "image/PaintDib.h"
#include "platform/WinTypes.h"

// The side of a cursor in logical pixels; a screen scale of 2 draws it 64 device pixels wide.
constexpr int kToolCursorSide = 32;

struct ToolCursorPicture
{
    CPaintDib image;
    POINT hotspot {}; // the device pixel where the tool acts
};

// Draws the cursor at side x side device pixels (16 and up). False, with nothing drawn, for
// the cursors the system provides (the default, the arrow and the sizing arrows).
bool DrawToolCursor(CanvasCursor cursor, int side, ToolCursorPicture& out);
