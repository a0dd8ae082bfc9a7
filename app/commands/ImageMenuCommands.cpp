// The Image pull-down: crop, size, colour format and the image's place in the strip.

#include "app/CommandIds.h"
#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"
#include "image/Dib.h"

namespace qn::app {
namespace {

// Crops only when the canvas reports a selection. A left edge equal to kUnsetRectLeft means there
// is none, and the command then changes nothing.
void OnCrop(CMenuPort& port, int)
{
    const RECT selection = port.CanvasSelection();
    if (selection.left != kUnsetRectLeft)
        port.CropToSelection(selection);
}

// Pairs a menu identifier with the code that the port's resize or colour-format member takes.
struct SCodeOf
{
    int id;
    int code;
};
// The Size pop-up's items and the hidden rows below both resolve through this table. For example,
// kCmdImageSize32 gives kCmdSize32, the same code that Shift+F2 carries in the keyboard table.
constexpr SCodeOf kSizeCodes[] = {
    { kCmdImageSize16, kCmdSize16 },
    { kCmdImageSize24, kCmdSize24 },
    { kCmdImageSize32, kCmdSize32 },
    { kCmdImageSizeCustom, kCmdSizeCustom },
    // No items: the codes of sizes the document does not take, which only stop the preview.
    { kCmdImageSize48, kCmdSizeShiftF3 },
    { kCmdImageSize64, kCmdSizeShiftF4 },
    { kCmdImageSize72, kCmdSizeCode72 },
    { kCmdImageSize96, kCmdSizeCode96 },
    { kCmdImageSize128, kCmdSizeCode128 },
    { kCmdImageSize256, kCmdSizeCode256 },
};
// The 16-colour item maps to the dithered code, not to a plain 4-bit one.
constexpr SCodeOf kDepthCodes[] = {
    { kCmdImageDepth32, kCmdDepth32 },
    { kCmdImageDepth24, kCmdDepth24 },
    { kCmdImageDepth8, kCmdDepth8 },
    { kCmdImageDepth4, kCmdDepth4Dithered },
    { kCmdImageDepth1, kCmdDepth1 },
};

// Searches linearly in table order. An identifier missing from the table gives 0, which equals
// kCmdNone, and that 0 is passed on to the port as it is.
int CodeOf(std::span<const SCodeOf> table, int id)
{
    for (const SCodeOf& c : table)
        if (c.id == id)
            return c.code;
    return 0;
}

// One handler serves every size item and picks the code from the id the router passes in.
void OnSize(CMenuPort& port, int id)
{
    port.ResizeImage(CodeOf(kSizeCodes, id));
}
void OnDepth(CMenuPort& port, int id)
{
    port.SetColorDepth(CodeOf(kDepthCodes, id));
}
void OnMoveUp(CMenuPort& port, int)
{
    port.MoveImageUp();
}
void OnMoveDown(CMenuPort& port, int)
{
    port.MoveImageDown();
}

// Every command on this pull-down makes the main window active before its handler runs.
constexpr EActivate kYes = EActivate::Before;

// All size items share one state rule and all colour-format items share another, so each group is
// enabled from the same reading of the state.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, kCmdCrop, "Crop", OnCrop, rules::Selection, kYes },
    Separator(),
    Popup("Size"),
    { EMenuRow::Command, kCmdImageSize32, "32 x 32\tShift+F2", OnSize, rules::Size, kYes },
    { EMenuRow::Command, kCmdImageSize24, "24 x 24", OnSize, rules::Size, kYes },
    { EMenuRow::Command, kCmdImageSize16, "16 x 16\tShift+F1", OnSize, rules::Size, kYes },
    { EMenuRow::Command, kCmdImageSizeCustom, "Custom size ...", OnSize, rules::CustomSize, kYes },
    End(),
    Popup("Color format"),
    { EMenuRow::Command, kCmdImageDepth32, "True-color with alpha channel", OnDepth, rules::Depth, kYes },
    { EMenuRow::Command, kCmdImageDepth24, "True-color", OnDepth, rules::Depth, kYes },
    { EMenuRow::Command, kCmdImageDepth8, "256 colors", OnDepth, rules::Depth, kYes },
    { EMenuRow::Command, kCmdImageDepth4, "16 system colors (dithered) ...", OnDepth, rules::Depth, kYes },
    { EMenuRow::Command, kCmdImageDepth1, "Monochrome", OnDepth, rules::Depth, kYes },
    End(),
    Separator(),
    { EMenuRow::Command, kCmdMoveUp, "Move up\tCtrl+Up", OnMoveUp, rules::UpButton, kYes },
    { EMenuRow::Command, kCmdMoveDown, "Move down\tCtrl+Down", OnMoveDown, rules::DownButton, kYes },
};

// These rows have a handler but no label, and FindCommand routes them. This is how the codes for
// sizes outside the Size pop-up still reach ResizeImage through OnSize.
constexpr SMenuRow kHiddenRows[] = {
    { EMenuRow::Command, kCmdImageSize48, "", OnSize, rules::Size, kYes },
    { EMenuRow::Command, kCmdImageSize64, "", OnSize, rules::Size, kYes },
    { EMenuRow::Command, kCmdImageSize72, "", OnSize, rules::Size, kYes },
    { EMenuRow::Command, kCmdImageSize96, "", OnSize, rules::Size, kYes },
    { EMenuRow::Command, kCmdImageSize128, "", OnSize, rules::Size, kYes },
    { EMenuRow::Command, kCmdImageSize256, "", OnSize, rules::Size, kYes },
};

} // namespace

std::span<const SMenuRow> ImageMenuRows()
{
    return kRows;
}
std::span<const SMenuRow> HiddenImageRows()
{
    return kHiddenRows;
}

} // namespace qn::app
