/*
 * Wraps the registry calls so that each read returns a usable value. A DWORD read needs a
 * four-byte REG_DWORD and clamps the result; a string read needs a REG_SZ within a byte limit;
 * anything else gives the caller's default. When stored reads are watched, each read reports its
 * key path, value name, kind, allowed range, whether the stored value was used, and the value it
 * returned. Writes only report whether they succeeded.
 */
#include "support/RegistryHelpers.h"

#include "platform/ByteOrder.h"

#include <algorithm>
#include <vector>

HKEY CreateRegKey(HKEY root, const char* subKey, REGSAM access)
{
    // A key that exists for this run although the settings file could not be
    // written (ERROR_WRITE_FAULT) is still handed out: its values work until exit.
    HKEY key = nullptr;
    RegCreateKeyExA(root, subKey, access, &key);
    return key;
}

HKEY OpenRegKey(HKEY root, const char* subKey, REGSAM access)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, access, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

bool RegValueExists(HKEY key, const char* name)
{
    return RegQueryValueExA(key, name, nullptr, nullptr) == ERROR_SUCCESS;
}

int ReadRegDword(HKEY key, const char* name, int defaultValue, int min, int max)
{
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
    // Both the type and the size must match, so a REG_DWORD of another length counts as missing
    // and the default is used.
    const bool stored
        = RegQueryValueExA(key, name, &type, &data) == ERROR_SUCCESS && type == REG_DWORD && data.size() == 4;
    // The default is clamped as well: with min 0 and max 100, a stored 500 and a default of 150
    // both give 100.
    const int value = std::clamp(stored ? int(LoadU32(data.data())) : defaultValue, min, max);
    if (StoredReadsWatched())
        ReportStoredRead({ RegKeyPath(key), name ? name : "", EStoredKind::Int, min, max, stored, value });
    return value;
}

std::string ReadRegString(HKEY key, const char* name, const char* defaultValue, size_t maxBytes)
{
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
    std::string text;
    bool stored = RegQueryValueExA(key, name, &type, &data) == ERROR_SUCCESS && type == REG_SZ;
    if (stored)
        text = RegStringText(data);
    // A stored text that is too long is treated as absent and replaced by the default; it is not
    // truncated.
    if (text.size() > maxBytes)
        stored = false;
    if (!stored)
        text = defaultValue ? defaultValue : "";
    // The report's last field is the byte length of the returned text, so after a fallback it
    // measures the default.
    if (StoredReadsWatched())
        ReportStoredRead({ RegKeyPath(key), name ? name : "", EStoredKind::Text, 0, int64_t(maxBytes), stored,
            int64_t(text.size()) });
    return text;
}

bool WriteRegDword(HKEY key, const char* name, DWORD value)
{
    uint8_t bytes[4];
    StoreU32(bytes, value);
    return RegSetValueExA(key, name, REG_DWORD, bytes) == ERROR_SUCCESS;
}

bool WriteRegString(HKEY key, const char* name, const char* value)
{
    std::string_view text = value ? value : "";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The stored bytes end with a NUL, which is where ReadRegString's text stops.
    bytes.push_back(0);
    return RegSetValueExA(key, name, REG_SZ, bytes) == ERROR_SUCCESS;
}

bool IsWow64()
{
    return false;
}
