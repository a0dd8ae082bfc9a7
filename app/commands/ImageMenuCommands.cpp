// The Image pull-down: crop, size, colour format and the image's place in the strip.

#include "app/CommandIds.h"
#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"
#include "image/Dib.h"

namespace qn::app {
namespace {

void OnCrop(CMenuPort& port, int)
{
    const RECT selection = port.CanvasSelection();
    if (selection.left != kUnsetRectLeft)
        port.CropToSelection(selection);
}

struct SCodeOf
{
    int id;
    int code;
};
constexpr SCodeOf kSizeCodes[] = {
    { 32957, kCmdSize16 },
    { 33032, kCmdSize24 },
    { 32958, kCmdSize32 },
    { 32964, kCmdSizeCustom },
    // No items: the codes of sizes the document does not take, which only stop the preview.
    { 32959, kCmdSizeShiftF3 },
    { 32960, kCmdSizeShiftF4 },
    { 32961, 32865 },
    { 32962, 32866 },
    { 32963, 32867 },
    { 33055, 33054 },
};
constexpr SCodeOf kDepthCodes[] = {
    { 32965, kCmdDepth32 },
    { 32966, kCmdDepth24 },
    { 32967, kCmdDepth8 },
    { 32968, kCmdDepth4Dithered },
    { 32969, kCmdDepth1 },
};

int CodeOf(std::span<const SCodeOf> table, int id)
{
    for (const SCodeOf& c : table)
        if (c.id == id)
            return c.code;
    return 0;
}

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

constexpr EActivate kYes = EActivate::Before;

constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, 33021, "Crop", OnCrop, rules::Selection, kYes },
    Separator(),
    Popup("Size"),
    { EMenuRow::Command, 32958, "32 x 32\tShift+F2", OnSize, rules::Size, kYes },
    { EMenuRow::Command, 33032, "24 x 24", OnSize, rules::Size, kYes },
    { EMenuRow::Command, 32957, "16 x 16\tShift+F1", OnSize, rules::Size, kYes },
    { EMenuRow::Command, 32964, "Custom size ...", OnSize, rules::CustomSize, kYes },
    End(),
    Popup("Color format"),
    { EMenuRow::Command, 32965, "True-color with alpha channel", OnDepth, rules::Depth, kYes },
    { EMenuRow::Command, 32966, "True-color", OnDepth, rules::Depth, kYes },
    { EMenuRow::Command, 32967, "256 colors", OnDepth, rules::Depth, kYes },
    { EMenuRow::Command, 32968, "16 system colors (dithered) ...", OnDepth, rules::Depth, kYes },
    { EMenuRow::Command, 32969, "Monochrome", OnDepth, rules::Depth, kYes },
    End(),
    Separator(),
    { EMenuRow::Command, 32954, "Move up\tCtrl+Up", OnMoveUp, rules::UpButton, kYes },
    { EMenuRow::Command, 32955, "Move down\tCtrl+Down", OnMoveDown, rules::DownButton, kYes },
};

constexpr SMenuRow kHiddenRows[] = {
    { EMenuRow::Command, 32959, "", OnSize, rules::Size, kYes },
    { EMenuRow::Command, 32960, "", OnSize, rules::Size, kYes },
    { EMenuRow::Command, 32961, "", OnSize, rules::Size, kYes },
    { EMenuRow::Command, 32962, "", OnSize, rules::Size, kYes },
    { EMenuRow::Command, 32963, "", OnSize, rules::Size, kYes },
    { EMenuRow::Command, 33055, "", OnSize, rules::Size, kYes },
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
