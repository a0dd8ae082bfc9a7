#include "platform/AppProfile.h"

#include "platform/ByteOrder.h"

#include <cstring>

namespace {

// Owns one open key for the length of a call.
class OpenKey
{
public:
    explicit OpenKey(const std::string& section, bool create)
    {
        std::string path = kProgramKeyPath;
        if (!section.empty())
            path += "\\" + section;
        if (create)
            RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, &m_key);
        else
            RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), KEY_READ, &m_key);
    }
    ~OpenKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return m_key; }
    HKEY release()
    {
        HKEY k = m_key;
        m_key = nullptr;
        return k;
    }

private:
    HKEY m_key = nullptr;
};

bool query(const std::string& section, const std::string& entry, DWORD wantedType, std::vector<uint8_t>& data)
{
    OpenKey key(section, false);
    DWORD type = REG_NONE;
    if (!key.get() || RegQueryValueExA(key.get(), entry.c_str(), &type, &data) != ERROR_SUCCESS
        || type != wantedType) {
        data.clear();
        return false;
    }
    return true;
}

bool write(const std::string& section, const std::string& entry, DWORD type, std::span<const uint8_t> data)
{
    OpenKey key(section, true);
    return key.get() && RegSetValueExA(key.get(), entry.c_str(), type, data) == ERROR_SUCCESS;
}

} // namespace

HKEY GetAppRegistryKey()
{
    return GetSectionKey(std::string());
}

HKEY GetSectionKey(const std::string& section)
{
    OpenKey key(section, true);
    return key.release();
}

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    std::vector<uint8_t> data;
    if (!query(section, entry, REG_DWORD, data) || data.size() != 4)
        return defaultValue;
    return int(LoadU32(data.data()));
}

std::string GetProfileString(
    const std::string& section, const std::string& entry, const std::string& defaultValue)
{
    std::vector<uint8_t> data;
    if (!query(section, entry, REG_SZ, data))
        return defaultValue;
    if (data.empty())
        return std::string();
    const char* text = reinterpret_cast<const char*>(data.data());
    return std::string(text, strnlen(text, data.size()));
}

bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>& data)
{
    return query(section, entry, REG_BINARY, data);
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    uint8_t bytes[4];
    StoreU32(bytes, uint32_t(value));
    return write(section, entry, REG_DWORD, bytes);
}

bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    std::vector<uint8_t> bytes(value.begin(), value.end());
    bytes.push_back(0);
    return write(section, entry, REG_SZ, bytes);
}

bool WriteProfileBinary(const std::string& section, const std::string& entry, std::span<const uint8_t> data)
{
    return write(section, entry, REG_BINARY, data);
}
