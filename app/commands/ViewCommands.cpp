// The View pull-down: zoom, background colours, the grid, the tool windows and the
// colour toolbar's rows.

#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"
#include "canvas/ImagePaintArea.h"

namespace qn::app {
namespace {

void OnZoomIn(CMenuPort& port, int)
{
    port.SetZoom(ZOOM_IN);
}
void OnZoomOut(CMenuPort& port, int)
{
    port.SetZoom(ZOOM_OUT);
}
void OnMaxZoom(CMenuPort& port, int)
{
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

constexpr EActivate kYes = EActivate::Before;
constexpr EActivate kAfter = EActivate::After;

// The colour toolbar, the effects panel and the library toolbar do not exist yet.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, 32932, "Zoom in\tGray +", OnZoomIn, nullptr, kYes },
    { EMenuRow::Command, 32933, "Zoom out\tGray -", OnZoomOut, nullptr, kYes },
    { EMenuRow::Command, 32930, "Max zoom\tGray *", OnMaxZoom, rules::MaxZoom, kYes },
    { EMenuRow::Command, 32931, "Fit to area", OnFitToArea, rules::FitToArea, kYes },
    Separator(),
    { EMenuRow::Command, 32991, "Images list background color ...", OnStripColor, nullptr, kAfter },
    { EMenuRow::Command, 32980, "Edit area background color ...", nullptr, nullptr, kYes },
    { EMenuRow::Command, 33039, "Grid on edit area", OnGrid, rules::Grid, kAfter },
    Separator(),
    { EMenuRow::Command, 32908, "Effects toolbar", nullptr, rules::EffectsPanel, kYes },
    { EMenuRow::Command, 32909, "Library toolbar", nullptr, rules::LibraryToolbar, kYes },
    Separator(),
    { EMenuRow::Command, 32981, "History of colors", nullptr, rules::HistoryColors, kYes },
    { EMenuRow::Command, 32982, "Standard 16 colors", nullptr, rules::StandardColors, kYes },
};

} // namespace

std::span<const SMenuRow> ViewMenuRows()
{
    return kRows;
}

} // namespace qn::app
