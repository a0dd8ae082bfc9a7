/*
 * Decides how each main-menu item looks when a pull-down opens. Each rule reads one SMenuState
 * snapshot and the item's id, and returns an SCommandState built with the three small helpers
 * below. Rules that serve several items, such as sizes, depths, tools, document types and
 * languages, tell those items apart by their id, through a table or an offset from a first id.
 * CommandState finds the rule through the menu table's row for the id, so a rule runs only for
 * items whose row has a handler; history items skip the table altogether.
 */
#include "app/commands/CommandStates.h"

#include "app/CommandIds.h"
#include "app/commands/MenuTable.h"
#include "app/commands/WindowCommands.h"
#include "canvas/ImagePaintArea.h"
#include "canvas/Tools.h"

#include <algorithm>

namespace qn::app::rules {
namespace {

// Only the enabled flag varies; the item never gets a check mark or a bullet.
constexpr SCommandState Enabled(bool on)
{
    return { on, false, false };
}
// Always enabled; on sets the check mark.
constexpr SCommandState Checked(bool on)
{
    return { true, on, false };
}
// A bullet item, enabled unless the caller passes false.
constexpr SCommandState Radio(bool on, bool enabled = true)
{
    return { enabled, false, on };
}
// Linear search: true when the window listed this id among the commands it handles.
bool HasWindow(const SMenuState& s, int id)
{
    return std::find(s.windowCommands.begin(), s.windowCommands.end(), id) != s.windowCommands.end();
}

constexpr int kIconDocument = 0;
constexpr int kAniCursorDocument = 2;
// Icon, Cursor and Ani-cursor follow each other, in the order of the document types.
constexpr int kFirstDocumentTypeCommand = kCmdIcon;

// Sizes with an item or a size code of their own; a side outside this list, or an image that
// is not square, marks "Custom size". 24 and 256 are missing on purpose: a 24 x 24 image marks both.
constexpr int kNamedSides[] = { 16, 32, 48, 64, 72, 96, 128 };

struct SSizeOf
{
    int id;
    int side;
};
// Each size item's side; Size gives an item the bullet only when width and height both equal its
// side, so a 32 x 16 image bullets none of these.
constexpr SSizeOf kSizeItems[] = {
    { kCmdImageSize16, 16 },
    { kCmdImageSize24, 24 },
    { kCmdImageSize32, 32 },
    { kCmdImageSize48, 48 },
    { kCmdImageSize64, 64 },
    { kCmdImageSize72, 72 },
    { kCmdImageSize96, 96 },
    { kCmdImageSize128, 128 },
    { kCmdImageSize256, 256 },
};

struct SDepthOf
{
    int id;
    unsigned depth;
};
// Each depth item's bits per pixel, matched exactly against the image's depth.
constexpr SDepthOf kDepthItems[] = {
    { kCmdImageDepth32, 32 },
    { kCmdImageDepth24, 24 },
    { kCmdImageDepth8, 8 },
    { kCmdImageDepth4, 4 },
    { kCmdImageDepth1, 1 },
};

} // namespace

SCommandState UndoButton(const SMenuState& s, int)
{
    return Enabled(s.undoButton);
}
SCommandState RedoButton(const SMenuState& s, int)
{
    return Enabled(s.redoButton);
}
SCommandState Paste(const SMenuState& s, int)
{
    return Enabled(s.clipboardHasPicture);
}
SCommandState PasteAsNewImage(const SMenuState& s, int)
{
    return Enabled(s.clipboardHasPicture && s.addButton);
}
SCommandState Selection(const SMenuState& s, int)
{
    return Enabled(s.hasSelection);
}
SCommandState Language(const SMenuState& s, int id)
{
    // The item's offset from kCmdLanguageFirst is the language index, so kCmdLanguageFirst itself
    // stands for language 0.
    return Radio(s.language == id - kCmdLanguageFirst);
}
SCommandState AntiAliasing(const SMenuState& s, int)
{
    return Checked(s.antiAliasing);
}
SCommandState TransparentMode(const SMenuState& s, int)
{
    return Checked(s.transparentMode);
}
SCommandState LockChannel(const SMenuState& s, int id)
{
    // Checked when any bit of the item's lock mask is set among the locked channels.
    return Checked((s.lockedChannels & LockMaskOfCommand(id)) != 0);
}
SCommandState SolidFill(const SMenuState& s, int)
{
    return Radio(!s.gradientFill);
}
SCommandState GradientFill(const SMenuState& s, int)
{
    return Radio(s.gradientFill);
}
SCommandState Tool(const SMenuState& s, int id)
{
    return Radio(s.tool == ToolOfCommand(id));
}
SCommandState Hotspot(const SMenuState& s, int)
{
    // Disabled for icon documents (type 0); the bullet follows the hotspot tool.
    return Radio(s.tool == TOOL_HOTSPOT, s.documentType != kIconDocument);
}
SCommandState DocumentType(const SMenuState& s, int id)
{
    // The id's offset from kCmdIcon is the document type: kCmdIcon gives 0 and kCmdIcon + 2 gives
    // 2, the ani-cursor. All three items are disabled while the type button is off.
    const int type = id - kFirstDocumentTypeCommand;
    return Radio(s.documentType == type, s.typeButton);
}
SCommandState AniProperties(const SMenuState& s, int)
{
    return Enabled(s.documentType == kAniCursorDocument && s.typeButton);
}
SCommandState AniPreview(const SMenuState& s, int)
{
    // Enabled only for an ani-cursor while the type button is on; checked while the preview runs.
    return { s.documentType == kAniCursorDocument && s.typeButton, s.aniPreviewRunning, false };
}
SCommandState DeleteButton(const SMenuState& s, int)
{
    return Enabled(s.deleteButton);
}
SCommandState UpButton(const SMenuState& s, int)
{
    return Enabled(s.upButton);
}
SCommandState DownButton(const SMenuState& s, int)
{
    return Enabled(s.downButton);
}
SCommandState WithAddButton(const SMenuState& s, int)
{
    return Enabled(s.addButton);
}
SCommandState Size(const SMenuState& s, int id)
{
    for (const SSizeOf& item : kSizeItems)
        if (item.id == id)
            return Radio(s.imageWidth == item.side && s.imageHeight == item.side, s.sizeButton);
    // An id missing from kSizeItems still follows the size button, but never gets a bullet.
    return Enabled(s.sizeButton);
}
SCommandState CustomSize(const SMenuState& s, int)
{
    auto named = [](int side) {
        for (int n : kNamedSides)
            if (n == side)
                return true;
        return false;
    };
    // A 32 x 16 image takes this bullet alone, since no size item matches both sides; a 48 x 48
    // image takes only kCmdImageSize48's bullet.
    return Radio(
        s.imageWidth != s.imageHeight || !named(s.imageWidth) || !named(s.imageHeight), s.sizeButton);
}
SCommandState Depth(const SMenuState& s, int id)
{
    // Same lookup as Size, on depths; an unlisted id is only enabled or disabled with the depth
    // button.
    for (const SDepthOf& item : kDepthItems)
        if (item.id == id)
            return Radio(s.imageDepth == item.depth, s.depthButton);
    return Enabled(s.depthButton);
}
SCommandState MaxZoom(const SMenuState& s, int)
{
    return Radio(s.zoomLevel == kZoomIntegerFit);
}
SCommandState FitToArea(const SMenuState& s, int)
{
    return Radio(s.zoomLevel == ZOOM_FIT);
}
SCommandState Grid(const SMenuState& s, int)
{
    return Checked(s.grid);
}
SCommandState EffectsPanel(const SMenuState& s, int id)
{
    // This and the next three rules are enabled when the window handles this id, and checked while
    // their panel, toolbar or colour row is shown.
    return { HasWindow(s, id), s.effectsPanelVisible, false };
}
SCommandState LibraryToolbar(const SMenuState& s, int id)
{
    return { HasWindow(s, id), s.libraryToolbarVisible, false };
}
SCommandState HistoryColors(const SMenuState& s, int id)
{
    return { HasWindow(s, id), s.historyColorsRow, false };
}
SCommandState StandardColors(const SMenuState& s, int id)
{
    return { HasWindow(s, id), s.standardColorsRow, false };
}
SCommandState LibraryAdd(const SMenuState& s, int)
{
    return Enabled(s.libraryAdd);
}
SCommandState LibraryDelete(const SMenuState& s, int)
{
    return Enabled(s.libraryDelete);
}
SCommandState LibrarySave(const SMenuState& s, int)
{
    return Enabled(s.librarySave);
}
SCommandState LibrarySaveAs(const SMenuState& s, int)
{
    return Enabled(s.librarySaveAs);
}
SCommandState CheckUpdateAtStartup(const SMenuState& s, int id)
{
    return { HasWindow(s, id), s.checkUpdateAtStartup, false };
}
SCommandState WindowCommand(const SMenuState& s, int id)
{
    return Enabled(HasWindow(s, id));
}
SCommandState Always(const SMenuState&, int)
{
    // The default-constructed state, the same one CommandState gives a row that has a handler but
    // no rule.
    return {};
}

} // namespace qn::app::rules

