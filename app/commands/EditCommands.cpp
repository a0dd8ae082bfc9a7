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
void OnPaste(CMenuPort& port, int)
{
    port.Paste();
}
void OnPasteAsNewImage(CMenuPort& port, int)
{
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
    port.SelectLanguage(id - kCmdLanguageFirst);
}

constexpr EActivate kNo = EActivate::No;
constexpr EActivate kYes = EActivate::Before;

// The options dialog does not exist yet.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, 32879, "Undo\tCtrl+Z", OnUndo, rules::UndoButton, kYes },
    { EMenuRow::Command, 32880, "Redo\tCtrl+Y", OnRedo, rules::RedoButton, kYes },
    Separator(),
    { EMenuRow::Command, 32877, "Copy\tCtrl+C", OnCopy, nullptr, kYes },
    { EMenuRow::Command, 32934, "Cut\tCtrl+X", OnCut, nullptr, kYes },
    { EMenuRow::Command, 32878, "Paste\tCtrl+V", OnPaste, rules::Paste, kYes },
    { EMenuRow::Command, 33020, "Paste as new image", OnPasteAsNewImage, rules::PasteAsNewImage, kYes },
    Separator(),
    { EMenuRow::Command, 32922, "Clear all\tAlt+C", OnClearAll, nullptr, kYes },
    { EMenuRow::Command, 32986, "Fill by first brush color", OnFillByFirstBrushColor, nullptr, kYes },
    Separator(),
    { EMenuRow::Command, 32987, "Select all\tCtrl+A", OnSelectAll, nullptr, kYes },
    { EMenuRow::Command, 32988, "Remove selection\tCtrl+D", OnRemoveSelection, rules::Selection, kYes },
    Separator(),
    { EMenuRow::Command, 32970, "Options ...\tF12", nullptr, nullptr, kNo },
    Popup("Language"),
    { EMenuRow::Command, kCmdLanguageFirst, "English (default)", OnLanguage, rules::Language, kNo },
    End(),
};

} // namespace

std::span<const SMenuRow> EditMenuRows()
{
    return kRows;
}

} // namespace qn::app
