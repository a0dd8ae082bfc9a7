/*
 * Routes the main window's button and key commands. RouteWindowCommand first tries
 * RunWindowCommand, which handles tool buttons, channel locks and a switch of window-only keys.
 * Failing that, it maps the identifiers in kAliases onto menu commands and passes anything left to
 * RouteMenuCommand. The lock and wheel helpers depend only on their arguments, so callers pass in
 * the current state and store the result.
 */
#include "app/commands/WindowCommands.h"

#include "app/CommandIds.h"
#include "app/commands/MenuRouter.h"
#include "canvas/ImagePaintArea.h"

#include <algorithm>

namespace qn::app {
namespace {

struct SLock
{
    int button;
    int menuItem;
    uint32_t bits;
};
// Each lock covers one byte of a 32-bit colour, with alpha in the top byte.
constexpr SLock kLocks[] = {
    { kIdLockRed, kCmdLockRed, 0x00FF0000 },
    { kIdLockGreen, kCmdLockGreen, 0x0000FF00 },
    { kIdLockBlue, kCmdLockBlue, 0x000000FF },
    { kIdLockAlpha, kCmdLockAlpha, 0xFF000000 },
};

constexpr int kWheelNotch = 120;
constexpr int kStripPixelsPerNotch = 20;

// Window commands that are the menu's commands under another identifier.
struct SAlias
{
    int windowId;
    int menuId;
};
// Searched from the top by windowId only; two window identifiers can lead to one menu command, as
// kOpenModeSearch and kIdSearchButton do.
constexpr SAlias kAliases[] = {
    { kIdUndoButton, kCmdUndo },
    { kIdRedoButton, kCmdRedo },
    { kCmdKeyRemoveSelection, kCmdRemoveSelection },
    { kCmdKeySelectAll, kCmdSelectAll },
    { kIdCopyButton, kCmdCopy },
    { kIdPasteButton, kCmdPaste },
    { kIdPasteAsNewButton, kCmdPasteAsNewImage },
    { kIdIconCollectionsButton, kCmdIconCollections },
    { kIdSupportButton, kCmdTechnicalSupport },
    { kCmdKeyClearAll, kCmdClearAll },
    { kIdAntiAliasingButton, kCmdAntiAliasing },
    { kIdTransparentModeButton, kCmdTransparentMode },
    { kCmdSaveObject, kCmdFileSave },
    { kCmdSaveCurrentImage, kCmdFileSaveCurrentImage },
    { kCmdSaveNothing, kCmdFileSaveNothing },
    { kOpenModeDialog, kCmdOpenObject },
    { kOpenModeSearch, kCmdSearchObject },
    { kIdSearchButton, kCmdSearchObject },
    { kOpenModeNothing, kCmdOpenNothing },
    { kIdMoveUpButton, kCmdMoveUp },
    { kIdMoveDownButton, kCmdMoveDown },
    { kCmdSize16, kCmdImageSize16 },
    { kCmdSize32, kCmdImageSize32 },
    // The size codes the document does not take.
    { kCmdSizeShiftF3, kCmdImageSize48 },
    { kCmdSizeShiftF4, kCmdImageSize64 },
    { kCmdKeyDuplicate, kCmdDuplicateImage },
    { kCmdKeyMaxZoom, kCmdMaxZoom },
    { kCmdKeyOptions, kCmdOptions },
    { kIdCloseButton, kCmdExit },
};

bool PolyFigureTool(const CMenuPort& port)
{
    return ToolHas(port.CurrentTool(), kFigure);
}

} // namespace

uint32_t LockMaskOfCommand(int id)
{
    // Matches either the button or the menu item of a lock, so both raise the same mask.
    for (const SLock& lock : kLocks)
        if (lock.button == id || lock.menuItem == id)
            return lock.bits;
    return 0;
}

uint32_t ToggleChannelLock(uint32_t mask, uint32_t bits)
{
    // If any of the bits is already set, all of them are cleared; only a mask with none of them
    // set gains them. Example: mask 0x00FF00FF with bits 0x000000FF gives 0x00FF0000.
    return (mask & bits) ? mask & ~bits : mask | bits;
}

int WheelZoomLevel(int level, int delta)
{
    // delta / kWheelNotch truncates toward zero, so a turn of less than a notch leaves the level
    // alone. Level 2 with delta 240 becomes 4, with delta 60 it stays 2, and the result never
    // drops below -1 or passes kMaxZoomLevel.
    return std::clamp(level + delta / kWheelNotch, -1, kMaxZoomLevel);
}

int WheelStripPosition(int position, int delta)
{
    // Multiplying before dividing keeps partial notches: delta 120 moves 20 pixels back and delta
    // 60 moves 10. A positive delta lowers the position, and nothing clamps the result.
    return position - delta * kStripPixelsPerNotch / kWheelNotch;
}

namespace {

// The window's own commands; false for the menu's.
bool RunWindowCommand(CMenuPort& port, int id)
{
    // Tool buttons are tried before locks and the switch, so an identifier that names a tool never
    // reaches them.
    if (const int tool = ToolOfButton(id); tool >= 0) {
        port.SelectTool(tool);
        return true;
    }
    if (const uint32_t bits = LockMaskOfCommand(id)) {
        port.SetLockedChannels(ToggleChannelLock(port.LockedChannels(), bits));
        return true;
    }
    switch (id) {
    case kCmdKeyAddVertex:
    case kCmdKeyRemoveVertex:
    case kCmdKeyEndFigure:
        // The polyline keys are consumed even when no poly-figure tool is active; they then do
        // nothing and do not fall through to the menu.
        if (!PolyFigureTool(port))
            return true;
        if (id == kCmdKeyAddVertex)
            port.AddPolyPoint();
        else if (id == kCmdKeyRemoveVertex)
            port.RemoveLastPolyPoint();
        else
            port.CancelPolyline();
        return true;
    case kCmdKeyDelete:
        port.OnDelete();
        return true;
    case kCmdKeyGradientFill:
        port.SetGradientFill(!port.GradientFill());
        return true;
    case kCmdKeyLastImage:
        port.SelectLastImage();
        return true;
    case kCmdKeyFirstImage:
        port.SelectFirstImage();
        return true;
    // No menu item or key raises these; they are the window's commands all the same.
    case kCmdCreate32BitFormats:
    case kCmdCreate8BitFormats:
    case kCmdCreateAllFormats:
        port.CreateFormatSet(id);
        return true;
    default:
        return false;
    }
}

} // namespace

bool RouteWindowCommand(CMenuPort& port, int id)
{
    // CommandRouted is called only for commands run here; aliased and menu commands go through
    // RouteMenuCommand alone.
    if (RunWindowCommand(port, id)) {
        port.CommandRouted();
        return true;
    }
    for (const SAlias& alias : kAliases)
        if (alias.windowId == id)
            return RouteMenuCommand(port, alias.menuId);
    // The keys of the menu's own commands (help, zoom, cut) run them as the menu does.
    return RouteMenuCommand(port, id);
}

} // namespace qn::app
