// The Edit pull-down: undo and redo, the clipboard, clearing, the selection, the
// options and the Language pop-up.

#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"

namespace qn::app {
namespace {

void OnUndo(CMenuPort& port, int)
{
    port.Undo();
}
void OnRedo(CMenuPort& port, int)
{
    port.Redo();
}
void OnRemoveSelection(CMenuPort& port, int)
{
    port.RemoveSelection();
}
void OnCopy(CMenuPort& port, int)
{
    port.Copy();
}
void OnCut(CMenuPort& port, int)
{
    port.Cut();
}
// A paste activates the main window only when the clipboard holds a picture for it.
void ActivateForPicture(CMenuPort& port)
{
    // Reads the gathered menu state, so the window stays inactive when there is no picture and the
    // paste items would be disabled anyway.
    if (port.MenuState().clipboardHasPicture)
        port.ActivateMainWindow();
}
void OnPaste(CMenuPort& port, int)
{
    ActivateForPicture(port);
    // Activation comes first, so the window is already active when the paste runs.
    port.Paste();
}
void OnPasteAsNewImage(CMenuPort& port, int)
{
    ActivateForPicture(port);
    port.PasteAsNewImage();
}
void OnClearAll(CMenuPort& port, int)
{
    port.ClearAll();
}
void OnFillByFirstBrushColor(CMenuPort& port, int)
{
    port.FillByFirstBrushColor();
}
void OnSelectAll(CMenuPort& port, int)
{
    port.SelectAll();
}
void OnLanguage(CMenuPort& port, int id)
{
    // The item's offset from kCmdLanguageFirst is the language index; the only row listed,
    // kCmdLanguageFirst, selects 0.
    port.SelectLanguage(id - kCmdLanguageFirst);
}

// Paste, Paste as new image and Options use kNo; the two paste handlers activate the window
// themselves, and only when a picture is there.
constexpr EActivate kNo = EActivate::No;
constexpr EActivate kYes = EActivate::Before;

// Rows without a rule (Copy, Cut, Clear all, Fill by first brush color, Select all) take the
// default state from CommandState, since each has a handler.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, kCmdUndo, "Undo\tCtrl+Z", OnUndo, rules::UndoButton, kYes },
    { EMenuRow::Command, kCmdRedo, "Redo\tCtrl+Y", OnRedo, rules::RedoButton, kYes },
    Separator(),
    { EMenuRow::Command, kCmdCopy, "Copy\tCtrl+C", OnCopy, nullptr, kYes },
    { EMenuRow::Command, kCmdCut, "Cut\tCtrl+X", OnCut, nullptr, kYes },
    { EMenuRow::Command, kCmdPaste, "Paste\tCtrl+V", OnPaste, rules::Paste, kNo },
    { EMenuRow::Command, kCmdPasteAsNewImage, "Paste as new image", OnPasteAsNewImage, rules::PasteAsNewImage, kNo },
    Separator(),
    { EMenuRow::Command, kCmdClearAll, "Clear all\tAlt+C", OnClearAll, nullptr, kYes },
    { EMenuRow::Command, kCmdFillByFirstColor, "Fill by first brush color", OnFillByFirstBrushColor, nullptr, kYes },
    Separator(),
    { EMenuRow::Command, kCmdSelectAll, "Select all\tCtrl+A", OnSelectAll, nullptr, kYes },
    { EMenuRow::Command, kCmdRemoveSelection, "Remove selection\tCtrl+D", OnRemoveSelection, rules::Selection, kYes },
    Separator(),
    { EMenuRow::Command, kCmdOptions, "Options ...\tF12", handlers::RunCommandDialog, rules::WindowCommand, kNo },
    { EMenuRow::Command, kCmdAssociations, "File associations ...", handlers::RunCommandDialog, rules::WindowCommand,
        kYes },
    Popup("Language"),
    { EMenuRow::Command, kCmdLanguageFirst, "English (default)", OnLanguage, rules::Language, kYes },
    End(),
};

} // namespace

std::span<const SMenuRow> EditMenuRows()
{
    // A span over the static table, in menu order.
    return kRows;
}

} // namespace qn::app
