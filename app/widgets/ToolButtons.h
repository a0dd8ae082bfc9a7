#pragma once

// The buttons of the main window's tool column and its Undo and Redo buttons:
// their pictures and where each sits in the column. The tools' buttons come from
// the tool table, in the order of the tools.

#include "app/CommandIds.h"

#include <vector>

namespace qn::app {

constexpr unsigned kIconUndo = 134;
constexpr unsigned kIconRedo = 135;
constexpr unsigned kIconRedoDisabled = 338;
constexpr unsigned kIconUndoDisabled = 339;
constexpr unsigned kIconTransparentMode = 174;
constexpr unsigned kIconAntiAliasing = 175;
constexpr unsigned kIconLockRed = 322;
constexpr unsigned kIconLockGreen = 323;
constexpr unsigned kIconLockBlue = 324;
constexpr unsigned kIconLockAlpha = 325;
constexpr unsigned kIconScreenCapture = 173;

struct SToolColumnButton
{
    int id;
    unsigned icon;
    int row;
    int column; // 0 or 1
};

// Registers the pictures of the buttons below and of Undo and Redo.
void RegisterToolButtonIcons();
const std::vector<SToolColumnButton>& ToolColumnButtons();
// The button of a tool; 0 for a tool without one (the hotspot).
int ToolButtonOf(int tool);

} // namespace qn::app
