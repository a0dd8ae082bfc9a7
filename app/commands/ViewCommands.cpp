// The View pull-down: zoom, background colours, the grid, the tool windows and the
// colour toolbar's rows.

#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"
#include "canvas/ImagePaintArea.h"

namespace qn::app {
namespace {

// Builds the View menu as one static table. Each row ties a command and label to a handler and a
// rule from rules. Most handlers are small and forward to CMenuPort; the canvas colour and the
// tool-window rows use handlers::RunCommandDialog instead. ViewMenuRows hands the table out as a
// span.
void OnZoomIn(CMenuPort& port, int)
{
    // Zoom in and zoom out carry a nullptr rule, unlike the other two zoom rows.
    port.SetZoom(ZOOM_IN);
}
void OnZoomOut(CMenuPort& port, int)
{
    port.SetZoom(ZOOM_OUT);
}
void OnMaxZoom(CMenuPort& port, int)
{
    // Passes kZoomIntegerFit, not ZOOM_FIT; the Fit to area item below is the one that uses
    // ZOOM_FIT.
    port.SetZoom(kZoomIntegerFit);
}
void OnFitToArea(CMenuPort& port, int)
{
    port.SetZoom(ZOOM_FIT);
}
void OnStripColor(CMenuPort& port, int)
{
    port.ChooseStripColor();
}
void OnGrid(CMenuPort& port, int)
{
    port.ToggleGrid();
}

// Only the strip colour and grid rows take kAfter; every other command row here takes
// EActivate::Before.
constexpr EActivate kYes = EActivate::Before;
constexpr EActivate kAfter = EActivate::After;

// The tool windows' items are enabled once the program has their windows; the colour
// toolbar's rows come with it.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, kCmdZoomIn, "Zoom in\tGray +", OnZoomIn, nullptr, kYes },
    { EMenuRow::Command, kCmdZoomOut, "Zoom out\tGray -", OnZoomOut, nullptr, kYes },
    { EMenuRow::Command, kCmdMaxZoom, "Max zoom\tGray *", OnMaxZoom, rules::MaxZoom, kYes },
    { EMenuRow::Command, kCmdFitToArea, "Fit to area", OnFitToArea, rules::FitToArea, kYes },
    Separator(),
    { EMenuRow::Command, kCmdStripColor, "Images list background color ...", OnStripColor, nullptr, kAfter },
    { EMenuRow::Command, kCmdCanvasBackgroundColor, "Edit area background color ...", handlers::RunCommandDialog,
        rules::WindowCommand, kYes },
    { EMenuRow::Command, kCmdGrid, "Grid on edit area", OnGrid, rules::Grid, kAfter },
    Separator(),
    { EMenuRow::Command, kCmdEffectsToolbar, "Effects toolbar", handlers::RunCommandDialog, rules::EffectsPanel,
        kYes },
    { EMenuRow::Command, kCmdLibraryToolbar, "Library toolbar", handlers::RunCommandDialog, rules::LibraryToolbar,
        kYes },
    Separator(),
    { EMenuRow::Command, kCmdHistoryColors, "History of colors", handlers::RunCommandDialog, rules::HistoryColors,
        kYes },
    { EMenuRow::Command, kCmdStandardColors, "Standard 16 colors", handlers::RunCommandDialog,
        rules::StandardColors, kYes },
};

} // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const SMenuRow> ViewMenuRows()
{
    return kRows;
}

} // namespace qn::app
