/*
 * Reads where the library toolbar, colour toolbar and fill panel were kept and how large they
 * were, and builds from that and the main window's kept rectangle a window group at today's font.
 * The group is then fitted to the screen area that holds the rectangle. Where the fit narrowed the
 * column, the colour toolbar's width or its height, the narrowed size is written back in
 * default-font pixels, so the windows made after the main window open at it.
 */
#include "app/widgets/WindowGroupPlaces.h"

#include "app/widgets/ToolWindows.h"
#include "canvas/widgets/ColorToolbar.h"
#include "canvas/widgets/FillPropDlg.h"
#include "iconfiles/LibraryColumn.h"
#include "platform/AppProfile.h"
#include "platform/WindowPlacement.h"
#include "ui/DialogUnits.h"
#include "ui/ScreenFit.h"
#include "ui/WindowSnap.h"

#include <algorithm>

namespace {

constexpr const char* kLibraryToolbarSection = "Library toolbar";
constexpr const char* kEffectsToolbarSection = "Effects toolbar";
constexpr const char* kColourToolbarSection = "Color toolbar";
constexpr const char* kFillPanelSection = "Fill properties dialog";

// A length in today's pixels as the default font's, kept so that it grows back to no more.
int DefaultFontPixels(int pixels, const qn::ui::CDialogUnits& units, int (qn::ui::CDialogUnits::*scale)(int) const,
    int (qn::ui::CDialogUnits::*unscale)(int) const)
{
    // Converts back to default-font pixels, then steps down until scaling up again gives no more
    // than pixels, so rounding never lets the kept value grow past the fitted size; it stops at 0.
    int kept = (units.*unscale)(pixels);
    while (kept > 0 && (units.*scale)(kept) > pixels)
        --kept;
    return kept;
}

} // namespace

SGroupPlace FitKeptWindowGroup(const QWidget& main, const QRect& place, QSize least, QSize stored)
{
    using qn::ui::CDialogUnits;
    const CDialogUnits units = CDialogUnits::Of(&main);
    // Any snap position but the screen puts the library toolbar in a column left of the main
    // window, with its "X" negative by the column's width; a positive X counts as no column.
    const bool columnLeft
        = ReadProfileInt(kLibraryToolbarSection, "Snap position", qn::ui::kSnapAbove, 0, qn::ui::kSnapLeft)
        != qn::ui::kSnapScreen;
    const int columnWidth = columnLeft
        ? -std::min(ReadProfileInt(kLibraryToolbarSection, "X", 0, -kMaxWindowCoordinate, kMaxWindowCoordinate), 0)
        : 0;
    // The colour toolbar's width counts only when it snaps right, and its height is checked below
    // only then.
    const bool colourRight
        = ReadProfileInt(kColourToolbarSection, "Snap position", qn::ui::kSnapRight, 0, qn::ui::kSnapLeft)
        == qn::ui::kSnapRight;
    const int colourWidth = colourRight ? ReadProfileInt(kColourToolbarSection, "Width", 0, 0, kMaxWindowCoordinate) : 0;
    const int colourHeight = ReadProfileInt(kColourToolbarSection, "Height", 0, 0, kMaxWindowCoordinate);
    // The fill panel snapped below adds a row whose width reaches from the panel's X to its right
    // edge.
    const bool panelsBelow
        = ReadProfileInt(kFillPanelSection, "Snap position", qn::ui::kSnapBelow, 0, qn::ui::kSnapLeft)
        == qn::ui::kSnapBelow;
    const int fillX = ReadProfileInt(kFillPanelSection, "X", 0, -kMaxWindowCoordinate, kMaxWindowCoordinate);
    SWindowGroup group;
    group.left = place.left();
    group.top = place.top();
    group.width = place.width();
    group.height = place.height();
    group.leastWidth = least.width();
    group.leastHeight = least.height();
    group.storedWidth = stored.width();
    group.storedHeight = stored.height();
    // The column, colour and panel sizes are scaled to today's font, while storedColour stays in
    // default-font pixels as read.
    group.column = units.ScaleX(columnWidth);
    group.columnLeast = units.ScaleX(kLibraryColumnWidth);
    group.colour = units.ScaleX(colourWidth);
    group.colourLeast = CColorToolbar::LeastWidth(&main);
    group.storedColour = colourWidth;
    group.panels = panelsBelow ? units.ScaleY(kPanelRowHeight) : 0;
    group.panelsWidth = panelsBelow ? units.ScaleX(fillX) + CFillPropDlg::Width(&main) : 0;
    // The column's toolbars give way only while the user has not shown or hidden them.
    const bool columnMayGiveWay
        = !qn::app::ShowChosen(kLibraryToolbarSection) && !qn::app::ShowChosen(kEffectsToolbarSection);
    const QRect area = qn::ui::AvailableAreaFor(place);
    const SGroupPlace fitted = FitWindowGroup(group,
        SWorkArea { area.left(), area.top(), area.left() + area.width(), area.top() + area.height(), true },
        columnMayGiveWay);
    // The library toolbar starts the column: it stands as far left as the column reaches.
    if (!fitted.columnGivesWay && fitted.column < group.column)
        WriteProfileInt(kLibraryToolbarSection, "X",
            -DefaultFontPixels(fitted.column, units, &CDialogUnits::ScaleX, &CDialogUnits::UnscaleX));
    // The colour toolbar, made after the main window, opens at the width left to it and no higher
    // than the main window beside it.
    if (fitted.colour < group.colour)
        WriteProfileInt(kColourToolbarSection, "Width",
            DefaultFontPixels(fitted.colour, units, &CDialogUnits::ScaleX, &CDialogUnits::UnscaleX));
    if (colourRight && units.ScaleY(colourHeight) > fitted.height)
        WriteProfileInt(kColourToolbarSection, "Height",
            DefaultFontPixels(fitted.height, units, &CDialogUnits::ScaleY, &CDialogUnits::UnscaleY));
    return fitted;
}
