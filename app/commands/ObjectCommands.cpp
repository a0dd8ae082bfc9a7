// The Object pull-down: the document type, image sets, adding, creating from the
// current image, deleting, the animated-cursor preview and properties, the hotspot
// and the library.

#include "app/CommandIds.h"
#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"

namespace qn::app {
namespace {

// Builds the Object menu as static row tables. Each row pairs a command identifier and label with
// a handler that forwards to CMenuPort and with a rule from rules, and the accessors at the end
// hand the tables out as spans. The add-image and create-from-selected pop-ups take their bodies
// from kAddRows and kFromSelectedRows. kFamily maps every sized command to a side and a depth, so
// one handler, AddFromFamily or CreateFromFamily, serves them all. HiddenFamilyRows gives the
// commands for 48 pixels and up as rows with empty labels, so they have handlers even though the
// pop-ups list only 16, 24 and 32.
void OnIcon(CMenuPort& port, int)
{
    port.SetDocumentType(kCmdTypeIcon);
}
void OnCursor(CMenuPort& port, int)
{
    port.SetDocumentType(kCmdTypeCursor);
}
void OnAniCursor(CMenuPort& port, int)
{
    port.SetDocumentType(kCmdTypeAniCursor);
}
void OnAniProperties(CMenuPort& port, int)
{
    port.SetDocumentType(kCmdAniProperties);
}
void OnCreateStandard(CMenuPort& port, int)
{
    port.CreateStandardFormats();
}
void OnCompleteStandard(CMenuPort& port, int)
{
    port.CompleteStandardFormats();
}
void OnDuplicate(CMenuPort& port, int)
{
    port.AddImageByCommand(kCmdDuplicateImage);
}
void OnDelete(CMenuPort& port, int)
{
    port.DeleteSelectedImages();
}
void OnAniPreview(CMenuPort& port, int)
{
    port.ToggleAniPreview();
}
void OnSetHotspot(CMenuPort& port, int)
{
    port.OnSetHotspot();
}

// kNo and kYes name the two EActivate values this table uses; the library rows take kNo and every
// other command row takes EActivate::Before.
constexpr EActivate kNo = EActivate::No;
constexpr EActivate kYes = EActivate::Before;

// Rows are read in order: Separator() splits groups, and each Popup row is followed at once by
// End(), so nothing sits inside it in this table.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, kCmdIcon, "Icon", OnIcon, rules::DocumentType, kYes },
    { EMenuRow::Command, kCmdCursor, "Cursor", OnCursor, rules::DocumentType, kYes },
    { EMenuRow::Command, kCmdAniCursor, "Ani-cursor", OnAniCursor, rules::DocumentType, kYes },
    Separator(),
    { EMenuRow::Command, kCmdCreateStandardFormats, "Create standard formats from selected", OnCreateStandard,
        rules::WithAddButton, kYes },
    { EMenuRow::Command, kCmdCompleteStandardFormats, "Complete standard formats from existings", OnCompleteStandard,
        rules::WithAddButton, kYes },
    { EMenuRow::Command, kCmdDuplicateImage, "Duplicate image\tAlt+D", OnDuplicate, rules::WithAddButton, kYes },
    // The bodies of these two pop-ups are the add-image family below.
    { EMenuRow::Popup, kPopupAddImage, "Add image", nullptr, nullptr, kNo },
    End(),
    { EMenuRow::Popup, kPopupFromSelected, "Create image from selected", nullptr, nullptr, kNo },
    End(),
    { EMenuRow::Command, kCmdDeleteImages, "Delete image(s)", OnDelete, rules::DeleteButton, kYes },
    Separator(),
    { EMenuRow::Command, kCmdAniPreview, "Ani-cursor preview", OnAniPreview, rules::AniPreview, kYes },
    { EMenuRow::Command, kCmdAniCursorProperties, "Ani-cursor properties ...", OnAniProperties, rules::AniProperties, kYes },
    { EMenuRow::Command, kCmdSetHotspot, "Set hotspot point for cursor", OnSetHotspot, rules::Hotspot, kYes },
    Separator(),
    { EMenuRow::Command, kCmdLibraryAddIcon, "Add icon to library", handlers::LibraryCommand, rules::LibraryAdd, kNo },
    { EMenuRow::Command, kCmdLibraryDeleteIcon, "Delete icon from library ...", handlers::LibraryCommand, rules::LibraryDelete, kNo },
};

// Sizes and depths of the add-image family; the first four rows stand in the menus.
struct SFamilyRow
{
    // Width and height of the image in pixels; these commands only make square images.
    int side;
    int add[4]; // 32, 8, 4, 24 bits; 0: none
    // The create-from-selected identifiers, in the same depth order as add; the 256 row has none,
    // so no image of that size is created from the selection.
    int fromSelected[4];
};
// Bits per pixel for each column of add and fromSelected, so column d of any row has depth
// kFamilyDepths[d].
constexpr unsigned kFamilyDepths[4] = { 32, 8, 4, 24 };
// Sides from 64 up fill only the 32-bit and 8-bit columns; a 0 marks a size and depth with no
// command.
constexpr SFamilyRow kFamily[] = {
    { 16, { kCmdAdd16x16x32, kCmdAdd16x16x8, kCmdAdd16x16x4, kCmdAdd16x16x24 }, { kCmdCreate16x16x32, kCmdCreate16x16x8, kCmdCreate16x16x4, kCmdCreate16x16x24 } },
    { 24, { kCmdAdd24x24x32, kCmdAdd24x24x8, kCmdAdd24x24x4, kCmdAdd24x24x24 }, { kCmdCreate24x24x32, kCmdCreate24x24x8, kCmdCreate24x24x4, kCmdCreate24x24x24 } },
    { 32, { kCmdAdd32x32x32, kCmdAdd32x32x8, kCmdAdd32x32x4, kCmdAdd32x32x24 }, { kCmdCreate32x32x32, kCmdCreate32x32x8, kCmdCreate32x32x4, kCmdCreate32x32x24 } },
    { 48, { kCmdAdd48x48x32, kCmdAdd48x48x8, kCmdAdd48x48x4, kCmdAdd48x48x24 }, { kCmdCreate48x48x32, kCmdCreate48x48x8, kCmdCreate48x48x4, kCmdCreate48x48x24 } },
    { 64, { kCmdAdd64x64x32, kCmdAdd64x64x8, 0, 0 }, { kCmdCreate64x64x32, kCmdCreate64x64x8, 0, 0 } },
    { 96, { kCmdAdd96x96x32, kCmdAdd96x96x8, 0, 0 }, { kCmdCreate96x96x32, kCmdCreate96x96x8, 0, 0 } },
    { 128, { kCmdAdd128x128x32, kCmdAdd128x128x8, 0, 0 }, { kCmdCreate128x128x32, kCmdCreate128x128x8, 0, 0 } },
    { 256, { kCmdAdd256x256x32, kCmdAdd256x256x8, 0, 0 }, { 0, 0, 0, 0 } },
};

// Finds id in the family: its side and depth; false when it is not one of them.
bool FindFamily(int id, bool fromSelected, int& side, unsigned& depth)
{
    // Scans every row and column in order and stops at the first match; side and depth are left
    // untouched when nothing matches. Example: kCmdAdd24x24x8 with fromSelected false hits row 24,
    // column 1, giving side 24 and depth 8.
    for (const SFamilyRow& row : kFamily)
        for (int d = 0; d < 4; ++d)
            if ((fromSelected ? row.fromSelected[d] : row.add[d]) == id && id != 0) {
                side = row.side;
                depth = kFamilyDepths[d];
                return true;
            }
    return false;
}

// Expands to three command rows in the order 32, 24 and 16 pixels, largest first, whatever the
// order of the arguments; label is appended to the size text as a string literal.
#define QN_FAMILY_ITEMS(H, a16, a24, a32, label)                                                             \
    { EMenuRow::Command, a32, "32 x 32 " label, H, rules::WithAddButton, kYes },                             \
        { EMenuRow::Command, a24, "24 x 24 " label, H, rules::WithAddButton, kYes },                         \
    {                                                                                                        \
        EMenuRow::Command, a16, "16 x 16 " label, H, rules::WithAddButton, kYes                              \
    }

// One group per depth, in the order of kFamilyDepths, with each group split from the next by a
// separator.
constexpr SMenuRow kAddRows[] = {
    QN_FAMILY_ITEMS(handlers::AddFromFamily, kCmdAdd16x16x32, kCmdAdd24x24x32, kCmdAdd32x32x32, "(true-color with alpha)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::AddFromFamily, kCmdAdd16x16x8, kCmdAdd24x24x8, kCmdAdd32x32x8, "(256 colors)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::AddFromFamily, kCmdAdd16x16x4, kCmdAdd24x24x4, kCmdAdd32x32x4, "(16 colors)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::AddFromFamily, kCmdAdd16x16x24, kCmdAdd24x24x24, kCmdAdd32x32x24, "(true-color)"),
};
constexpr SMenuRow kFromSelectedRows[] = {
    QN_FAMILY_ITEMS(handlers::CreateFromFamily, kCmdCreate16x16x32, kCmdCreate24x24x32, kCmdCreate32x32x32, "(true-color with alpha)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::CreateFromFamily, kCmdCreate16x16x8, kCmdCreate24x24x8, kCmdCreate32x32x8, "(256 colors)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::CreateFromFamily, kCmdCreate16x16x4, kCmdCreate24x24x4, kCmdCreate32x32x4, "(16 colors)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::CreateFromFamily, kCmdCreate16x16x24, kCmdCreate24x24x24, kCmdCreate32x32x24, "(true-color)"),
};
#undef QN_FAMILY_ITEMS

} // namespace

namespace handlers {
void LibraryCommand(CMenuPort& port, int id)
{
    port.LibraryCommand(id);
}
// When id is not an add command of the family, side stays 0 and nothing is added; a hit adds a
// square side by side image of that depth, with false as the last argument.
void AddFromFamily(CMenuPort& port, int id)
{
    int side = 0;
    unsigned depth = 0;
    if (FindFamily(id, false, side, depth))
        port.AddImage(side, side, depth, false);
}
// Works like AddFromFamily but looks in the fromSelected columns and passes true, so only
// create-from-selected identifiers reach AddImage here.
void CreateFromFamily(CMenuPort& port, int id)
{
    int side = 0;
    unsigned depth = 0;
    if (FindFamily(id, true, side, depth))
        port.AddImage(side, side, depth, true);
}
} // namespace handlers

// The family's members without an item of their own (48 pixels and up).
std::vector<SMenuRow> HiddenFamilyRows()
{
    // The rows are built at run time, so each call returns a new vector.
    std::vector<SMenuRow> rows;
    for (const SFamilyRow& row : kFamily) {
        // Keeps the 48 row and every row of 64 and more; 16, 24 and 32 already have items in
        // kAddRows and kFromSelectedRows.
        if (row.side != 48 && row.side < 64)
            continue;
        // For each depth column the add row comes before the create row; 0 columns give no row, so
        // the 256 size yields only its add commands.
        for (int d = 0; d < 4; ++d) {
            if (row.add[d] != 0)
                rows.push_back({ EMenuRow::Command, row.add[d], "", handlers::AddFromFamily,
                    rules::WithAddButton, EActivate::Before });
            if (row.fromSelected[d] != 0)
                rows.push_back({ EMenuRow::Command, row.fromSelected[d], "", handlers::CreateFromFamily,
                    rules::WithAddButton, EActivate::Before });
        }
    }
    return rows;
}

// The spans point into static tables, so they stay valid for the whole run.
std::span<const SMenuRow> ObjectMenuRows()
{
    return kRows;
}
std::span<const SMenuRow> AddImageRows()
{
    return kAddRows;
}
std::span<const SMenuRow> CreateFromSelectedRows()
{
    return kFromSelectedRows;
}

} // namespace qn::app
