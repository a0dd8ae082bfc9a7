/*
 * Keeps the search results and derives what the window shows from them. Packed object and format
 * keys identify results, NoteShown builds one file row per run of results from the same file, the
 * sorted format keys drive the images filter, and ChosenIcons gathers one object's results.
 */
#include "iconfiles/IconSearchResults.h"

#include "support/LanguageManager.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kSection = "Search";

// Plain concatenation, so the folder must already end with its separator.
std::string FullPath(const CIconInfo& info)
{
    return info.m_strFolder + info.m_strFileName;
}

std::string BitText(int bits)
{
    return bits == 0 ? "?" : std::to_string(bits);
}

} // namespace

uint32_t ObjectKey(const CIconInfo& info)
{
    // Kind 2 with index 5 gives 0x20005; indexes that differ only above their low 16 bits share a
    // key.
    return (info.m_nKind & 7) << 16 | (static_cast<uint32_t>(info.m_nIndex) & 0xFFFF);
}

uint32_t FormatKey(const CIconInfo& info)
{
    // Kind sits highest, so sorted keys group by kind, then width, height and bit count; kind 1,
    // 32x32, 32 bits gives 0x4402020. Sizes above 511 keep only their low nine bits.
    return (info.m_nKind & 7) << 26 | (static_cast<uint32_t>(info.m_nWidth) & 511) << 17
        | (static_cast<uint32_t>(info.m_nHeight) & 511) << 8
        | (static_cast<uint32_t>(info.m_nBitCount) & 255);
}

std::string IconInfoText(const CIconInfo& info)
{
    char text[160];
    const std::string bits = BitText(info.m_nBitCount);
    // Cursor is tested first, so a kind with both bits reads as a cursor; the hotspot is added
    // only when its x is not negative.
    if (info.m_nKind & kIconKindCursor) {
        std::snprintf(text, sizeof text, "cursor %d, %dx%d %sb", info.m_nIndex, info.m_nWidth, info.m_nHeight,
            bits.c_str());
        std::string s = text;
        if (info.m_nHotspotX >= 0)
            s += ", hotspot " + std::to_string(info.m_nHotspotX) + "," + std::to_string(info.m_nHotspotY);
        return s;
    }
    if (info.m_nKind & kIconKindIcon) {
        std::snprintf(text, sizeof text, "icon %d, %dx%d, %s bit(s)", info.m_nIndex, info.m_nWidth,
            info.m_nHeight, bits.c_str());
        return text;
    }
    if (info.m_nKind & kIconKindPicture) {
        std::snprintf(
            text, sizeof text, "image, %dx%d, %s bit(s)", info.m_nWidth, info.m_nHeight, bits.c_str());
        return text;
    }
    return {};
}

std::string FormatChoiceText(uint32_t key, const CLanguageManager& lm)
{
    std::vector<std::string> kinds;
    lm.LookupTextList(kSection, "1112", kinds);
    // A missing or short translated list falls back to the three English names, so the indexing
    // below stays in range.
    if (kinds.size() < 3)
        kinds = { "icons", "cursors", "images" };
    const uint32_t kind = key >> 26;
    // Only kinds 1 and 2 get their own names; every other kind value is named with the third
    // entry.
    const std::string& name = kind == 1 ? kinds[0] : kind == 2 ? kinds[1] : kinds[2];
    const int width = static_cast<int>(key >> 17 & 511), height = static_cast<int>(key >> 8 & 511);
    std::string bits;
    switch (key & 255) {
    case 0:
        bits = "?";
        break;
    case 1:
        bits = lm.LookupText(kSection, "1_bits", "2 colors");
        break;
    case 4:
        bits = lm.LookupText(kSection, "4_bits", "16 colors");
        break;
    case 8:
        bits = lm.LookupText(kSection, "8_bits", "256 colors");
        break;
    case 24:
        bits = lm.LookupText(kSection, "24_bits", "True-color");
        break;
    case 32:
        bits = lm.LookupText(kSection, "32_bits", "True-color with alpha");
        break;
    default:
        bits = std::to_string(key & 255) + "b";
        break;
    }
    return name + " " + std::to_string(width) + "x" + std::to_string(height) + ", " + bits;
}

void CIconSearchResults::Clear(const std::string& root)
{
    m_results.clear();
    m_rows.clear();
    m_root = root;
    m_lastFile.clear();
    m_objects = 0;
}

bool CIconSearchResults::NoteShown(const CIconInfo& info)
{
    const std::string path = FullPath(info);
    // Only the previous file is compared, so a file's results must arrive together; a file that
    // returns after another file gets a second row.
    if (path == m_lastFile)
        return false;
    m_lastFile = path;
    SFileRow row;
    row.file = info.m_strFileName;
    row.count = info.m_nCount;
    // The root prefix is dropped when the folder starts with it; any other folder is shown whole.
    row.path = info.m_strFolder.compare(0, m_root.size(), m_root) == 0
        ? info.m_strFolder.substr(m_root.size())
        : info.m_strFolder;
    row.fullPath = path;
    m_objects += info.m_nCount;
    m_rows.push_back(std::move(row));
    return true;
}

std::vector<uint32_t> CIconSearchResults::CollectFormatKeys(const std::vector<CIconInfo*>& shown)
{
    std::vector<uint32_t> keys;
    for (const CIconInfo* info : shown) {
        if (info->m_nWidth < 1)
            continue;
        const uint32_t key = FormatKey(*info);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
            // The cap counts distinct keys; new formats after it are not collected, and
            // ShownByImagesFilter then keeps their results shown.
            if (keys.size() >= kMaxFormatKeys)
                break;
        }
    }
    // Sorting lets the filter binary-search the keys and makes the marks index them in sorted
    // order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool CIconSearchResults::ShownByImagesFilter(
    const std::vector<uint32_t>& keys, const std::vector<bool>& marked, const CIconInfo& result)
{
    if (result.m_nWidth < 1)
        return true;
    // The keys are sorted: a result costs a binary search, not a pass over 4,999 keys.
    const auto it = std::lower_bound(keys.begin(), keys.end(), FormatKey(result));
    if (it == keys.end() || *it != FormatKey(result))
        return true;
    const size_t choice = static_cast<size_t>(it - keys.begin());
    return choice >= marked.size() || marked[choice];
}

std::vector<CIconInfo*> CIconSearchResults::ChosenIcons(const CIconInfo* chosen, bool selectedOnly) const
{
    std::vector<CIconInfo*> items;
    if (!chosen)
        return items;
    if (selectedOnly) {
        for (const auto& r : m_results)
            if (r.get() == chosen)
                items.push_back(r.get());
        return items;
    }
    const std::string path = FullPath(*chosen);
    const uint32_t key = ObjectKey(*chosen);
    for (const auto& r : m_results) {
        if (ObjectKey(*r) == key && FullPath(*r) == path)
            items.push_back(r.get());
    }
    return items;
}
