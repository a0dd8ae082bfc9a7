#pragma once

// The application profile: the program's own values in the settings store,
// program-wide ones in the program key itself and every window's in a subkey
// (its "section") named after the window. Reading a value of another type
// than the one asked for gives the default.

#include "platform/Registry.h"

#include <span>
#include <string>
#include <vector>

// Below HKEY_CURRENT_USER.
constexpr const char* kProgramKeyPath = "SOFTWARE\\Dravik Ltd\\Quindel Nemi";

// The program key, or its subkey section (an empty section is the program key
// itself), created when missing. The caller closes it; null when it fails.
HKEY GetAppRegistryKey();
HKEY GetSectionKey(const std::string& section);

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string GetProfileString(
    const std::string& section, const std::string& entry, const std::string& defaultValue = {});
// False, with data emptied, when the value is missing or not binary.
bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>& data);

// True when the value reached the settings file.
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
bool WriteProfileBinary(const std::string& section, const std::string& entry, std::span<const uint8_t> data);
