/*
 * Reads and writes the program's settings below HKEY_CURRENT_USER. Each call opens its section's
 * key through OpenKey, queries or sets one value of a fixed type, and closes the key on return.
 * The typed readers check type, size and range, then report what they saw to one process-wide
 * observer. The untyped readers report an Unchecked read, which a watching test can flag. The
 * observer sits behind a mutex, and an atomic flag lets readers skip building a report when nobody
 * watches.
 */
#include "platform/AppProfile.h"

#include "platform/ByteOrder.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// An empty section is the program key itself; "Viewer" gives kProgramKeyPath followed by a
// backslash and "Viewer".
std::string keyPathOf(const std::string& section)
{
    return section.empty() ? std::string(kProgramKeyPath) : std::string(kProgramKeyPath) + "\\" + section;
}

// Owns one open key for the length of a call.
class OpenKey
{
public:
    // With create set, the key is opened with full access and made when missing; otherwise it is
    // opened read-only. Callers test get() before using it.
    explicit OpenKey(const std::string& section, bool create)
    {
        const std::string path = keyPathOf(section);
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
    // Hands the key to the caller, so the destructor no longer closes it; GetSectionKey relies on
    // this.
    HKEY release()
    {
        HKEY k = m_key;
        m_key = nullptr;
        return k;
    }

private:
    HKEY m_key = nullptr;
};

// The key is opened read-only, so a read never creates a section. On any failure or type mismatch
// data is emptied, so a caller never sees bytes of the wrong type.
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

// Guards the observer, both when it is set and when a read is reported to it.
std::mutex s_observerMutex;
// Reads happen while windows paint: without a watcher a read builds nothing for it.
std::atomic<bool> s_watching { false };

// A function-local static, built on first use.
StoredReadObserver& observer()
{
    static StoredReadObserver watching;
    return watching;
}

// Checks the flag first, so keyPathOf builds no string while nobody watches.
void report(const std::string& section, const std::string& entry, EStoredKind kind, int64_t min, int64_t max,
    bool stored, int64_t result)
{
    if (!StoredReadsWatched())
        return;
    ReportStoredRead({ keyPathOf(section), entry, kind, min, max, stored, result });
}

// A DWORD value of exactly four bytes.
bool queryDword(const std::string& section, const std::string& entry, uint32_t& value)
{
    std::vector<uint8_t> data;
    if (!query(section, entry, REG_DWORD, data) || data.size() != 4)
        return false;
    value = LoadU32(data.data());
    return true;
}

} // namespace

// The flag is taken from the observer before it is moved, and both change under the lock.
void SetStoredReadObserver(StoredReadObserver watching)
{
    std::lock_guard lock(s_observerMutex);
    s_watching = bool(watching);
    observer() = std::move(watching);
}

bool StoredReadsWatched()
{
    // A relaxed load is enough because this is only a hint: ReportStoredRead checks the observer
    // again under the lock.
    return s_watching.load(std::memory_order_relaxed);
}

void ReportStoredRead(const SStoredRead& read)
{
    if (!StoredReadsWatched())
        return;
    std::lock_guard lock(s_observerMutex);
    if (observer())
        observer()(read);
}

int ReadProfileInt(const std::string& section, const std::string& entry, int defaultValue, int min, int max)
{
    uint32_t word = 0;
    const bool stored = queryDword(section, entry, word);
    // Both the stored number and the default are clamped. For example, 500 in 0..100 gives 100,
    // and a stored 0xFFFFFFFF converts to -1 and so gives min.
    const int value = std::clamp(stored ? int(word) : defaultValue, min, max);
    report(section, entry, EStoredKind::Int, min, max, stored, value);
    return value;
}

int ReadProfileIntInRange(
    const std::string& section, const std::string& entry, int defaultValue, int min, int max)
{
    uint32_t word = 0;
    // An out-of-range number counts as not stored and gives the default, not the nearest end of
    // the range.
    const bool stored = queryDword(section, entry, word) && int(word) >= min && int(word) <= max;
    const int value = stored ? int(word) : defaultValue;
    report(section, entry, EStoredKind::Int, min, max, stored, value);
    return value;
}

bool ReadProfileFlag(const std::string& section, const std::string& entry, bool defaultValue)
{
    uint32_t word = 0;
    const bool stored = queryDword(section, entry, word);
    const bool value = stored ? word != 0 : defaultValue;
    report(section, entry, EStoredKind::Flag, 0, 1, stored, value ? 1 : 0);
    return value;
}

COLORREF ReadProfileColour(const std::string& section, const std::string& entry, COLORREF defaultValue)
{
    uint32_t word = 0;
    const bool stored = queryDword(section, entry, word);
    // The mask applies to the default as well as to a stored value.
    const COLORREF value = (stored ? word : defaultValue) & 0x00FFFFFFu;
    report(section, entry, EStoredKind::Colour, 0, 0x00FFFFFF, stored, value);
    return value;
}

std::string ReadProfileText(
    const std::string& section, const std::string& entry, const std::string& defaultValue, size_t maxBytes)
{
    std::vector<uint8_t> data;
    std::string text;
    // The text is assigned inside the condition and is kept only when it fits in maxBytes. The
    // report gives its size, not its content.
    const bool stored
        = query(section, entry, REG_SZ, data) && (text = RegStringText(data)).size() <= maxBytes;
    if (!stored)
        text = defaultValue;
    report(section, entry, EStoredKind::Text, 0, int64_t(maxBytes), stored, int64_t(text.size()));
    return text;
}

bool ReadProfileBytes(const std::string& section, const std::string& entry, std::vector<uint8_t>& data,
    size_t minSize, size_t maxSize)
{
    // query fills data even when its size then fails the check, so it is emptied here.
    const bool stored
        = query(section, entry, REG_BINARY, data) && data.size() >= minSize && data.size() <= maxSize;
    if (!stored)
        data.clear();
    report(
        section, entry, EStoredKind::Bytes, int64_t(minSize), int64_t(maxSize), stored, int64_t(data.size()));
    return stored;
}

HKEY GetAppRegistryKey()
{
    return GetSectionKey(std::string());
}

// The key is created when missing and released so that it outlives this call; it is null on
// failure.
HKEY GetSectionKey(const std::string& section)
{
    OpenKey key(section, true);
    return key.release();
}

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    // The read is reported before it is made, as Unchecked and not stored.
    report(section, entry, EStoredKind::Unchecked, 0, 0, false, 0);
    uint32_t word = 0;
    return queryDword(section, entry, word) ? int(word) : defaultValue;
}

std::string GetProfileString(
    const std::string& section, const std::string& entry, const std::string& defaultValue)
{
    report(section, entry, EStoredKind::Unchecked, 0, 0, false, 0);
    std::vector<uint8_t> data;
    if (!query(section, entry, REG_SZ, data))
        return defaultValue;
    return RegStringText(data);
}

bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>& data)
{
    report(section, entry, EStoredKind::Unchecked, 0, 0, false, 0);
    return query(section, entry, REG_BINARY, data);
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    uint8_t bytes[4];
    // A negative value is stored as its 32-bit two's-complement word.
    StoreU32(bytes, uint32_t(value));
    return write(section, entry, REG_DWORD, bytes);
}

bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    std::vector<uint8_t> bytes(value.begin(), value.end());
    // A REG_SZ value ends with a NUL, which the readers stop at.
    bytes.push_back(0);
    return write(section, entry, REG_SZ, bytes);
}

bool WriteProfileBinary(const std::string& section, const std::string& entry, std::span<const uint8_t> data)
{
    return write(section, entry, REG_BINARY, data);
}
