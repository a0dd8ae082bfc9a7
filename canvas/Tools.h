#pragma once

// The canvas's tools and the one table that says everything about each: the
// menu command, tool button, key and picture that select it, the cursor it
// shows and how it treats the undo history and the view. The numbers are
// shared by the main menu, the main window's tool buttons, the tool panels and
// the undo states; no rule depends on their order.

#include <array>
#include <cstddef>
#include <cstdint>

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

// Cursor ids the canvas asks for; the widget maps them to its cursors.
enum class CanvasCursor {
    Default, // the widget's own cursor
    Pen,
    Fill,
    Line,
    Rectangle,
    Ellipse,
    PickColor,
    Polyline,
    Arrow,
    SizeNWSE,
    SizeNESW,
    SizeNS,
    SizeWE,
    SizeAll,
};

// The main window's identifiers of the tools: the command of each tool's menu item and
// the control of its button (which is also the command its key raises). Part of the
// window's one list of identifiers (app/CommandIds.h).
#define QN_TOOL_IDS(X)                                                                                       \
    X(kCmdToolSelect, 32906)                                                                                 \
    X(kCmdToolPen, 32907)                                                                                    \
    X(kCmdToolLine, 32911)                                                                                   \
    X(kCmdToolRect, 32912)                                                                                   \
    X(kCmdToolFilledRect, 32913)                                                                             \
    X(kCmdToolEllipse, 32914)                                                                                \
    X(kCmdToolFilledEllipse, 32915)                                                                          \
    X(kCmdToolPolyline, 32916)                                                                               \
    X(kCmdToolPolygon, 32917)                                                                                \
    X(kCmdToolFill, 32918)                                                                                   \
    X(kCmdToolReplaceColors, 32919)                                                                          \
    X(kCmdToolText, 32920)                                                                                   \
    X(kCmdToolBlur, 32921)                                                                                   \
    X(kCmdToolEraser, 33066)                                                                                 \
    X(kCmdToolPickColor, 32923)                                                                              \
    X(kCmdSetHotspot, 32956)                                                                                 \
    X(kIdToolSelect, 1009)                                                                                   \
    X(kIdToolPen, 135)                                                                                       \
    X(kIdToolLine, 138)                                                                                      \
    X(kIdToolRect, 1022)                                                                                     \
    X(kIdToolFilledRect, 1024)                                                                               \
    X(kIdToolEllipse, 136)                                                                                   \
    X(kIdToolFilledEllipse, 137)                                                                             \
    X(kIdToolPolyline, 1027)                                                                                 \
    X(kIdToolPolygon, 1028)                                                                                  \
    X(kIdToolFill, 133)                                                                                      \
    X(kIdToolReplaceColors, 142)                                                                             \
    X(kIdToolText, 1010)                                                                                     \
    X(kIdToolBlur, 140)                                                                                      \
    X(kIdToolEraser, 1011)                                                                                   \
    X(kIdToolPickColor, 139)

#define QN_DEFINE_ID(name, value) constexpr int name = value;
QN_TOOL_IDS(QN_DEFINE_ID)

// Pictures of the tool buttons.
constexpr unsigned kIconToolSelect = 137;
constexpr unsigned kIconToolPen = 138;
constexpr unsigned kIconToolLine = 139;
constexpr unsigned kIconToolRect = 140;
constexpr unsigned kIconToolFilledRect = 141;
constexpr unsigned kIconToolEllipse = 142;
constexpr unsigned kIconToolFilledEllipse = 143;
constexpr unsigned kIconToolPolyline = 144;
constexpr unsigned kIconToolPolygon = 145;
constexpr unsigned kIconToolFill = 146;
constexpr unsigned kIconToolPickColor = 147;
constexpr unsigned kIconToolText = 148;
constexpr unsigned kIconToolReplaceColors = 149;
constexpr unsigned kIconToolEraser = 150;
constexpr unsigned kIconToolBlur = 151;

// How a tool behaves, as bits of STool::traits.
enum EToolTrait : unsigned {
    // A left press takes an undo snapshot (a figure in progress excepted).
    kSnapshotOnLeftPress = 1u << 0,
    // A right press takes an undo snapshot.
    kSnapshotOnRightPress = 1u << 1,
    // Hovering repaints the canvas at once, for the tool's overlay under the pointer.
    kRepaintsOnHover = 1u << 2,
    // Each move paints one dab at the new point instead of redrawing from the base.
    kPaintsIncrementally = 1u << 3,
    // Dragging does nothing; the tool acts on release.
    kStillWhileDragging = 1u << 4,
    // Acts once and hands back to the tool before, which is not replaced as the previous tool.
    kOneShot = 1u << 5,
    // Adds vertices to a figure across presses.
    kFigure = 1u << 6,
};

