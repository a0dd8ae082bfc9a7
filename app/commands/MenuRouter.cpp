/*
 * Sends a command id to the CMenuPort. An id inside a recent list's current length opens that
 * entry. Any other id runs the handler of the row that FindCommand returns, with activation as
 * that row asks. CommandRouted follows every command that reaches a handler or a list entry.
 */
#include "app/commands/MenuRouter.h"

#include "app/CommandIds.h"
#include "app/commands/MenuTable.h"

namespace qn::app {
namespace {

struct SHistoryRange
{
    int first;
    int list;
    int openCode;
};
// In the order they are checked; the fourth list has no submenu of its own but keeps its ids.
constexpr SHistoryRange kHistoryRanges[] = {
    { kHistoryFirstIcon, 0, kOpenModeRecentIcons },
    { kHistoryFirstCursor, 1, kOpenModeRecentCursors },
    { kHistoryFirstExecutable, 2, kOpenModeRecentExecutables },
    { kHistoryFirstImage, 3, 1024 },
    { kHistoryFirstLibrary, 4, kOpenModeRecentIcons },
};
constexpr int kLibraryList = 4;

} // namespace

// For example, id kHistoryFirstCursor + 2 with five cursors listed gives kOpenModeRecentCursors +
// 2, but with two listed it gives 0. Ranges are tried in table order, and the first fit wins.
int HistoryOpenCode(const CMenuPort& port, int id, bool* library)
{
    for (const SHistoryRange& range : kHistoryRanges) {
        const int n = id - range.first;
        if (n >= 0 && n < port.HistoryCount(range.list)) {
            if (library)
                *library = range.list == kLibraryList;
            return range.openCode + n;
        }
    }
    return 0;
}

bool RouteMenuCommand(CMenuPort& port, int id)
{
    bool library = false;
    if (const int code = HistoryOpenCode(port, id, &library)) {
        port.ActivateMainWindow();
        // Library codes are built on kOpenModeRecentIcons, so subtracting it gives back the list
        // index.
        if (library)
            port.OpenRecentLibrary(code - kOpenModeRecentIcons);
        else
            port.ShowOpenDialog(code);
        port.CommandRouted();
        return true;
    }
    const SMenuRow* row = FindCommand(id);
    // An unknown id, or one whose row has no handler, returns false without CommandRouted.
    if (!row || !row->handler)
        return false;
    if (row->activate == EActivate::Before)
        port.ActivateMainWindow();
    row->handler(port, id);
    if (row->activate == EActivate::After)
        port.ActivateMainWindow();
    port.CommandRouted();
    return true;
}

} // namespace qn::app
