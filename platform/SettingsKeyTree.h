#pragma once

// The keys and values the settings store holds: a tree of keys, each under its
// name with ASCII letters folded to lower case, so that names compare without
// regard to case as in the registry, while each keeps the spelling it was
// created with. A key holds only its own name, so a deep key costs no more
// than its path.

#include "platform/Registry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The registry's own limits: 255 characters a key name, 512 levels a tree.
constexpr size_t kMaxKeyNameLength = 255;
constexpr int kMaxKeyDepth = 512;
// Our bound on a whole key path below the root, in bytes: far above any key
// the program makes, and it keeps what a handle holds small.
constexpr size_t kMaxKeyPathLength = 16384;

struct SettingsValue
{
    std::string name; // as first written
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;

    bool operator==(const SettingsValue&) const = default;
};

struct SettingsKey
{
    std::string name; // as created, "" for the root
    uint64_t id = 0; // 0 until the store gives the key its identity
    std::map<std::string, SettingsValue> values; // by folded name
    std::map<std::string, SettingsKey, std::less<>> subkeys; // by folded name

    bool operator==(const SettingsKey&) const = default;
};

// The root key. Paths below it are names joined by "\", "" for the root itself.
using SettingsKeyTree = SettingsKey;

bool HasControlCharacter(std::string_view s);
bool IsValidValueName(std::string_view name);

// Appends a key path below some key to its folded and its spelled form.
// ERROR_INVALID_PARAMETER for an empty, over-long or unprintable key name, a
// key deeper than kMaxKeyDepth or a path longer than kMaxKeyPathLength; why,
// when given, then says which in words.
LONG SplitKeyPath(
    std::string_view subKey, std::string& folded, std::string& path, std::string* why = nullptr);

// The key at a folded path, or null.
SettingsKey* FindKey(SettingsKeyTree& keys, std::string_view folded);
const SettingsKey* FindKey(const SettingsKeyTree& keys, std::string_view folded);

// The spelled path of the key at folded, which must exist.
std::string SpelledPath(const SettingsKeyTree& keys, std::string_view folded);

// The key at folded (spelled path), made with every missing key above it, each
// handed to added with its folded path as it is made.
SettingsKey& AddKeyPath(SettingsKeyTree& keys, std::string_view folded, std::string_view path,
    const std::function<void(std::string_view folded, SettingsKey& key)>& added = {});
