#pragma once

// The keys and values the settings store holds: every key by its path with
// ASCII letters folded to lower case, so that names compare without regard to
// case as in the registry, while each keeps the spelling it was created with.

#include "platform/Registry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct SettingsValue
{
    std::string name; // as first written
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

struct SettingsKey
{
    std::string path; // as created, "" for the root
    uint64_t id = 0; // 0 until the store gives the key its identity
    std::map<std::string, SettingsValue> values; // by folded name
};

using SettingsKeyTree = std::map<std::string, SettingsKey>; // by folded path

bool HasControlCharacter(std::string_view s);
bool IsValidValueName(std::string_view name);

// Appends a key path below some key to its folded and its spelled form.
// ERROR_INVALID_PARAMETER for an empty, over-long or unprintable key name.
LONG SplitKeyPath(std::string_view subKey, std::string& folded, std::string& path);

// Adds the key at folded (spelled path) and every missing key above it, each
// handed to added as it is made. Returns whether any key was added.
bool AddKeyPath(SettingsKeyTree& keys, const std::string& folded, const std::string& path,
    const std::function<void(const std::string& folded, SettingsKey& key)>& added = {});
