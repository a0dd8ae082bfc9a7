#include "platform/SettingsKeyTree.h"

#include "platform/TextEncoding.h"

namespace {

// The registry's own limit on the length of one key name.
constexpr size_t kMaxKeyNameLength = 255;

} // namespace

bool HasControlCharacter(std::string_view s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool IsValidValueName(std::string_view name)
{
    return !HasControlCharacter(name);
}

LONG SplitKeyPath(std::string_view subKey, std::string& folded, std::string& path)
{
    if (!subKey.empty() && subKey.back() == '\\')
        subKey.remove_suffix(1);
    size_t pos = 0;
    while (!subKey.empty() && pos <= subKey.size()) {
        size_t end = subKey.find('\\', pos);
        if (end == std::string_view::npos)
            end = subKey.size();
        std::string_view part = subKey.substr(pos, end - pos);
        if (part.empty() || part.size() > kMaxKeyNameLength || HasControlCharacter(part)
            || !IsValidUtf8(part))
            return ERROR_INVALID_PARAMETER;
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

bool AddKeyPath(SettingsKeyTree& keys, const std::string& folded, const std::string& path,
    const std::function<void(const std::string& folded, SettingsKey& key)>& added)
{
    bool addedAny = false;
    size_t cut = 0;
    for (;;) {
        cut = folded.find('\\', cut);
        std::string part = folded.substr(0, cut);
        auto [it, isNew] = keys.try_emplace(part);
        if (isNew) {
            it->second.path = path.substr(0, cut);
            if (added)
                added(part, it->second);
            addedAny = true;
        }
        if (cut == std::string::npos)
            break;
        ++cut;
    }
    return addedAny;
}
