#pragma once

// A most-recently-used list of strings (folders, files) kept in the settings
// store, one key per list and one string value per item: "History.00",
// "History.01", ... newest first. The older layout "History.0", "History.1",
// ... is read once and removed.

#include "platform/IoResult.h"
#include "platform/Registry.h"

#include <string>
#include <vector>

class CHistoryList
{
public:
    static constexpr int kDefaultMaxCount = 16;

    CHistoryList() = default;
    // Saves to the key it was loaded from.
    ~CHistoryList();
    CHistoryList(const CHistoryList&) = delete;
    CHistoryList& operator=(const CHistoryList&) = delete;

    void SetMaxCount(int count) { m_nMaxCount = count; }
    // Appends the items stored under root\subKey and remembers the key.
    void Load(HKEY root, const std::string& subKey);
    // Writes the items under root\subKey; a null root and an empty subKey mean the remembered ones.
    // The outcome is that of the settings file's last write (inside an outer
    // batch, the file is written only when that batch ends).
    IoResult Save(HKEY root = nullptr, const std::string& subKey = std::string());
    // Moves item to the front, or puts it there; items are paths, compared byte for byte.
    void Add(const std::string& item);
    void Remove(const std::string& item);
    // A copy of item index; empty when index is outside the list.
    std::string GetAt(int index) const;
    // The item, or "..." and its last maxLength - 2 bytes when it is longer than
    // maxLength, cut so that no character is split.
    std::string GetAbbreviated(int index, int maxLength) const;
    int GetCount() const { return int(m_items.size()); }
    const std::vector<std::string>& Items() const { return m_items; }

private:
    std::vector<std::string> m_items;
    bool m_bOldNames = false;
    HKEY m_hRoot = nullptr;
    std::string m_strKey;
    int m_nMaxCount = kDefaultMaxCount;
};
