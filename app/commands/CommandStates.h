#pragma once

// The state rules of the main menu: each reads the state gathered when a pull-down
// opens and says whether an item is enabled, checked or carries a bullet.

#include "app/commands/MenuPort.h"

namespace qn::app::rules {

SCommandState UndoButton(const SMenuState& s, int id);
SCommandState RedoButton(const SMenuState& s, int id);
SCommandState Paste(const SMenuState& s, int id);
SCommandState PasteAsNewImage(const SMenuState& s, int id);
SCommandState Selection(const SMenuState& s, int id);
SCommandState Language(const SMenuState& s, int id);
SCommandState AntiAliasing(const SMenuState& s, int id);
SCommandState TransparentMode(const SMenuState& s, int id);
SCommandState LockChannel(const SMenuState& s, int id);
SCommandState SolidFill(const SMenuState& s, int id);
SCommandState GradientFill(const SMenuState& s, int id);
SCommandState Tool(const SMenuState& s, int id);
SCommandState Hotspot(const SMenuState& s, int id);
SCommandState DocumentType(const SMenuState& s, int id);
SCommandState AniProperties(const SMenuState& s, int id);
SCommandState AniPreview(const SMenuState& s, int id);
SCommandState DeleteButton(const SMenuState& s, int id);
SCommandState UpButton(const SMenuState& s, int id);
SCommandState DownButton(const SMenuState& s, int id);
SCommandState WithAddButton(const SMenuState& s, int id);
SCommandState Size(const SMenuState& s, int id);
SCommandState CustomSize(const SMenuState& s, int id);
SCommandState Depth(const SMenuState& s, int id);
SCommandState MaxZoom(const SMenuState& s, int id);
SCommandState FitToArea(const SMenuState& s, int id);
SCommandState Grid(const SMenuState& s, int id);
SCommandState EffectsPanel(const SMenuState& s, int id);
SCommandState LibraryToolbar(const SMenuState& s, int id);
SCommandState HistoryColors(const SMenuState& s, int id);
SCommandState StandardColors(const SMenuState& s, int id);
SCommandState LibraryAdd(const SMenuState& s, int id);
SCommandState LibraryDelete(const SMenuState& s, int id);
SCommandState LibrarySave(const SMenuState& s, int id);
SCommandState LibrarySaveAs(const SMenuState& s, int id);
SCommandState CheckUpdateAtStartup(const SMenuState& s, int id);
// A window command: enabled when the program has its window.
SCommandState WindowCommand(const SMenuState& s, int id);
SCommandState Always(const SMenuState& s, int id);

} // namespace qn::app::rules

namespace qn::app {

// The state of an item of the main menu bar: its rule, or enabled when it has a handler and
// disabled when it has none (identifiers from 0xF000 up are never disabled that way).
SCommandState CommandState(const SMenuState& s, int id);

} // namespace qn::app
