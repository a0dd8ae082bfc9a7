/*
 * Holds one icon library's records in grid order, with its icon count, current icon, path and a
 * change count. Load reads into local records first and replaces the open library only once that
 * read gives icons. Every edit ends in Changed, which marks the library modified and raises
 * m_generation. A save takes a Snapshot, writes it with WriteSnapshot, then calls Saved, which
 * clears the modified flag only when no change came after the snapshot.
 */
#include "iconfiles/IconLibrary.h"

#include "image/Dib.h"
#include "support/FilePath.h"
#include "platform/TextEncoding.h"

#include <algorithm>

int CIconLibrary::Load(const std::string& path, COLORREF windowColor, IoResult* result)
{
    IconRecords records;
    size_t missing = 0;
    const int icons = LoadLibraryFile(path, records, windowColor, result, &missing);
    // A file that does not load leaves the library open before as it was.
    if (icons == 0)
        return 0;
    Close();
    m_nMissingImages = missing;
    m_records = std::move(records);
    m_nIconCount = icons;
    m_strPath = path;
    // The extension is lowered before the comparison, so a path ending in ".ICL" also counts as an
    // .icl library.
    m_bIcl = AsciiLowered(CFilePath(path).GetExtension()) == ".icl";
    m_open = true;
    m_nCurrentIcon = 0;
    return icons;
}

void CIconLibrary::New(IconRecords icon)
{
    Close();
    m_open = true;
    m_bIcl = true;
    m_strPath = kNewLibraryPath;
    m_nIconCount = 1;
    m_nCurrentIcon = 0;
    // Close leaves the records empty, so StoreIcon puts the images at position 0 as icon 0, and
    // its Changed marks the new library modified.
    StoreIcon(0, std::move(icon));
}

void CIconLibrary::Close()
{
    m_records.clear();
    m_strPath.clear();
    m_nIconCount = 0;
    m_nMissingImages = 0;
    m_nCurrentIcon = -1;
    m_open = false;
    m_bIcl = false;
    m_bModified = false;
    ++m_generation;
}

int CIconLibrary::AddIcon(COLORREF windowColor)
{
    auto info = std::make_unique<CIconInfo>();
    info->m_nWidth = info->m_nHeight = kAddedIconSide;
    info->m_nBitCount = kAddedIconDepth;
    info->m_nKind = kIconKindIcon;
    info->m_nHotspotX = kLibraryHotspotX;
    info->m_nCount = static_cast<int>(m_records.size()) + 1;
    // The new icon takes the next number: with 3 icons it becomes icon 3, the post-increment below
    // answers 3, and the count becomes 4.
    info->m_nIndex = m_nIconCount;
    SetIconInfoPixels(*info, CDib(), windowColor); // all of it the thumbnail's background
    m_records.push_back(std::move(info));
    Changed();
    return m_nIconCount++;
}

bool CIconLibrary::DeleteIcon(int icon)
{
    if (icon < 0 || icon >= m_nIconCount)
        return false;
    // All records of the icon go, and those of higher icons move down one: deleting icon 1 of
    // icons 0 to 3 turns 2 and 3 into 1 and 2.
    std::erase_if(m_records, [icon](const auto& r) { return r->m_nIndex == icon; });
    for (auto& r : m_records)
        if (r->m_nIndex > icon)
            --r->m_nIndex;
    --m_nIconCount;
    if (m_nCurrentIcon == icon)
        m_nCurrentIcon = -1;
    else if (m_nCurrentIcon > icon)
        --m_nCurrentIcon;
    Changed();
    return true;
}

