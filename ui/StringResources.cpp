/*
 * Holds texts by resource number in one process-wide map; an unknown number reads back as an empty
 * string.
 */
#include "ui/StringResources.h"

#include <map>

namespace qn::ui {

namespace {

std::map<unsigned, std::string>& Table()
{
    static std::map<unsigned, std::string> table;
    return table;
}

} // namespace

void RegisterStringResource(unsigned id, std::string text)
{
    // Registering the same number again replaces its text.
    Table()[id] = std::move(text);
}

std::string LoadStringResource(unsigned id)
{
    const auto found = Table().find(id);
    return found == Table().end() ? std::string() : found->second;
}

void ClearStringResources()
{
    Table().clear();
}

} // namespace qn::ui
