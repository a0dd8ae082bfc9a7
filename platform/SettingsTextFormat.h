#pragma once

// The text of the settings file: the ".reg" form of the registry's own export
// (a header line, one "[HKEY_CURRENT_USER\...]" line per key, one line per value
// as "text", dword:xxxxxxxx, hex:.. or hex(type):..), in UTF-8, closed by an
// end mark so that a file cut short by a lost write is told from a whole one.

#include "platform/SettingsKeyTree.h"

#include <string>
#include <string_view>

constexpr const char* kSettingsTextHeader = "Windows Registry Editor Version 5.00";
constexpr const char* kSettingsTextTrailer = ";; end of settings";

// Adds the keys and values of text to keys (new keys get id 0). On failure,
// reason says what is wrong and where, and keys may hold part of the text.
bool ParseSettingsText(std::string_view text, SettingsKeyTree& keys, std::string& reason);

// The whole file for keys. The root key is written only when it holds values.
std::string SerializeSettingsText(const SettingsKeyTree& keys);
