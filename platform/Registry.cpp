/*
 * Maps the registry calls onto SettingsStore. Each HKEY is a heap RegKeyHandle holding a store key
 * reference and the rights it was opened with, and it is tracked in a mutex-guarded set.
 * HKEY_CURRENT_USER is a static handle that lookUp always answers with the store's current Root,
 * so it is never in the set and never deleted. Every call resolves its handle through keyOf,
 * checks the rights it needs, and then forwards to the store, with null names read as empty. The
 * open and create calls allocate handles; RegCloseKey removes and frees them.
 */
#include "platform/Registry.h"

#include "platform/SettingsStore.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

struct RegKeyHandle
{
    SettingsStore::KeyRef ref;
    REGSAM access = 0;
};

namespace {

// lookUp never reads this object's fields: it answers HKEY_CURRENT_USER with Root() fetched anew
// on each call.
RegKeyHandle s_currentUser { { 1, {} }, KEY_ALL_ACCESS };

// Open handles, so that a stale or made-up handle is refused rather than followed.
std::mutex s_handlesMutex;
std::set<const RegKeyHandle*>& openHandles()
{
    static std::set<const RegKeyHandle*> handles;
    return handles;
}

// Any other handle is dereferenced only after the set shows it open. Copying ref and access under
// the lock stops a concurrent RegCloseKey from freeing it mid-copy.
bool lookUp(HKEY key, SettingsStore::KeyRef& ref, REGSAM& access)
{
    if (key == HKEY_CURRENT_USER) {
        ref = SettingsStore::Instance().Root();
        access = KEY_ALL_ACCESS;
        return true;
    }
    std::lock_guard lock(s_handlesMutex);
    if (!key || !openHandles().count(key))
        return false;
    ref = key->ref;
    access = key->access;
    return true;
}

// The handle is allocated outside the lock and is the caller's until RegCloseKey frees it.
HKEY newHandle(const SettingsStore::KeyRef& ref, REGSAM access)
{
    auto* handle = new RegKeyHandle { ref, access };
    std::lock_guard lock(s_handlesMutex);
    openHandles().insert(handle);
    return handle;
}

// A null pointer becomes an empty view, so the store treats a null name or subKey exactly like "".
std::string_view view(const char* s)
{
    return s ? std::string_view(s) : std::string_view();
}

// The key behind a handle opened with every right in wanted: ERROR_SUCCESS, ERROR_INVALID_HANDLE
// for a handle that is not open, ERROR_ACCESS_DENIED for one opened without those rights.
LONG keyOf(HKEY key, REGSAM wanted, SettingsStore::KeyRef& ref)
{
    REGSAM access;
    if (!lookUp(key, ref, access))
        return ERROR_INVALID_HANDLE;
    // KEY_READ (0x20019) contains KEY_QUERY_VALUE (1) and KEY_ENUMERATE_SUB_KEYS (8) but not
    // KEY_SET_VALUE (2), so setting a value through a KEY_READ handle gives ERROR_ACCESS_DENIED. A
    // wanted of 0 passes any open handle.
    return (access & wanted) == wanted ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

} // namespace

HKEY const HKEY_CURRENT_USER = &s_currentUser;

LONG RegCreateKeyExA(HKEY root, const char* subKey, REGSAM access, HKEY* result, bool* created)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    SettingsStore::KeyRef parent, key;
    // Only the parent's validity is checked here; its rights are not.
    if (const LONG e = keyOf(root, 0, parent); e != ERROR_SUCCESS)
        return e;
    LONG e = SettingsStore::Instance().CreateKey(parent, view(subKey), key, created);
    // The key exists in memory even when the file could not be written.
    if (e != ERROR_SUCCESS && e != ERROR_WRITE_FAULT)
        return e;
    *result = newHandle(key, access);
    // On ERROR_WRITE_FAULT a handle is still returned, and the caller must close it.
    return e;
}