namespace qn::app {
namespace {

// Menu-kit identifiers (About, Exit, Index) are never disabled for want of a handler.
constexpr int kFirstSystemCommand = 0xF000;
// Starts of the five recent-file ranges; each range covers kHistoryItemsShown ids from its start,
// with the end excluded.
constexpr int kHistoryRangeFirsts[] = { kHistoryFirstIcon, kHistoryFirstCursor, kHistoryFirstExecutable,
    kHistoryFirstImage, kHistoryFirstLibrary };

bool IsHistoryItem(int id)
{
    for (int first : kHistoryRangeFirsts)
        if (id >= first && id < first + kHistoryItemsShown)
            return true;
    return false;
}

} // namespace

SCommandState CommandState(const SMenuState& s, int id)
{
    // History items are tested before any table lookup and always get the default state.
    if (IsHistoryItem(id))
        return {};
    const SMenuRow* row = FindCommand(id);
    // A missing row and a row without a handler are treated alike: an id of 0xF060 with no row
    // stays enabled, while 0xF000 - 1 is disabled.
    if (!row || !row->handler) {
        // Items whose operation is not there are disabled, whatever their rule says.
        SCommandState state;
        state.enabled = id >= kFirstSystemCommand;
        return state;
    }
    // A row with a handler but no rule gets the default state.
    if (row->rule)
        return row->rule(s, id);
    return {};
}

} // namespace qn::app
