#pragma once

#include <string>

// The application's profile: values in sections under the program's own settings key.
namespace qn::ui {

std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& def = {});
bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
int GetProfileInt(const std::string& section, const std::string& entry, int def);
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

} // namespace qn::ui
