// The Draw pull-down: drawing switches, channel locks, fill modes, brush colours and
// the tools.

#include "app/CommandIds.h"
#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"
#include "app/commands/WindowCommands.h"
#include "canvas/Tools.h"

#include <cstdint>

namespace qn::app {
namespace {

void OnTool(CMenuPort& port, int id)
{
    // Every tool item shares this handler; ToolOfCommand turns the item's id into the canvas tool,
    // the same mapping that rules::Tool compares against for the bullet.
    port.SelectTool(ToolOfCommand(id));
}
void OnAntiAliasing(CMenuPort& port, int)
{
    // The toggle flips the port's switch; the check mark then comes from rules::AntiAliasing
    // reading the gathered state when the pull-down next opens.
    port.ToggleAntiAliasing();
}
void OnTransparentMode(CMenuPort& port, int)
{
    port.ToggleTransparentMode();
}
void OnLockChannel(CMenuPort& port, int id)
{
    // Reads the current lock mask and passes it, with this item's channel mask, to
    // ToggleChannelLock, then writes the whole result back, so the other channels' locks are
    // carried along.
    port.SetLockedChannels(ToggleChannelLock(port.LockedChannels(), LockMaskOfCommand(id)));
}
void OnFillKind(CMenuPort& port, int id)
{
    // Both fill items share this handler and the id picks the mode: kCmdGradientFill turns
    // gradient fill on, and kCmdSolidFill, like any other id, turns it off.
    port.SetGradientFill(id == kCmdGradientFill);
}

// Every Draw row uses this one activation value.
constexpr EActivate kYes = EActivate::Before;

// The colour items run the colour toolbar's handlers.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, kCmdAntiAliasing, "Anti-aliasing\tAlt+A", OnAntiAliasing, rules::AntiAliasing, kYes },
    { EMenuRow::Command, kCmdTransparentMode, "Transparent mode\tAlt+T", OnTransparentMode, rules::TransparentMode, kYes },
    Popup("Lock channels"),
    { EMenuRow::Command, kCmdLockRed, "Lock RED channel", OnLockChannel, rules::LockChannel, kYes },
    { EMenuRow::Command, kCmdLockGreen, "Lock GREEN channel", OnLockChannel, rules::LockChannel, kYes },
    { EMenuRow::Command, kCmdLockBlue, "Lock BLUE channel", OnLockChannel, rules::LockChannel, kYes },
    { EMenuRow::Command, kCmdLockAlpha, "Lock ALPHA channel", OnLockChannel, rules::LockChannel, kYes },
    End(),
    Separator(),
    { EMenuRow::Command, kCmdSolidFill, "Solid fill\tG (toggle)", OnFillKind, rules::SolidFill, kYes },
    { EMenuRow::Command, kCmdGradientFill, "Gradient fill\tG (toggle)", OnFillKind, rules::GradientFill, kYes },
    Popup("Colors"),
    { EMenuRow::Command, kCmdFirstBrushColor, "First brush color ...", handlers::RunCommandDialog, rules::WindowCommand, kYes },
    { EMenuRow::Command, kCmdTranspFirstColor, "Transp first brush color", handlers::RunCommandDialog, rules::WindowCommand, kYes },
    { EMenuRow::Command, kCmdSecondBrushColor, "Second brush color ...", handlers::RunCommandDialog, rules::WindowCommand, kYes },
    { EMenuRow::Command, kCmdTranspSecondColor, "Transp second brush color", handlers::RunCommandDialog, rules::WindowCommand, kYes },
    End(),
    Separator(),
    { EMenuRow::Command, kCmdToolPen, "Pen\tP", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolLine, "Line\tL", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolRect, "Rectangle\tR", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolFilledRect, "Filled rectangle\tShift+R", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolEllipse, "Ellipse\tE", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolFilledEllipse, "Filled ellipse\tShift+E", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolPolyline, "Polyline\tW", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolPolygon, "Polygon\tShift+W", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolFill, "Fill\tF", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolText, "Text\tT", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolEraser, "Eraser\tC", OnTool, rules::Tool, kYes },
    Separator(),
    { EMenuRow::Command, kCmdToolSelect, "Select rectangle area\tS", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolReplaceColors, "Replace colors", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolBlur, "Blur", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, kCmdToolPickColor, "Pick color\tI", OnTool, rules::Tool, kYes },
};

} // namespace

std::span<const SMenuRow> DrawMenuRows()
{
    // A span over the static table, valid for the whole run. Rows come in menu order, with Popup
    // and End bracketing each sub-menu, and each row pairs its handler with the rule CommandState
    // applies.
    return kRows;
}

} // namespace qn::app
