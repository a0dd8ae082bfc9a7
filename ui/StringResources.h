#pragma once

#include <string>

// The program's string table: texts by resource number, as UTF-8. The program registers none of
// its own; whoever reads one keeps its own text when the table holds none.
namespace qn::ui {

void RegisterStringResource(unsigned id, std::string text);
// The text of id; empty when the table holds none.
std::string LoadStringResource(unsigned id);
// An empty table again (tests use it between cases).
void ClearStringResources();

} // namespace qn::ui
