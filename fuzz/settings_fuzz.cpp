// The settings file from outside (a damaged or hand-edited file): what parses
// is written again, no longer than twice the text, and reads back the same.

#include "platform/SettingsTextFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
    if (!ParseSettingsText(written, again, reason) || keys != again)
        std::abort();
    return 0;
}
