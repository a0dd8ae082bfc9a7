#include "app/commands/WindowCommands.h"

#include "app/commands/MenuRouter.h"
#include "canvas/ImagePaintArea.h"
#include "canvas/Tools.h"

#include <algorithm>

namespace qn::app {
namespace {

struct SLock
{
    int button;
    int menuItem;
    uint32_t bits;
};
constexpr SLock kLocks[] = {
    { 1031, 33041, 0x00FF0000 },
    { 1043, 33042, 0x0000FF00 },
    { 1032, 33043, 0x000000FF },
    { 1036, 33044, 0xFF000000 },
};

struct SToolButton
{
    int id;
    int tool;
};
constexpr SToolButton kToolButtons[] = {
    { 1009, TOOL_SELECT },
    { 135, TOOL_PEN },
    { 138, TOOL_LINE },
    { 1022, TOOL_RECT },
    { 1024, TOOL_FILLED_RECT },
    { 136, TOOL_ELLIPSE },
    { 137, TOOL_FILLED_ELLIPSE },
    { 1027, TOOL_POLYLINE },
    { 1028, TOOL_POLYGON },
    { 133, TOOL_FILL },
    { 142, TOOL_REPLACE_COLORS },
    { 1010, TOOL_TEXT },
    { 140, TOOL_BLUR },
    { 1011, TOOL_ERASER },
    { 139, TOOL_PICK_COLOR },
};

constexpr int kWheelNotch = 120;
constexpr int kStripPixelsPerNotch = 20;

// Window commands that are the menu's commands under another identifier.
struct SAlias
{
    int windowId;
    int menuId;
};
constexpr SAlias kAliases[] = {
    { 1020, 32879 }, // undo
    { 1023, 32880 }, // redo
    { 113, 32988 }, // remove selection
    { 112, 32987 }, // select all
    { 1039, 32877 }, // copy
    { 1042, 32878 }, // paste
    { 33067, 32922 }, // clear all
    { 1013, 32904 }, // anti-aliasing
    { 1012, 32905 }, // transparent mode
    { 57670, 57670 }, // help index
    { 32784, 32884 }, // save
    { 32785, 32885 }, // save current image
    { 32819, 32886 }, // save: nothing
    { 107, 32874 }, // open
    { 32796, 32875 }, // search
    { 32795, 32876 }, // open: nothing
    { 1037, 32954 }, // move up
    { 1038, 32955 }, // move down
    { 32772, 32957 }, // 16 x 16
    { 32773, 32958 }, // 32 x 32
    { 32774, 32959 }, // size codes the document does not take
    { 32780, 32960 }, { 110, 32935 }, // duplicate
    { 32932, 32932 }, // zoom in
    { 32933, 32933 }, // zoom out
    { 111, 32930 }, // zoom level -1
    { 1014, 57665 }, // exit
};

bool PolyFigureTool(const CMenuPort& port)
{
    const int tool = port.CurrentTool();
    return tool == TOOL_POLYLINE || tool == TOOL_POLYGON;
}

} // namespace

uint32_t LockMaskOfCommand(int id)
{
    for (const SLock& lock : kLocks)
        if (lock.button == id || lock.menuItem == id)
            return lock.bits;
    return 0;
}

uint32_t ToggleChannelLock(uint32_t mask, uint32_t bits)
{
    return (mask & bits) ? mask & ~bits : mask | bits;
}

int WheelZoomLevel(int level, int delta)
{
    return std::clamp(level + delta / kWheelNotch, -1, kMaxZoomLevel);
}

int WheelStripPosition(int position, int delta)
{
    return position - delta * kStripPixelsPerNotch / kWheelNotch;
}

int ToolOfButton(int id)
{
    for (const SToolButton& b : kToolButtons)
        if (b.id == id)
            return b.tool;
    return -1;
}

bool RouteWindowCommand(CMenuPort& port, int id)
{
    if (const int tool = ToolOfButton(id); tool >= 0) {
        port.SelectTool(tool);
        return true;
    }
    if (const uint32_t bits = LockMaskOfCommand(id)) {
        port.SetLockedChannels(ToggleChannelLock(port.LockedChannels(), bits));
        return true;
    }
    switch (id) {
    case 32769: // Space
    case 32770: // Backspace
    case 32771: // Enter
        if (!PolyFigureTool(port))
            return true;
        if (id == 32769)
            port.AddPolyPoint();
        else if (id == 32770)
            port.RemoveLastPolyPoint();
        else
            port.CancelPolyline();
        return true;
    case 32814: // Del
        port.OnDelete();
        return true;
    case 1097:
        port.SelectLastImage();
        return true;
    case 1098:
        port.SelectFirstImage();
        return true;
    default:
        break;
    }
    for (const SAlias& alias : kAliases)
        if (alias.windowId == id)
            return RouteMenuCommand(port, alias.menuId);
    return false;
}

} // namespace qn::app