struct STool
{
    int tool;
    int command; // the menu item that selects it
    int button; // its button in the tool column, 0 for none
    char key; // its key (an upper-case letter), 0 for none
    bool shift; // the key is pressed with Shift
    unsigned icon; // its button's picture, 0 for none
    CanvasCursor cursor; // over the image (the select tool picks its own by position)
    unsigned traits;
};

// Indexed by tool number.
constexpr std::array<STool, kToolCount> kTools { {
    { TOOL_SELECT, kCmdToolSelect, kIdToolSelect, 'S', false, kIconToolSelect, CanvasCursor::Arrow,
        kSnapshotOnLeftPress | kRepaintsOnHover },
    { TOOL_PEN, kCmdToolPen, kIdToolPen, 'P', false, kIconToolPen, CanvasCursor::Pen,
        kSnapshotOnLeftPress | kSnapshotOnRightPress | kPaintsIncrementally },
    { TOOL_LINE, kCmdToolLine, kIdToolLine, 'L', false, kIconToolLine, CanvasCursor::Line,
        kSnapshotOnLeftPress | kSnapshotOnRightPress },
    { TOOL_RECT, kCmdToolRect, kIdToolRect, 'R', false, kIconToolRect, CanvasCursor::Rectangle,
        kSnapshotOnLeftPress | kSnapshotOnRightPress },
    { TOOL_FILLED_RECT, kCmdToolFilledRect, kIdToolFilledRect, 'R', true, kIconToolFilledRect,
        CanvasCursor::Rectangle, kSnapshotOnLeftPress | kSnapshotOnRightPress },
    { TOOL_ELLIPSE, kCmdToolEllipse, kIdToolEllipse, 'E', false, kIconToolEllipse, CanvasCursor::Ellipse,
        kSnapshotOnLeftPress | kSnapshotOnRightPress | kRepaintsOnHover },
    { TOOL_FILLED_ELLIPSE, kCmdToolFilledEllipse, kIdToolFilledEllipse, 'E', true, kIconToolFilledEllipse,
        CanvasCursor::Ellipse, kSnapshotOnLeftPress | kSnapshotOnRightPress | kRepaintsOnHover },
    { TOOL_POLYLINE, kCmdToolPolyline, kIdToolPolyline, 'W', false, kIconToolPolyline, CanvasCursor::Polyline,
        kSnapshotOnLeftPress | kFigure },
    { TOOL_POLYGON, kCmdToolPolygon, kIdToolPolygon, 'W', true, kIconToolPolygon, CanvasCursor::Polyline,
        kSnapshotOnLeftPress | kFigure },
    { TOOL_FILL, kCmdToolFill, kIdToolFill, 'F', false, kIconToolFill, CanvasCursor::Fill,
        kSnapshotOnLeftPress | kSnapshotOnRightPress | kStillWhileDragging },
    { TOOL_REPLACE_COLORS, kCmdToolReplaceColors, kIdToolReplaceColors, 0, false, kIconToolReplaceColors,
        CanvasCursor::Default,
        kSnapshotOnLeftPress | kSnapshotOnRightPress | kRepaintsOnHover | kPaintsIncrementally },
    { TOOL_TEXT, kCmdToolText, kIdToolText, 'T', false, kIconToolText, CanvasCursor::Default,
        kSnapshotOnLeftPress | kSnapshotOnRightPress },
    { TOOL_BLUR, kCmdToolBlur, kIdToolBlur, 0, false, kIconToolBlur, CanvasCursor::Default,
        kSnapshotOnLeftPress | kSnapshotOnRightPress | kRepaintsOnHover | kPaintsIncrementally },
    { TOOL_ERASER, kCmdToolEraser, kIdToolEraser, 'C', false, kIconToolEraser, CanvasCursor::Default,
        kSnapshotOnLeftPress | kSnapshotOnRightPress | kPaintsIncrementally },
    { TOOL_PICK_COLOR, kCmdToolPickColor, kIdToolPickColor, 'I', false, kIconToolPickColor,
        CanvasCursor::PickColor, kStillWhileDragging | kOneShot },
    // Entered only through its command, which first shows the document's hotspot.
    { TOOL_HOTSPOT, kCmdSetHotspot, 0, 0, false, 0, CanvasCursor::Default, kStillWhileDragging | kOneShot },
} };

constexpr bool IsTool(int tool)
{
    return tool >= 0 && tool < kToolCount;
}
constexpr bool ToolHas(int tool, unsigned trait)
{
    return IsTool(tool) && (kTools[size_t(tool)].traits & trait) != 0;
}
// The tool of a menu command or of a tool button (or its key); -1 for another identifier.
constexpr int ToolOfCommand(int id)
{
    for (const STool& t : kTools)
        if (t.command == id)
            return t.tool;
    return -1;
}
constexpr int ToolOfButton(int id)
{
    for (const STool& t : kTools)
        if (id != 0 && t.button == id)
            return t.tool;
    return -1;
}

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
