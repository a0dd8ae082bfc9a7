/*
 * Checks a user's colour read-out pattern and fills in red, green and blue itself; FormatRgbView
 * uses the default pattern whenever IsUsableRgbViewFormat rejects the stored one.
 */
#include "canvas/RgbViewFormat.h"

#include "platform/AppProfile.h"

#include <array>

bool IsUsableRgbViewFormat(const std::string& format)
{
    int placeholders = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // A trailing "%" or one followed by anything but "d" rejects the pattern, so "100%" or
        // "%s" falls back.
        if (i + 1 >= format.size() || format[i + 1] != 'd')
            return false;
        ++placeholders;
        ++i;
    }
    return placeholders == 3;
}

std::string FormatRgbView(const std::string& format, int red, int green, int blue)
{
    const std::string& pattern = IsUsableRgbViewFormat(format) ? format : std::string(kDefaultRgbViewFormat);
    const std::array<int, 3> values { red, green, blue };
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%') {
            // The pattern has exactly three "%d", so next stays within 0..2; ++i skips the "d".
            out += std::to_string(values[next++]);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string RgbViewFormatSetting()
{
    return ReadProfileText("", "RGB view format", kDefaultRgbViewFormat, kMaxRgbViewFormat);
}
