#pragma once

// Where the main menu's commands go: the history items open their entry, every other
// command runs its row's handler, with the main window made active first (or after)
// where the row says so.

#include "app/commands/MenuPort.h"

namespace qn::app {

// The open code of a history item, or 0 when id is no item of a list as long as it is
// now; *library is set for the libraries' list, whose codes go to the library toolbar.
int HistoryOpenCode(const CMenuPort& port, int id, bool* library = nullptr);

// True when the command reached a handler.
bool RouteMenuCommand(CMenuPort& port, int id);

} // namespace qn::app
