// The Draw pull-down: drawing switches, channel locks, fill modes, brush colours and
// the tools.

#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"
#include "app/commands/WindowCommands.h"
#include "canvas/Tools.h"

#include <cstdint>

namespace qn::app {
namespace {

struct SToolCommand
{
    int id;
    int tool;
};
constexpr SToolCommand kToolCommands[] = {
    { 32906, TOOL_SELECT },
    { 32907, TOOL_PEN },
    { 32911, TOOL_LINE },
    { 32912, TOOL_RECT },
    { 32913, TOOL_FILLED_RECT },
    { 32914, TOOL_ELLIPSE },
    { 32915, TOOL_FILLED_ELLIPSE },
    { 32916, TOOL_POLYLINE },
    { 32917, TOOL_POLYGON },
    { 32918, TOOL_FILL },
    { 32919, TOOL_REPLACE_COLORS },
    { 32920, TOOL_TEXT },
    { 32921, TOOL_BLUR },
    { 33066, TOOL_ERASER },
    { 32923, TOOL_PICK_COLOR },
};

void OnTool(CMenuPort& port, int id)
{
    port.SelectTool(ToolOfCommand(id));
}
void OnAntiAliasing(CMenuPort& port, int)
{
    port.ToggleAntiAliasing();
}
void OnTransparentMode(CMenuPort& port, int)
{
    port.ToggleTransparentMode();
}
void OnLockChannel(CMenuPort& port, int id)
{
    port.SetLockedChannels(ToggleChannelLock(port.LockedChannels(), LockMaskOfCommand(id)));
}

constexpr EActivate kYes = EActivate::Before;

// The fill panel and the colour toolbar that the fill and colour items reach do not
// exist yet.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, 32904, "Anti-aliasing\tAlt+A", OnAntiAliasing, rules::AntiAliasing, kYes },
    { EMenuRow::Command, 32905, "Transparent mode\tAlt+T", OnTransparentMode, rules::TransparentMode, kYes },
    Popup("Lock channels"),
    { EMenuRow::Command, 33041, "Lock RED channel", OnLockChannel, rules::LockChannel, kYes },
    { EMenuRow::Command, 33042, "Lock GREEN channel", OnLockChannel, rules::LockChannel, kYes },
    { EMenuRow::Command, 33043, "Lock BLUE channel", OnLockChannel, rules::LockChannel, kYes },
    { EMenuRow::Command, 33044, "Lock ALPHA channel", OnLockChannel, rules::LockChannel, kYes },
    End(),
    Separator(),
    { EMenuRow::Command, 32983, "Solid fill\tG (toggle)", nullptr, rules::SolidFill, kYes },
    { EMenuRow::Command, 32984, "Gradient fill\tG (toggle)", nullptr, rules::GradientFill, kYes },
    Popup("Colors"),
    { EMenuRow::Command, 32976, "First brush color ...", nullptr, nullptr, kYes },
    { EMenuRow::Command, 32978, "Transp first brush color", nullptr, rules::Always, kYes },
    { EMenuRow::Command, 32977, "Second brush color ...", nullptr, nullptr, kYes },
    { EMenuRow::Command, 32979, "Transp second brush color", nullptr, rules::Always, kYes },
    End(),
    Separator(),
    { EMenuRow::Command, 32907, "Pen\tP", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32911, "Line\tL", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32912, "Rectangle\tR", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32913, "Filled rectangle\tShift+R", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32914, "Ellipse\tE", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32915, "Filled ellipse\tShift+E", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32916, "Polyline\tW", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32917, "Polygon\tShift+W", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32918, "Fill\tF", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32920, "Text\tT", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 33066, "Eraser\tC", OnTool, rules::Tool, kYes },
    Separator(),
    { EMenuRow::Command, 32906, "Select rectangle area\tS", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32919, "Replace colors", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32921, "Blur", OnTool, rules::Tool, kYes },
    { EMenuRow::Command, 32923, "Pick color\tI", OnTool, rules::Tool, kYes },
};

} // namespace

int ToolOfCommand(int id)
{
    for (const SToolCommand& c : kToolCommands)
        if (c.id == id)
            return c.tool;
    return -1;
}

std::span<const SMenuRow> DrawMenuRows()
{
    return kRows;
}

} // namespace qn::app