LONG RegOpenKeyExA(HKEY root, const char* subKey, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    SettingsStore::KeyRef parent, key;
    if (const LONG e = keyOf(root, 0, parent); e != ERROR_SUCCESS)
        return e;
    LONG e = SettingsStore::Instance().OpenKey(parent, view(subKey), key);
    if (e != ERROR_SUCCESS)
        return e;
    *result = newHandle(key, access);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    {
        std::lock_guard lock(s_handlesMutex);
        // Erasing finds nothing for a closed or made-up handle, so a second close gets
        // ERROR_INVALID_HANDLE instead of a second delete.
        if (!key || openHandles().erase(key) == 0)
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD* type, std::vector<uint8_t>* data)
{
    SettingsStore::KeyRef ref;
    if (const LONG e = keyOf(key, KEY_QUERY_VALUE, ref); e != ERROR_SUCCESS)
        return e;
    return SettingsStore::Instance().QueryValue(ref, view(name), type, data);
}

std::string RegStringText(const std::vector<uint8_t>& data)
{
    const char* text = reinterpret_cast<const char*>(data.data());
    // The length is bounded by the buffer: the bytes "ab\0c" give "ab", and "abc" without a NUL
    // gives "abc".
    return data.empty() ? std::string() : std::string(text, strnlen(text, data.size()));
}

std::string RegKeyPath(HKEY key)
{
    SettingsStore::KeyRef ref;
    if (keyOf(key, 0, ref) != ERROR_SUCCESS)
        return {};
    return ref.folded;
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD type, std::span<const uint8_t> data)
{
    SettingsStore::KeyRef ref;
    if (const LONG e = keyOf(key, KEY_SET_VALUE, ref); e != ERROR_SUCCESS)
        return e;
    return SettingsStore::Instance().SetValue(ref, view(name), type, data);
}

LONG RegDeleteValueA(HKEY key, const char* name)
{
    SettingsStore::KeyRef ref;
    if (const LONG e = keyOf(key, KEY_SET_VALUE, ref); e != ERROR_SUCCESS)
        return e;
    return SettingsStore::Instance().DeleteValue(ref, view(name));
}

LONG RegDeleteKeyA(HKEY root, const char* subKey)
{
    SettingsStore::KeyRef ref;
    if (const LONG e = keyOf(root, 0, ref); e != ERROR_SUCCESS)
        return e;
    // An empty subKey would name root itself, so it is refused here. RegDeleteTreeA accepts it and
    // empties root instead. The last argument of DeleteKey is the only other difference between
    // the two calls.
    if (view(subKey).empty())
        return ERROR_INVALID_PARAMETER;
    return SettingsStore::Instance().DeleteKey(ref, view(subKey), false);
}

LONG RegDeleteTreeA(HKEY root, const char* subKey)
{
    SettingsStore::KeyRef ref;
    if (const LONG e = keyOf(root, 0, ref); e != ERROR_SUCCESS)
        return e;
    return SettingsStore::Instance().DeleteKey(ref, view(subKey), true);
}

LONG RegEnumKeyExA(HKEY key, DWORD index, std::string* name)
{
    SettingsStore::KeyRef ref;
    if (const LONG e = keyOf(key, KEY_ENUMERATE_SUB_KEYS, ref); e != ERROR_SUCCESS)
        return e;
    return SettingsStore::Instance().EnumKey(ref, index, name);
}

LONG RegEnumValueA(HKEY key, DWORD index, std::string* name, DWORD* type)
{
    SettingsStore::KeyRef ref;
    // Listing values takes the same right as reading one, while listing subkeys takes
    // KEY_ENUMERATE_SUB_KEYS.
    if (const LONG e = keyOf(key, KEY_QUERY_VALUE, ref); e != ERROR_SUCCESS)
        return e;
    return SettingsStore::Instance().EnumValue(ref, index, name, type);
}