bool CIconLibrary::MoveIcon(int from, int to)
{
    if (from < 0 || from >= m_nIconCount || to < 0 || to >= m_nIconCount)
        return false;
    if (from == to)
        return true;
    // Maps an old number to the new one. Moving 1 to 3 gives 1→3, 2→1 and 3→2; moving 3 to 1 gives
    // 3→1, 1→2 and 2→3.
    auto renumber = [from, to](int n) {
        if (n == from)
            return to;
        if (from < to && n > from && n <= to)
            return n - 1;
        if (to < from && n >= to && n < from)
            return n + 1;
        return n;
    };
    for (auto& r : m_records)
        if (r->m_nIndex < m_nIconCount)
            r->m_nIndex = renumber(r->m_nIndex);
    m_nCurrentIcon = m_nCurrentIcon >= 0 ? renumber(m_nCurrentIcon) : m_nCurrentIcon;
    // The grid shows the icons in their new order; images no icon lists stay last.
    std::stable_sort(m_records.begin(), m_records.end(),
        [](const auto& a, const auto& b) { return a->m_nIndex < b->m_nIndex; });
    Changed();
    return true;
}

void CIconLibrary::StoreIcon(int icon, IconRecords images)
{
    // The position is found before erasing. Every erased record lies at or after it, so it still
    // marks the first old image's place afterwards.
    int at = FirstImageOf(icon);
    std::erase_if(m_records, [icon](const auto& r) { return r->m_nIndex == icon; });
    if (at < 0)
        at = static_cast<int>(m_records.size());
    for (auto& r : images)
        r->m_nIndex = icon;
    m_records.insert(m_records.begin() + at, std::make_move_iterator(images.begin()),
        std::make_move_iterator(images.end()));
    Changed();
}

SLibrarySnapshot CIconLibrary::Snapshot() const
{
    SLibrarySnapshot snapshot;
    snapshot.iconCount = m_nIconCount;
    // Saved compares this value with the library's current count to tell whether anything changed
    // after the snapshot.
    snapshot.generation = m_generation;
    snapshot.records.reserve(m_records.size());
    for (const auto& r : m_records)
        snapshot.records.push_back(CopyIconInfo(*r));
    return snapshot;
}

namespace {

// The pointers stay valid only while `records` lives and is unchanged.
std::vector<const CIconInfo*> RecordsView(const IconRecords& records)
{
    std::vector<const CIconInfo*> view;
    view.reserve(records.size());
    for (const auto& r : records)
        view.push_back(r.get());
    return view;
}

} // namespace

bool CIconLibrary::WriteSnapshot(const std::string& path, const SLibrarySnapshot& snapshot,
    const SIconEncodeOptions& options, IoResult* result)
{
    return SaveIclFile(path, snapshot.iconCount, RecordsView(snapshot.records), options, result);
}

bool CIconLibrary::EncodeSnapshot(
    std::vector<uint8_t>& out, const SLibrarySnapshot& snapshot, const SIconEncodeOptions& options)
{
    return EncodeIclFile(out, snapshot.iconCount, RecordsView(snapshot.records), options);
}

bool CIconLibrary::Encode(std::vector<uint8_t>& out, const SIconEncodeOptions& options) const
{
    return EncodeIclFile(out, m_nIconCount, RecordsView(m_records), options);
}

void CIconLibrary::Saved(const std::string& path, const SLibrarySnapshot& snapshot)
{
    m_strPath = path;
    m_bIcl = true;
    // The images now come from the file written; their offsets in the old one mean nothing.
    for (auto& r : m_records) {
        r->m_nDataOffset = -1;
        r->m_nDataSize = -1;
    }
    // After an edit made during the write, the generations differ and the library stays modified.
    if (snapshot.generation == m_generation)
        m_bModified = false;
}

IoResult CIconLibrary::Reload(int icon, COLORREF windowColor)
{
    return ReloadIconImages(m_strPath, m_records, icon, windowColor);
}

void CIconLibrary::SetModified(bool modified)
{
    // Marking modified goes through Changed, so the generation moves too; clearing leaves the
    // generation as it is.
    if (modified)
        Changed();
    else
        m_bModified = false;
}

int CIconLibrary::FirstImageOf(int icon) const
{
    // Scans in grid order, so the answer is the lowest position holding that icon.
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i]->m_nIndex == icon)
            return static_cast<int>(i);
    return -1;
}

void CIconLibrary::Changed()
{
    m_bModified = true;
    ++m_generation;
}
