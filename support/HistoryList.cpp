/*
 * CHistoryList keeps its items newest first. Load reads them through the registry helpers and
 * works out which naming layout is stored; Save rewrites them, and the destructor saves once more
 * to the remembered key. Add and Remove change only memory, so nothing is stored until Save runs.
 * A Save without arguments needs an earlier Load to supply the key.
 */
#include "support/HistoryList.h"

#include "platform/SettingsStore.h"
#include "support/RegistryHelpers.h"

#include <algorithm>
#include <cstdio>

namespace {

// The old layout wrote its names without a leading zero; these are the ones
// that clean-up removes (the two layouts share the names from 10 up).
constexpr int kLastOldName = 12;
// Save removes History.0 to History.9. Those are the names the two layouts do not share.
constexpr int kOldNamesRemovedOnSave = 10;

std::string valueName(int index, bool oldNames)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, oldNames ? "History.%d" : "History.%02d", index);
    return buf;
}

// Closes a key at the end of a scope.
struct KeyCloser
{
    HKEY key;
    ~KeyCloser()
    {
        if (key)
            RegCloseKey(key);
    }
};

} // namespace

CHistoryList::~CHistoryList()
{
    Save();
}

void CHistoryList::Load(HKEY root, const std::string& subKey)
{
    // Full access is needed because Load also deletes values.
    HKEY key = OpenRegKey(root, subKey.c_str(), KEY_ALL_ACCESS);
    KeyCloser closer { key };
    if (key) {
        SettingsStore::Batch batch;
        bool bothLayouts = false;
        // If History.0 is set and History.00 is not, the old layout is used. If both are set, the
        // new names are read and every old name is removed. An empty History.0 is simply deleted.
        const std::string first = ReadRegString(key, "History.0", "");
        if (first.empty()) {
            if (RegValueExists(key, "History.0"))
                RegDeleteValueA(key, "History.0");
        } else if (ReadRegString(key, "History.00", "").empty()) {
            m_bOldNames = true;
        } else {
            bothLayouts = true;
        }
        int i = 0;
        bool readAny = false;
        // Empty slots are skipped until an item is read; after that, the first empty slot ends the
        // list.
        for (; i < m_nMaxCount; ++i) {
            std::string item = ReadRegString(key, valueName(i, m_bOldNames).c_str(), "");
            if (!item.empty()) {
                m_items.push_back(std::move(item));
                readAny = true;
            } else if (readAny) {
                break;
            }
        }
        // With the old layout and three items, i is 3, so History.3 to History.12 are deleted now
        // and History.0 to History.2 wait for Save. With the new layout, the loop starts at 13 and
        // deletes nothing.
        int from = bothLayouts ? 0 : (m_bOldNames ? i : kLastOldName + 1);
        for (int j = from; j <= kLastOldName; ++j)
            RegDeleteValueA(key, valueName(j, true).c_str());
    }
    // The key is remembered even when it could not be opened, so a later Save creates it.
    m_hRoot = root;
    m_strKey = subKey;
}

IoResult CHistoryList::Save(HKEY root, const std::string& subKey)
{
    if (!root)
        root = m_hRoot;
    const std::string& path = subKey.empty() ? m_strKey : subKey;
    if (!root) // never loaded: no key to write to
        return IoResult::Fail(IoFailure::CannotWrite, "the history list has no key to be saved under");
    HKEY key = CreateRegKey(root, path.c_str(), KEY_ALL_ACCESS);
    KeyCloser closer { key };
    if (!key)
        return IoResult::Fail(IoFailure::CannotWrite, "the history list's key cannot be made");
    {
        SettingsStore::Batch batch;
        for (size_t i = 0; i < m_items.size(); ++i)
            WriteRegString(key, valueName(int(i), false).c_str(), m_items[i].c_str());
        // Slots left by a shorter list, up to the maximum, are deleted so that stale items are not
        // read back.
        for (int i = int(m_items.size()); i < m_nMaxCount; ++i)
            RegDeleteValueA(key, valueName(i, false).c_str());
        if (m_bOldNames)
            for (int j = 0; j < kOldNamesRemovedOnSave; ++j)
                RegDeleteValueA(key, valueName(j, true).c_str());
    }
    return SettingsStore::Instance().LastSaveResult();
}

void CHistoryList::Add(const std::string& item)
{
    if (item.empty())
        return;
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it != m_items.end())
        m_items.erase(it);
    m_items.insert(m_items.begin(), item);
    // A negative maximum leaves the list unbounded here.
    if (m_nMaxCount >= 0 && m_items.size() > size_t(m_nMaxCount))
        m_items.pop_back();
}

void CHistoryList::Remove(const std::string& item)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it != m_items.end())
        m_items.erase(it);
}

std::string CHistoryList::GetAt(int index) const
{
    // The unsigned cast sends negative indexes out of range.
    if (unsigned(index) >= m_items.size())
        return std::string();
    return m_items[size_t(index)];
}

std::string CHistoryList::GetAbbreviated(int index, int maxLength) const
{
    if (unsigned(index) >= m_items.size())
        return std::string();
    const std::string& item = m_items[size_t(index)];
    if (maxLength >= 0 && item.size() <= size_t(maxLength))
        return item;
    // A negative maxLength gives just "...". Moving the start forward past continuation bytes can
    // keep fewer than maxLength - 2 bytes.
    size_t keep = maxLength > 2 ? size_t(maxLength - 2) : 0;
    size_t start = item.size() - keep;
    // Move forward to the next character start, never into the middle of one.
    while (start < item.size() && (static_cast<unsigned char>(item[start]) & 0xC0) == 0x80)
        ++start;
    return std::string("...").append(item, start);
}
