#pragma once

// The canvas's tools. The numbers are shared by the main menu, the main
// window's tool buttons, the tool panels and the undo states.

constexpr int TOOL_SELECT = 0;
constexpr int TOOL_PEN = 1;
constexpr int TOOL_LINE = 2;
constexpr int TOOL_RECT = 3;
constexpr int TOOL_FILLED_RECT = 4;
constexpr int TOOL_ELLIPSE = 5;
constexpr int TOOL_FILLED_ELLIPSE = 6;
constexpr int TOOL_POLYLINE = 7;
constexpr int TOOL_POLYGON = 8;
constexpr int TOOL_FILL = 9;
constexpr int TOOL_REPLACE_COLORS = 10;
constexpr int TOOL_TEXT = 11;
constexpr int TOOL_BLUR = 12;
constexpr int TOOL_ERASER = 13;
constexpr int TOOL_PICK_COLOR = 14;
constexpr int TOOL_HOTSPOT = 15;
constexpr int kToolCount = 16;

// Brush shapes of the pen and the eraser.
constexpr int kShapeSquare = 0;
constexpr int kShapeRound = 1;
constexpr int kShapeVerticalLine = 2;
constexpr int kShapeHorizontalLine = 3;
constexpr int kShapeDiagonalLine = 4;

// The dab of a brush of the given size centred on (x, y): an inclusive square
// of size pixels across, the extra pixel of an even size right and below.
struct Dab
{
    int left, top, right, bottom;
};
constexpr Dab DabAt(int x, int y, int size)
{
    return { x - (size - 1) / 2, y - (size - 1) / 2, x + size / 2, y + size / 2 };
}
