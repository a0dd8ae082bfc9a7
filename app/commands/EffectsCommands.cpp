// The Effects pull-down. Every item goes to the main window's one effect dispatch: the
// mirrors, turns and the inversion change the canvas's target at once, the others open
// their dialogs.

#include "app/commands/MenuTable.h"

namespace qn::app {
namespace {

void OnEffect(CMenuPort& port, int id)
{
    port.RunEffect(id);
}

// The dialogs open without the main window made active first.
constexpr EActivate kNo = EActivate::No;
constexpr EActivate kYes = EActivate::Before;

constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, kCmdBrightnessContrast, "Brightness - Intensity - Contrast ...\tF5", OnEffect, nullptr, kNo },
    { EMenuRow::Command, kCmdInvert, "Invert", OnEffect, nullptr, kYes },
    { EMenuRow::Command, kCmdOpacity, "Opacity ...", OnEffect, nullptr, kNo },
    Separator(),
    { EMenuRow::Command, kCmdBlurEffect, "Blur ...\tF7", OnEffect, nullptr, kNo },
    Separator(),
    { EMenuRow::Command, kCmdFlipHorizontal, "Flip horizontal", OnEffect, nullptr, kYes },
    { EMenuRow::Command, kCmdFlipVertical, "Flip vertical", OnEffect, nullptr, kYes },
    Separator(),
    { EMenuRow::Command, kCmdRotateClockwise, "Rotate 90\xC2\xB0 CW", OnEffect, nullptr, kYes },
    { EMenuRow::Command, kCmdRotateCounterClockwise, "Rotate 90\xC2\xB0 CCW", OnEffect, nullptr, kYes },
    { EMenuRow::Command, kCmdRotateHalf, "Rotate 180\xC2\xB0", OnEffect, nullptr, kYes },
    { EMenuRow::Command, kCmdCustomRotate, "Custom rotate ...", OnEffect, nullptr, kNo },
};

} // namespace

std::span<const SMenuRow> EffectsMenuRows()
{
    return kRows;
}

} // namespace qn::app
