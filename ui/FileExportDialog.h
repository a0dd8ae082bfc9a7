#pragma once

#include <string>
#include <vector>

class QFileDialog;

// The save dialog of the commands that write a file under a new name: its types come from a
// list of "Name (pattern)" entries, and the name follows the chosen type's extension so that it
// always matches the format written.
namespace qn::ui {

constexpr size_t kMaxExportTypes = 20;

// The pattern of each entry of "Icon (*.ico)|Cursor (*.cur)|" ("*.ico", "*.cur"): the text
// between an entry's first '(' and the next ')'; empty pieces add no type.
std::vector<std::string> ExportTypePatterns(const std::string& typeList);
// The 1-based type whose extension (the pattern without its '*') equals the part of the file
// name from its first '.'; 1 when none does.
int ExportTypeOfName(const std::vector<std::string>& patterns, const std::string& fileName);
// The name once the type with this extension (".cur") is picked. Only the last path component
// changes: empty, it becomes "*" and the extension; with a '.', the part before its first '.'
// and the extension; without, the extension is appended.
std::string ExportNameForType(const std::string& name, const std::string& extension);

// Makes the dialog's name field follow each type the user picks; patterns are those of its
// name filters, in order.
void FollowTypeInName(QFileDialog& dialog, const std::vector<std::string>& patterns);

} // namespace qn::ui
