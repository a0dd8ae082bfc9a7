// The Object pull-down: the document type, image sets, adding, creating from the
// current image, deleting, the animated-cursor preview and properties, the hotspot
// and the library.

#include "app/CommandIds.h"
#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"

namespace qn::app {
namespace {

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

constexpr EActivate kNo = EActivate::No;
constexpr EActivate kYes = EActivate::Before;

constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, 32936, "Icon", OnIcon, rules::DocumentType, kYes },
    { EMenuRow::Command, 32937, "Cursor", OnCursor, rules::DocumentType, kYes },
    { EMenuRow::Command, 32938, "Ani-cursor", OnAniCursor, rules::DocumentType, kYes },
    Separator(),
    { EMenuRow::Command, 33019, "Create standard formats from selected", OnCreateStandard,
        rules::WithAddButton, kYes },
    { EMenuRow::Command, 33075, "Complete standard formats from existings", OnCompleteStandard,
        rules::WithAddButton, kYes },
    { EMenuRow::Command, 32935, "Duplicate image\tAlt+D", OnDuplicate, rules::WithAddButton, kYes },
    // The bodies of these two pop-ups are the add-image family below.
    { EMenuRow::Popup, kPopupAddImage, "Add image", nullptr, nullptr, kNo },
    End(),
    { EMenuRow::Popup, kPopupFromSelected, "Create image from selected", nullptr, nullptr, kNo },
    End(),
    { EMenuRow::Command, 32953, "Delete image(s)", OnDelete, rules::DeleteButton, kYes },
    Separator(),
    { EMenuRow::Command, 32989, "Ani-cursor preview", OnAniPreview, rules::AniPreview, kYes },
    { EMenuRow::Command, 32940, "Ani-cursor properties ...", OnAniProperties, rules::AniProperties, kYes },
    { EMenuRow::Command, 32956, "Set hotspot point for cursor", OnSetHotspot, rules::Hotspot, kYes },
    Separator(),
    // The library toolbar does not exist yet.
    { EMenuRow::Command, 32928, "Add icon to library", nullptr, rules::LibraryAdd, kNo },
    { EMenuRow::Command, 32929, "Delete icon from library ...", nullptr, rules::LibraryDelete, kNo },
};

// Sizes and depths of the add-image family; the first four rows stand in the menus.
struct SFamilyRow
{
    int side;
    int add[4]; // 32, 8, 4, 24 bits; 0: none
    int fromSelected[4];
};
constexpr unsigned kFamilyDepths[4] = { 32, 8, 4, 24 };
constexpr SFamilyRow kFamily[] = {
    { 16, { 32941, 32944, 32947, 32950 }, { 33007, 33010, 33013, 33016 } },
    { 24, { 33033, 33034, 33035, 33036 }, { 33028, 33029, 33030, 33031 } },
    { 32, { 32942, 32945, 32948, 32951 }, { 33008, 33011, 33014, 33017 } },
    { 48, { 32943, 32946, 32949, 32952 }, { 33009, 33012, 33015, 33018 } },
    { 64, { 33082, 33086, 0, 0 }, { 33094, 33090, 0, 0 } },
    { 96, { 33083, 33087, 0, 0 }, { 33095, 33091, 0, 0 } },
    { 128, { 33084, 33088, 0, 0 }, { 33096, 33092, 0, 0 } },
    { 256, { 33085, 33089, 0, 0 }, { 0, 0, 0, 0 } },
};

// Finds id in the family: its side and depth; false when it is not one of them.
bool FindFamily(int id, bool fromSelected, int& side, unsigned& depth)
{
    for (const SFamilyRow& row : kFamily)
        for (int d = 0; d < 4; ++d)
            if ((fromSelected ? row.fromSelected[d] : row.add[d]) == id && id != 0) {
                side = row.side;
                depth = kFamilyDepths[d];
                return true;
            }
    return false;
}

#define QN_FAMILY_ITEMS(H, a16, a24, a32, label)                                                             \
    { EMenuRow::Command, a32, "32 x 32 " label, H, rules::WithAddButton, kYes },                             \
        { EMenuRow::Command, a24, "24 x 24 " label, H, rules::WithAddButton, kYes },                         \
    {                                                                                                        \
        EMenuRow::Command, a16, "16 x 16 " label, H, rules::WithAddButton, kYes                              \
    }

constexpr SMenuRow kAddRows[] = {
    QN_FAMILY_ITEMS(handlers::AddFromFamily, 32941, 33033, 32942, "(true-color with alpha)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::AddFromFamily, 32944, 33034, 32945, "(256 colors)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::AddFromFamily, 32947, 33035, 32948, "(16 colors)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::AddFromFamily, 32950, 33036, 32951, "(true-color)"),
};
constexpr SMenuRow kFromSelectedRows[] = {
    QN_FAMILY_ITEMS(handlers::CreateFromFamily, 33007, 33028, 33008, "(true-color with alpha)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::CreateFromFamily, 33010, 33029, 33011, "(256 colors)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::CreateFromFamily, 33013, 33030, 33014, "(16 colors)"),
    Separator(),
    QN_FAMILY_ITEMS(handlers::CreateFromFamily, 33016, 33031, 33017, "(true-color)"),
};
#undef QN_FAMILY_ITEMS

} // namespace

namespace handlers {
void AddFromFamily(CMenuPort& port, int id)
{
    int side = 0;
    unsigned depth = 0;
    if (FindFamily(id, false, side, depth))
        port.AddImage(side, side, depth, false);
}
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
    std::vector<SMenuRow> rows;
    for (const SFamilyRow& row : kFamily) {
        if (row.side != 48 && row.side < 64)
            continue;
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
