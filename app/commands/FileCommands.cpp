// The File pull-down: new documents, opening, saving, the recent lists and exit.

#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"

namespace qn::app {
namespace {

// The menu items pass the same values that the keyboard table binds to F3, F2 and Ctrl+F2, so an
// item and its key reach the port with one code.
constexpr int kOpenCodeObject = kOpenModeDialog;
constexpr int kSaveCodeObject = kCmdSaveObject;
constexpr int kSaveCodeCurrentImage = kCmdSaveCurrentImage;

// Asks about saving first; when QuerySaveDocument returns false, no new document is made and the
// open one stays as it is.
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
// Open object and Search object differ only in the open code they give the same dialog.
void OnOpenObject(CMenuPort& port, int)
{
    port.ShowOpenDialog(kOpenCodeObject);
}
void OnSearchObject(CMenuPort& port, int)
{
    port.ShowOpenDialog(kOpenModeSearch);
}
// Save object and Save current image share DoSave and differ only in the save code, while Save
// object as has a port member of its own.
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

// With Before, the router makes the main window active ahead of the handler; with No, it leaves
// activation alone.
constexpr EActivate kNo = EActivate::No;
constexpr EActivate kYes = EActivate::Before;

// Each history pop-up shows one "none" row with no handler, so that row is disabled and
// FindCommand skips it. The router opens recent entries by their id ranges before any row lookup.
// The library rows share one handler, and each has its own state rule.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, kCmdNewIcon, "New icon", OnNewIcon, nullptr, kYes },
    { EMenuRow::Command, kCmdNewCursor, "New cursor", OnNewCursor, nullptr, kYes },
    { EMenuRow::Command, kCmdNewAniCursor, "New ani-cursor", OnNewAniCursor, nullptr, kYes },
    { EMenuRow::Command, kCmdNewLibrary, "New library", handlers::LibraryCommand, nullptr, kNo },
    Separator(),
    { EMenuRow::Command, kCmdOpenObject, "Open object ...\tF3", OnOpenObject, nullptr, kYes },
    { EMenuRow::Command, kCmdSearchObject, "Search object ...\tCtrl+F3", OnSearchObject, nullptr, kNo },
    { EMenuRow::Command, kCmdOpenLibrary, "Open library ...", handlers::LibraryCommand, nullptr, kNo },
    Separator(),
    { EMenuRow::Command, kCmdFileSave, "Save object ...\tF2", OnSaveObject, nullptr, kYes },
    { EMenuRow::Command, kCmdFileSaveAs, "Save object as ...", OnSaveObjectAs, nullptr, kYes },
    { EMenuRow::Command, kCmdFileSaveCurrentImage, "Save current image ...\tCtrl+F2", OnSaveCurrentImage, nullptr, kYes },
    { EMenuRow::Command, kCmdSaveLibrary, "Save library", handlers::LibraryCommand, rules::LibrarySave, kNo },
    { EMenuRow::Command, kCmdSaveLibraryAs, "Save as ICL library ...", handlers::LibraryCommand, rules::LibrarySaveAs, kNo },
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
    { EMenuRow::Command, kCmdExit, "Exit\tAlt+F4", OnExit, nullptr, kNo },
};

} // namespace

// Returns a view of the static table, so the span stays valid for the whole run.
std::span<const SMenuRow> FileMenuRows()
{
    return kRows;
}

} // namespace qn::app
