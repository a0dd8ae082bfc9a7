// The settings file from outside (a damaged or hand-edited file): what parses
// is written again, no longer than twice the text, and reads back the same.

#include "platform/SettingsTextFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool sameKeys(const SettingsKey& a, const SettingsKey& b)
{
    if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size())
        return false;
    for (auto x = a.values.begin(), y = b.values.begin(); x != a.values.end(); ++x, ++y)
        if (x->first != y->first || x->second.name != y->second.name || x->second.type != y->second.type
            || x->second.data != y->second.data)
            return false;
    for (auto x = a.subkeys.begin(), y = b.subkeys.begin(); x != a.subkeys.end(); ++x, ++y)
        if (x->first != y->first || !sameKeys(x->second, y->second))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SettingsKeyTree keys;
    std::string reason;
    if (!ParseSettingsText(text, keys, reason))
        return 0;
    const std::string written = SerializeSettingsText(keys);
    if (written.size() > 2 * size + 128)
        std::abort();
    SettingsKeyTree again;
    if (!ParseSettingsText(written, again, reason) || !sameKeys(keys, again))
        std::abort();
    return 0;
}
