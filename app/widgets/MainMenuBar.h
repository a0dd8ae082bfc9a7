#pragma once

// The main menu's windows: QMenus built from the menu tables, each action carrying
// its command identifier; states applied from the rules each time a pull-down opens;
// the image strip's context menu; and the keyboard table's keys read from Qt's key
// events. Every choice goes to the main window's port through the router.

#include "app/commands/MenuPort.h"
#include "app/commands/MenuTable.h"

#include <QIcon>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CLanguageManager;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QObject;
class QPoint;
class QWidget;

namespace qn::app {

// Appends rows to a QMenu or a QMenuBar. Actions without an operation are disabled.
void BuildMenu(QWidget* menu, std::span<const SMenuRow> rows);

// The main menu bar of the port's window: its pull-downs' titles from the table, states
// applied as a pull-down opens, commands routed when chosen. The pull-downs' items are made
// by BuildMainMenuItems: nothing shows them before a menu opens, so the window need not wait
// for them to appear. itemsNeeded runs as any pull-down opens, before its states are applied.
QMenuBar* CreateMainMenuBar(CMenuPort& port, QWidget* parent, const std::function<void()>& itemsNeeded = {});
// Makes the items of every pull-down of a bar from CreateMainMenuBar, the first time only;
// true when it made them now.
bool BuildMainMenuItems(CMenuPort& port, QMenuBar* bar);
bool HasMainMenuItems(const QMenuBar* bar);

// Runs the state rules over the direct items of menu; pop-up entries keep their state.
void ApplyMenuStates(QMenu* menu, const SMenuState& state);

// The Language pop-up: one item per language name (33300 + index), the current one
// checked; with no language the template's "English (default)" stays, checked. It can be
// filled again after the language changed.
void FillLanguageMenu(QMenuBar* bar, const std::vector<std::string>& languages, int current);

// A history pop-up (placeholder 30000, 30100, 30200 or 30400): entry n, shown by the text
// given, gets identifier first + n and, once the pop-up opens, the icon of iconFiles[n] when
// there is one; an empty list shows emptyText disabled.
void FillHistoryMenu(QMenuBar* bar, int placeholderId, const std::vector<std::string>& entries,
    const std::string& emptyText, const std::vector<std::string>& iconFiles = {});

// The pop-up (or the bar's pull-down) that holds the command id; null when none does.
QMenu* FindMenuOf(QWidget* menu, int id);

// The strip's context menu, translated from the main menu's section.
std::unique_ptr<QMenu> BuildStripMenu(QWidget* owner);
// The strip's context menu at a screen point. The choice is routed after the menu has
// closed, from the event loop, so the menu is gone before the command runs.
void TrackStripMenu(CMenuPort& port, QWidget* owner, const QPoint& screenPoint);
// The posting half, for the strip and its tests: id 0 (dismissed) posts nothing.
void PostMenuCommand(CMenuPort& port, QObject* context, int id);

// The keyboard table's command for a key event; 0 when the key is not bound.
int CommandOfKeyEvent(const QKeyEvent& event);

} // namespace qn::app
