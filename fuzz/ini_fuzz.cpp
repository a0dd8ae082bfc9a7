// INI text from outside (language files): parsing and every query on it, and
// its texts used as placeholder patterns.

#include "support/IniFile.h"
#include "support/TextFormat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CIniFile ini;
    // The last argument follows the input's size parity, so one corpus exercises both settings of
    // that option.
    ini.Parse(text, true, size % 2 == 0);
    std::vector<std::string> items;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> ints;
    // Fixed section and key names, so the queries hit real entries whenever the input uses them.
    for (const char* section : { "info", "Main", "msg", "s" }) {
        for (const char* key : { "name", "0", "list", "k", "t" }) {
            // The default is itself a placeholder pattern, so even a missing key feeds FormatText
            // and SamePlaceholders.
            std::string value = ini.GetString(section, key, "%s and %d");
            FormatText(value, { "x", 1, 2.5 });
            SamePlaceholders(value, "%s and %d");
            ini.GetStringList(section, key, items, true);
            ini.GetIntList(section, key, ints, true);
            ini.GetRect(section, key, RECT {});
            ini.GetStringArray(section, key, items, true);
            ini.GetStringTable(section, key, rows, true);
            ini.GetDouble(section, key, 0.5);
        }
    }
    std::string saved;
    // Saving runs last, after every query has run on the parsed tree.
    ini.Save(&saved);
    return 0;
}
