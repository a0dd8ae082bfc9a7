/*
 * Keeps profile values in one in-memory map keyed by section and entry, made on the first call to
 * Store(). Strings are stored as given; integers are written as decimal text and read back with
 * std::stoi, so a stored text that is no number makes GetProfileInt throw.
 */
#include "ui/Profile.h"

#include <map>
#include <utility>

namespace qn::ui {

namespace {
std::map<std::pair<std::string, std::string>, std::string>& Store()
{
    static std::map<std::pair<std::string, std::string>, std::string> store;
    return store;
}
} // namespace

std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& def)
{
    auto it = Store().find({ section, entry });
    return it == Store().end() ? def : it->second;
}

bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    // Replaces any earlier value for the same pair; it always reports success.
    Store()[{ section, entry }] = value;
    return true;
}

int GetProfileInt(const std::string& section, const std::string& entry, int def)
{
    auto it = Store().find({ section, entry });
    return it == Store().end() ? def : std::stoi(it->second);
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return WriteProfileString(section, entry, std::to_string(value));
}

} // namespace qn::ui
