// The settings store's key operations, behind platform/Registry.h: keys named by their path and
// the identity they had when opened, their values read, set, deleted and listed.

#include "platform/SettingsStore.h"
#include "platform/TextEncoding.h"

#include <algorithm>

namespace {

// Ids from m_nextId start at 2 and only grow, so 1 belongs to the root alone.
constexpr uint64_t kRootId = 1;

} // namespace

SettingsKeyTree SettingsStore::emptyTree()
{
    KeyTree keys;
    keys.id = kRootId;
    return keys;
}

SettingsStore::KeyRef SettingsStore::Root() const
{
    return KeyRef { kRootId, std::string() };
}

SettingsStore::Key* SettingsStore::findLocked(const KeyRef& ref)
{
    // A key deleted and made again at the same path gets a fresh id, so a ref to the old key finds
    // nothing here and its callers answer ERROR_KEY_DELETED.
    Key* key = FindKey(m_keys, ref.folded);
    return key && key->id == ref.id ? key : nullptr;
}

LONG SettingsStore::resolveLocked(
    const KeyRef& parent, std::string_view subKey, std::string& folded, std::string& path)
{
    // The parent must still be live. The result starts from the parent's folded path and its
    // stored spelling: parent "software" spelled "Software" with subKey "Foo" gives "software\foo"
    // and "Software\Foo".
    Key* base = findLocked(parent);
    if (!base)
        return ERROR_KEY_DELETED;
    folded = parent.folded;
    path = SpelledPath(m_keys, parent.folded);
    return SplitKeyPath(subKey, folded, path);
}

LONG SettingsStore::CreateKey(const KeyRef& parent, std::string_view subKey, KeyRef& result, bool* created)
{
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    Change change;
    if (LONG e = resolveLocked(parent, subKey, change.folded, change.path); e != ERROR_SUCCESS)
        return e;
    bool addedAny = false;
    // The default Change kind is CreateKey; apply gives each key it makes a new id and reports
    // whether any key was missing.
    apply(m_keys, change, nullptr, &addedAny);
    if (created)
        *created = addedAny;
    LONG e = ERROR_SUCCESS;
    // Opening a key that already exists this way queues and writes nothing.
    if (addedAny) {
        m_pending.push_back(change);
        e = commitLocked();
    }
    // The identity of the key as it stands after any merge with another copy's save.
    const Key* key = FindKey(m_keys, change.folded);
    // A failed write still returns a ref alongside the error, since the key stays in memory and
    // its change stays pending. The id is 0 when the key is gone after the merge.
    result = KeyRef { key ? key->id : 0, change.folded };
    return e;
}

LONG SettingsStore::OpenKey(const KeyRef& parent, std::string_view subKey, KeyRef& result)
{
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    std::string folded, path;
    if (LONG e = resolveLocked(parent, subKey, folded, path); e != ERROR_SUCCESS)
        return e;
    const Key* key = FindKey(m_keys, folded);
    // A missing key gives ERROR_FILE_NOT_FOUND; a stale parent already gave ERROR_KEY_DELETED.
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    result = KeyRef { key->id, folded };
    return ERROR_SUCCESS;
}

LONG SettingsStore::QueryValue(
    const KeyRef& ref, std::string_view name, DWORD* type, std::vector<uint8_t>* data)
{
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    Key* key = findLocked(ref);
    if (!key)
        return ERROR_KEY_DELETED;
    // Values are kept by folded name, so lookup ignores ASCII case.
    auto it = key->values.find(AsciiLowered(name));
    if (it == key->values.end())
        return ERROR_FILE_NOT_FOUND;
    // With both pointers null, the call only tests that the value exists.
    if (type)
        *type = it->second.type;
    if (data)
        *data = it->second.data;
    return ERROR_SUCCESS;
}

LONG SettingsStore::SetValue(
    const KeyRef& ref, std::string_view name, DWORD type, std::span<const uint8_t> data)
{
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    if (!findLocked(ref))
        return ERROR_KEY_DELETED;
    if (!IsValidValueName(name))
        return ERROR_INVALID_PARAMETER;
    // A value set to what the file already holds changes nothing: windows store their state
    // as they open, and each store would otherwise rewrite and flush the whole file.
    if (m_pending.empty() && stampOf(m_file) == m_stamp) {
        // Memory matches the file only when nothing waits to be written and the file is the
        // version last read or written, so skipping the write here loses nothing.
        const Key* key = findLocked(ref);
        auto held = key->values.find(AsciiLowered(name));
        if (held != key->values.end() && held->second.type == type && std::ranges::equal(held->second.data, data))
            return ERROR_SUCCESS;
    }
    Change change;
    change.kind = Change::Kind::SetValue;
    change.folded = ref.folded;
    change.name = std::string(name);
    change.type = type;
    change.data.assign(data.begin(), data.end());
    // changeLocked applies the change to memory first, so a failed write returns ERROR_WRITE_FAULT
    // with the value already set and its change pending.
    return changeLocked(change);
}

LONG SettingsStore::DeleteValue(const KeyRef& ref, std::string_view name)
{
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    if (!findLocked(ref))
        return ERROR_KEY_DELETED;
    Change change;
    change.kind = Change::Kind::DeleteValue;
    change.folded = ref.folded;
    change.name = std::string(name);
    // When the value is not there, apply answers ERROR_FILE_NOT_FOUND and nothing is queued.
    return changeLocked(change);
}

LONG SettingsStore::DeleteKey(const KeyRef& parent, std::string_view subKey, bool withSubkeys)
{
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    Change change;
    if (LONG e = resolveLocked(parent, subKey, change.folded, change.path); e != ERROR_SUCCESS)
        return e;
    if (!FindKey(m_keys, change.folded))
        return ERROR_FILE_NOT_FOUND;
    // withSubkeys with an empty subKey leaves folded equal to the parent's path, which clears the
    // key in place. A DeleteKey on a key that has subkeys is refused by apply with
    // ERROR_ACCESS_DENIED.
    if (!withSubkeys)
        change.kind = Change::Kind::DeleteKey;
    else if (change.folded.size() == parent.folded.size())
        change.kind = Change::Kind::ClearKey; // a tree deleted through its own handle keeps the key
    else
        change.kind = Change::Kind::DeleteTree;
    return changeLocked(change);
}

LONG SettingsStore::EnumKey(const KeyRef& ref, DWORD index, std::string* name)
{
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    const Key* key = findLocked(ref);
    if (!key)
        return ERROR_KEY_DELETED;
    // std::next walks index entries, so each call costs its index; the order is that of the folded
    // names.
    if (index >= key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    // This hands back the stored spelling, not the folded map key.
    if (name)
        *name = std::next(key->subkeys.begin(), index)->second.name;
    return ERROR_SUCCESS;
}

LONG SettingsStore::EnumValue(const KeyRef& ref, DWORD index, std::string* name, DWORD* type)
{
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    Key* key = findLocked(ref);
    if (!key)
        return ERROR_KEY_DELETED;
    if (index >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = std::next(key->values.begin(), index);
    if (name)
        *name = it->second.name;
    if (type)
        *type = it->second.type;
    return ERROR_SUCCESS;
}
