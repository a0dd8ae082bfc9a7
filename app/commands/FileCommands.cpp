// The File pull-down: new documents, opening, saving, the recent lists and exit.

#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"

namespace qn::app {
namespace {

constexpr int kOpenCodeObject = kOpenModeDialog;
constexpr int kSaveCodeObject = kCmdSaveObject;
constexpr int kSaveCodeCurrentImage = kCmdSaveCurrentImage;

void NewDocumentOf(CMenuPort& port, int type)
{
    if (!port.QuerySaveDocument())
        return;
    port.NewDocument(type);
}
void OnNewIcon(CMenuPort& port, int)
{
    NewDocumentOf(port, kDocumentIcon);
}
void OnNewCursor(CMenuPort& port, int)
{
    NewDocumentOf(port, kDocumentCursor);
}
void OnNewAniCursor(CMenuPort& port, int)
{
    NewDocumentOf(port, kDocumentAniCursor);
}
void OnOpenObject(CMenuPort& port, int)
{
    port.ShowOpenDialog(kOpenCodeObject);
}
void OnSaveObject(CMenuPort& port, int)
{
    port.DoSave(kSaveCodeObject);
}
void OnSaveObjectAs(CMenuPort& port, int)
{
    port.SaveObjectAs();
}
void OnSaveCurrentImage(CMenuPort& port, int)
{
    port.DoSave(kSaveCodeCurrentImage);
}
void OnExit(CMenuPort& port, int)
{
    port.OnExit();
}

constexpr EActivate kNo = EActivate::No;
constexpr EActivate kYes = EActivate::Before;

// The library toolbar's commands have no window to go to yet.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, 32881, "New icon", OnNewIcon, nullptr, kYes },
    { EMenuRow::Command, 32882, "New cursor", OnNewCursor, nullptr, kYes },
    { EMenuRow::Command, 32883, "New ani-cursor", OnNewAniCursor, nullptr, kYes },
    { EMenuRow::Command, 32927, "New library", nullptr, nullptr, kNo },
    Separator(),
    { EMenuRow::Command, 32874, "Open object ...\tF3", OnOpenObject, nullptr, kYes },
    // No search window yet: shown, and disabled like the Open drop-down's entry.
    { EMenuRow::Command, 32875, "Search object ...\tCtrl+F3", nullptr, nullptr, kNo },
    { EMenuRow::Command, 32924, "Open library ...", nullptr, nullptr, kNo },
    Separator(),
    { EMenuRow::Command, 32884, "Save object ...\tF2", OnSaveObject, nullptr, kYes },
    { EMenuRow::Command, 33077, "Save object as ...", OnSaveObjectAs, nullptr, kYes },
    { EMenuRow::Command, 32885, "Save current image ...\tCtrl+F2", OnSaveCurrentImage, nullptr, kYes },
    { EMenuRow::Command, 32925, "Save library", nullptr, rules::LibrarySave, kNo },
    { EMenuRow::Command, 32926, "Save as ICL library ...", nullptr, rules::LibrarySaveAs, kNo },
    Separator(),
    Popup("Icons history"),
    { EMenuRow::Command, kHistoryIconsNone, "none", nullptr, nullptr, kNo },
    End(),
    Popup("Cursors history"),
    { EMenuRow::Command, kHistoryCursorsNone, "none", nullptr, nullptr, kNo },
    End(),
    Popup("Executable resources history"),
    { EMenuRow::Command, kHistoryExecutablesNone, "none", nullptr, nullptr, kNo },
    End(),
    Popup("Libraries history"),
    { EMenuRow::Command, kHistoryLibrariesNone, "none", nullptr, nullptr, kNo },
    End(),
    Separator(),
    { EMenuRow::Command, 57665, "Exit\tAlt+F4", OnExit, nullptr, kNo },
};

} // namespace

std::span<const SMenuRow> FileMenuRows()
{
    return kRows;
}

} // namespace qn::app
