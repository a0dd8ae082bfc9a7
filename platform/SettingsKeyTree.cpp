/*
 * Checks key paths and walks the key tree by them. SplitKeyPath checks each name of a path and
 * appends it twice: once folded to ASCII lower case and once as spelled. The folded form then
 * leads FindKey, SpelledPath and AddKeyPath through the subkeys maps one name at a time, by way of
 * forEachName, which stops a walk when its visitor returns false.
 */
#include "platform/SettingsKeyTree.h"

#include "platform/TextEncoding.h"

#include <algorithm>

namespace {

// Counts names, not separators: "" is 0 levels and "a\b" is 2.
int depthOf(std::string_view folded)
{
    return folded.empty() ? 0 : int(std::count(folded.begin(), folded.end(), '\\')) + 1;
}

// Calls visit with each name of a path and the path up to its end.
template <typename Visit> void forEachName(std::string_view path, Visit visit)
{
    size_t pos = 0;
    // For "a\bc" the names come as ("a", 1) then ("bc", 4); an empty path never calls visit.
    while (pos < path.size()) {
        size_t end = path.find('\\', pos);
        if (end == std::string_view::npos)
            end = path.size();
        if (!visit(path.substr(pos, end - pos), end))
            return;
        pos = end + 1;
    }
}

} // namespace

bool HasControlCharacter(std::string_view s)
{
    // Bytes from 0x80 up pass, so UTF-8 letters of other scripts are not taken for control
    // characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool IsValidValueName(std::string_view name)
{
    return !HasControlCharacter(name);
}

LONG SplitKeyPath(std::string_view subKey, std::string& folded, std::string& path, std::string* why)
{
    auto refuse = [&](std::string words) {
        if (why)
            *why = std::move(words);
        return ERROR_INVALID_PARAMETER;
    };
    // Only one trailing separator is dropped, so "a\b\" reads as "a\b", while "a\b\\" still ends
    // in an empty name and is refused.
    if (!subKey.empty() && subKey.back() == '\\')
        subKey.remove_suffix(1);
    // Depth counts from the root, so the levels already in folded count against kMaxKeyDepth.
    int depth = depthOf(folded);
    size_t pos = 0;
    // An empty subKey appends nothing and succeeds, naming the starting key itself.
    while (!subKey.empty() && pos <= subKey.size()) {
        size_t end = subKey.find('\\', pos);
        if (end == std::string_view::npos)
            end = subKey.size();
        std::string_view part = subKey.substr(pos, end - pos);
        if (part.empty() || HasControlCharacter(part) || !IsValidUtf8(part))
            return refuse("a bad key name");
        // Characters, not bytes: a name in another script takes two or three bytes a character.
        if (Utf8Length(part) > kMaxKeyNameLength)
            return refuse("a key name longer than " + std::to_string(kMaxKeyNameLength) + " characters");
        if (++depth > kMaxKeyDepth)
            return refuse("a key deeper than " + std::to_string(kMaxKeyDepth) + " levels");
        // The count is in bytes, with the joining separator: 16380 bytes held, plus 1, plus a
        // 4-byte name makes 16385, which is refused.
        if (folded.size() + (folded.empty() ? 0 : 1) + part.size() > kMaxKeyPathLength)
            return refuse("a key path longer than " + std::to_string(kMaxKeyPathLength) + " bytes");
        // A refusal leaves the names before the bad one already appended to both strings.
        if (!folded.empty()) {
            folded += '\\';
            path += '\\';
        }
        folded += AsciiLowered(part);
        path += part;
        pos = end + 1;
    }
    return ERROR_SUCCESS;
}

const SettingsKey* FindKey(const SettingsKeyTree& keys, std::string_view folded)
{
    // An empty path gives the root; the first missing name gives null and ends the walk.
    const SettingsKey* key = &keys;
    forEachName(folded, [&](std::string_view name, size_t) {
        auto it = key->subkeys.find(name);
        key = it == key->subkeys.end() ? nullptr : &it->second;
        return key != nullptr;
    });
    return key;
}

SettingsKey* FindKey(SettingsKeyTree& keys, std::string_view folded)
{
    return const_cast<SettingsKey*>(FindKey(static_cast<const SettingsKeyTree&>(keys), folded));
}

std::string SpelledPath(const SettingsKeyTree& keys, std::string_view folded)
{
    std::string path;
    const SettingsKey* key = &keys;
    forEachName(folded, [&](std::string_view name, size_t) {
        auto it = key->subkeys.find(name);
        if (it == key->subkeys.end())
            return false;
        key = &it->second;
        if (!path.empty())
            path += '\\';
        path += key->name;
        return true;
    });
    return path;
}

SettingsKey& AddKeyPath(SettingsKeyTree& keys, std::string_view folded, std::string_view path,
    const std::function<void(std::string_view folded, SettingsKey& key)>& added)
{
    // Folding keeps every byte's place, so both paths part at the same places.
    SettingsKey* key = &keys;
    // A key already there keeps its spelling. A new key is named from path at the same offsets:
    // for folded "a\bc" and path "A\Bc", "bc" ends at 4, so its name is path.substr(2, 2), "Bc".
    // added sees each new key before the walk descends into it.
    forEachName(folded, [&](std::string_view name, size_t end) {
        auto it = key->subkeys.find(name);
        if (it == key->subkeys.end()) {
            it = key->subkeys.emplace(std::string(name), SettingsKey {}).first;
            it->second.name = std::string(path.substr(end - name.size(), name.size()));
            if (added)
                added(folded.substr(0, end), it->second);
        }
        key = &it->second;
        return true;
    });
    return *key;
}
