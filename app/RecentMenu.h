#pragma once

// The Open button's drop-down as data: the two open commands, then one group
// per recent-file list with the newest files first, the fifth and later under
// an overflow item. The window turns it into a menu; tests read it directly.

#include "support/FilePath.h"

#include <string>
#include <vector>

class CHistoryList;
class CLanguageManager;

struct SOpenMenuEntry
{
    enum class Kind { Command, Separator, File, Empty, Overflow };
    Kind kind = Kind::Command;
    int id = 0; // the command; for a file the open mode of its list entry
    std::string text;
    std::string path; // Kind::File: the full path
    std::vector<SOpenMenuEntry> children; // Kind::Overflow
};

// Files shown directly before the overflow item.
constexpr int kDirectRecentFiles = 4;

// The greyed item of an empty recent list: 0 icons, 1 cursors, 2 executables.
std::string EmptyRecentListText(int list, const CLanguageManager& language);

std::vector<SOpenMenuEntry> BuildOpenMenuEntries(const CHistoryList& icons, const CHistoryList& cursors,
    const CHistoryList& executables, const CLanguageManager& language);
