#pragma once

// The menus as data: one row per item, in the order the menu shows them. A
// command row names its identifier (which is also its language key), its
// handler and its state rule; a pop-up row opens a nested list that an End row
// closes. The widgets build QMenus from these rows, the router dispatches on
// them and the state rules run from them, so the three never disagree.

#include "app/CommandIds.h"
#include "app/commands/MenuPort.h"

#include <span>
#include <string>
#include <vector>

namespace qn::app {

enum class EMenuRow { Command, Separator, Popup, End };

using MenuHandler = void (*)(CMenuPort& port, int id);
using StateRule = SCommandState (*)(const SMenuState& state, int id);

// Whether a handler first makes the main window the active window.
enum class EActivate { Before, No, After };

struct SMenuRow
{
    EMenuRow kind = EMenuRow::Command;
    int id = 0;
    const char* text = "";
    // Null: the operation is not available in this program yet, and the item is disabled.
    MenuHandler handler = nullptr;
    StateRule rule = nullptr;
    EActivate activate = EActivate::Before;
};

constexpr SMenuRow Separator()
{
    return { EMenuRow::Separator, 0, "", nullptr, nullptr, EActivate::No };
}
constexpr SMenuRow Popup(const char* text)
{
    return { EMenuRow::Popup, 0, text, nullptr, nullptr, EActivate::No };
}
constexpr SMenuRow End()
{
    return { EMenuRow::End, 0, "", nullptr, nullptr, EActivate::No };
}

// A Popup row with one of these ids gets the add-image family as its body.
constexpr int kPopupAddImage = -1;
constexpr int kPopupFromSelected = -2;

// No command.
constexpr int kCmdNone = 0;
constexpr int kHistoryItemsShown = 16;
// Only this many languages have a command of their own.
constexpr int kLanguageCommands = 38;
constexpr const char* kMainMenuSection = "Main_menu";

// The bodies of the pull-downs of the main menu bar.
std::span<const SMenuRow> FileMenuRows();
std::span<const SMenuRow> EditMenuRows();
std::span<const SMenuRow> DrawMenuRows();
std::span<const SMenuRow> EffectsMenuRows();
std::span<const SMenuRow> ObjectMenuRows();
std::span<const SMenuRow> ImageMenuRows();
std::span<const SMenuRow> ViewMenuRows();
std::span<const SMenuRow> HelpMenuRows();
// The two families of twelve add-image items, as pop-up bodies.
std::span<const SMenuRow> AddImageRows();
std::span<const SMenuRow> CreateFromSelectedRows();

// The whole bar: a Popup row per pull-down and its rows.
const std::vector<SMenuRow>& MainMenuRows();
// The image strip's context menu (its one pop-up's body).
const std::vector<SMenuRow>& StripMenuRows();

// The row of a command that the router takes, from any menu or from the commands
// that have a handler and no item; null for an unknown identifier.
const SMenuRow* FindCommand(int id);

// The language key of the row at index of rows: the identifier of a command, "0+" and
// the first command inside a pop-up.
std::string MenuKey(std::span<const SMenuRow> rows, size_t index);

// Handlers shared by several menus.
namespace handlers {
void AddFromFamily(CMenuPort& port, int id);
void CreateFromFamily(CMenuPort& port, int id);
// A window command: what it opens is the main window's dispatch.
void RunCommandDialog(CMenuPort& port, int id);
// A library toolbar command.
void LibraryCommand(CMenuPort& port, int id);
} // namespace handlers

// State rules shared by several menus.
namespace rules {
SCommandState WithAddButton(const SMenuState& s, int id);
} // namespace rules

} // namespace qn::app
