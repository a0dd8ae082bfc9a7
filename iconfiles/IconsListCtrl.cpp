/*
 * Lays out CIconInfo pointers in groups that wrap into rows, and answers selection, scrolling and
 * hit tests from the results. m_cells and m_groupStarts hold one record per laid-out item,
 * parallel to m_items. RecalcLayout clears both and lays out from item 0. UpdateLayout resumes at
 * the last group head, using that group's saved start. AddItem and RemoveItem do not lay out, so
 * the cells can lag the items; the methods that index cells bound themselves by both counts.
 */
#include "iconfiles/IconsListCtrl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

bool SameIconObject(const CIconInfo& a, const CIconInfo& b)
{
    return a.m_nIndex == b.m_nIndex && a.m_nKind == b.m_nKind && a.m_strFileName == b.m_strFileName
        && a.m_strFolder == b.m_strFolder;
}

void CIconsListCtrl::SetClientSize(int width, int height)
{
    m_clientWidth = std::max(0, width);
    m_clientHeight = std::max(0, height);
}

void CIconsListCtrl::AddItem(CIconInfo* item)
{
    // The flag is cleared so an item without a cell is never taken as a group head by
    // UpdateLayout; LayOutFrom sets it again.
    item->m_bGroupHead = 0;
    m_items.push_back(item);
}

void CIconsListCtrl::InsertItem(int index, CIconInfo* item, bool layout)
{
    item->m_bGroupHead = 0;
    index = std::clamp(index, 0, GetItemCount());
    m_items.insert(m_items.begin() + index, item);
    if (layout)
        RecalcLayout();
}

void CIconsListCtrl::RemoveItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    m_items.erase(m_items.begin() + index);
    // The cells are left as they were until the next layout; the selection is dropped only when it
    // now points past the items.
    if (m_nCurSel >= GetItemCount())
        m_nCurSel = -1;
}

void CIconsListCtrl::RemoveAll()
{
    m_items.clear();
    m_cells.clear();
    m_groupStarts.clear();
    m_nScrollX = m_nScrollY = m_nScrollXMax = m_nScrollYMax = 0;
    m_nMaxGroupWidth = 0;
    m_nCurSel = -1;
}

int CIconsListCtrl::GroupEnd(int start) const
{
    // Each following record is compared to the group's first, and the result is one past the
    // group. For items A A B, GroupEnd(0) is 2.
    int end = start + 1;
    while (end < GetItemCount() && SameIconObject(*m_items[start], *m_items[end]))
        ++end;
    return end;
}

void CIconsListCtrl::RecalcLayout()
{
    m_cells.clear();
    m_groupStarts.clear();
    m_nMaxGroupWidth = 0;
    LayOutFrom(0, kBorder, kBorder, 0);
}

void CIconsListCtrl::UpdateLayout()
{
    // Items removed since the last layout leave cells that point past them.
    if (m_cells.empty() || m_cells.size() > m_items.size()) {
        RecalcLayout();
        return;
    }
    // The walk goes back from the last laid-out item to its group head. m_groupStarts[head] holds
    // the pen position and row height from just before that group was placed, so laying out again
    // from there gives the same result as a full layout.
    int head = static_cast<int>(m_cells.size()) - 1;
    while (head > 0 && !m_items[head]->m_bGroupHead)
        --head;
    const SGroupStart start = m_groupStarts[head];
    // Both vectors are truncated to head so LayOutFrom appends the redone group in place.
    m_cells.resize(head);
    m_groupStarts.resize(head);
    LayOutFrom(head, start.x, start.y, start.rowHeight);
}

void CIconsListCtrl::LayOutFrom(int s, int x, int y, int h)
{
    const bool caption = (m_dwOptions & kCaptionOptions) != 0;
    while (s < GetItemCount()) {
        const int end = GroupEnd(s);
        int width = 0, height = 0;
        for (int i = s; i < end; ++i) {
            // Every item of a group stores the same start, so the entry at any head index gives
            // its group's start.
            m_groupStarts.push_back(SGroupStart { x, y, h });
            width += m_items[i]->m_nWidth + 2 * kBorder;
            height = std::max(height, m_items[i]->m_nHeight + 2 * kBorder);
            m_items[i]->m_bGroupHead = 0;
        }
        m_items[s]->m_bGroupHead = 1;
        if (caption && m_measure) {
            const SIZE text = m_measure(GetItemText(s));
            height += kCaptionGap + text.cy;
            width = std::max(width, text.cx);
        }
        // The first group of a row never wraps, however wide it is.
        if (x > kBorder && x + kBorder + width > m_clientWidth) {
            y += h + kGap;
            x = kBorder;
            h = 0;
        }
        h = std::max(h, height);
        int itemX = x;
        for (int i = s; i < end; ++i) {
            // Each cell gets its own x but the group's shared width and height.
            m_cells.push_back(SCell { itemX, y, width, height });
            itemX += m_items[i]->m_nWidth + 2 * kBorder;
        }
        x += width + kGap;
        m_nMaxGroupWidth = std::max(m_nMaxGroupWidth, width);
        s = end;
    }
    UpdateScrollRanges(y + h);
}

void CIconsListCtrl::UpdateScrollRanges(int bottom)
{
    // Only the widest group sets the horizontal range, since rows wrap. With a widest group of 300
    // and a client width of 250: 300+6-250 = 56.
    m_nScrollXMax = std::max(0, m_nMaxGroupWidth + 2 * kBorder - m_clientWidth);
    m_nScrollX = std::min(m_nScrollX, m_nScrollXMax);
    m_nScrollYMax = std::max(0, bottom + kBorder - m_clientHeight);
    m_nScrollY = std::min(m_nScrollY, m_nScrollYMax);
}

void CIconsListCtrl::SetScrollX(int x)
{
    m_nScrollX = std::clamp(x, 0, m_nScrollXMax);
}

void CIconsListCtrl::SetScrollY(int y)
{
    m_nScrollY = std::clamp(y, 0, m_nScrollYMax);
}

bool CIconsListCtrl::SetCurSel(int index)
{
    // An index that has no cell yet, because the cells lag the items, is refused.
    if (m_items.empty() || index >= GetItemCount() || index >= static_cast<int>(m_cells.size()))
        return false;
    index = std::max(index, 0);
    m_nCurSel = index;
    const int top = m_cells[index].y;
    // An item whose images already fit below the scroll position causes no scroll; otherwise the
    // scroll puts its row kBorder below the top.
    if (top >= m_nScrollY && top - m_nScrollY + GetGroupImageHeight(index) <= m_clientHeight)
        return true;
    m_nScrollY = std::clamp(top - kBorder, 0, m_nScrollYMax);
    return true;
}

void CIconsListCtrl::SetOptions(uint32_t add, uint32_t remove)
{
    m_dwOptions = (m_dwOptions | add) & ~remove;
    RecalcLayout();
    // A selection of -1 becomes item 0 here.
    SetCurSel(m_nCurSel);
}

std::string CIconsListCtrl::GetItemText(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return {};
    const CIconInfo& item = *m_items[index];
    std::string text;
    // Lines are joined with '\n'. The last newline is dropped and everything is lowercased, so
    // "Ic" shows as "ic".
    if (m_dwOptions & kShowFileNames)
        text += item.m_strFileName + '\n';
    if (m_dwOptions & kShowKind) {
        const char* kind = item.m_nKind & kIconKindIcon ? "Ic" : item.m_nKind & kIconKindCursor ? "C" : "Im";
        char line[64];
        // Index 1 of an icon gives "Ic 001", which is shown as "ic 001".
        std::snprintf(line, sizeof line, "%s %03d\n", kind, item.m_nIndex);
        text += line;
    }
    if (m_dwOptions & kShowFormats) {
        const int end = GroupEnd(index);
        for (int i = index; i < end; ++i) {
            const CIconInfo& image = *m_items[i];
            char line[64];
            // A bit count of 0 leaves out the depth part.
            if (image.m_nBitCount)
                std::snprintf(
                    line, sizeof line, "%dx%d %db\n", image.m_nWidth, image.m_nHeight, image.m_nBitCount);
            else
                std::snprintf(line, sizeof line, "%dx%d\n", image.m_nWidth, image.m_nHeight);
            text += line;
        }
    }
    if (!text.empty())
        text.pop_back();
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int CIconsListCtrl::GetGroupImageHeight(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return 0;
    int height = 0;
    const int end = GroupEnd(index);
    for (int i = index; i < end; ++i)
        height = std::max(height, m_items[i]->m_nHeight);
    return height;
}

bool CIconsListCtrl::SelectItemBelow()
{
    const int count = static_cast<int>(m_cells.size());
    if (count == 0)
        return false;
    // With no selection, the search starts from item 0.
    const int cur = std::max(m_nCurSel, 0);
    if (cur >= count - 1)
        return false;
    int next = count - 1;
    // This takes the first later cell in a lower row at or right of the current x; the last cell
    // is not tested and serves as the fallback when none matches.
    for (int j = cur + 1; j < count - 1; ++j)
        if (m_cells[j].x >= m_cells[cur].x && m_cells[j].y > m_cells[cur].y) {
            next = j;
            break;
        }
    SetCurSel(next);
    return true;
}

bool CIconsListCtrl::SelectItemAbove()
{
    if (m_cells.empty())
        return false;
    // With no selection, item 0 is selected but the parent is not told.
    if (m_nCurSel < 0) {
        SetCurSel(0);
        return false;
    }
    const int cur = std::min(m_nCurSel, static_cast<int>(m_cells.size()) - 1);
    if (cur == 0)
        return false;
    int next = 0;
    // This searches back to index 1 for a cell at or left of the current x in a higher row; item 0
    // is the fallback.
    for (int j = cur - 1; j >= 1; --j)
        if (m_cells[j].x <= m_cells[cur].x && m_cells[j].y < m_cells[cur].y) {
            next = j;
            break;
        }
    SetCurSel(next);
    return true;
}

int CIconsListCtrl::FirstVisibleItem() const
{
    // Rows only go down and a row is as tall as its tallest group, so every row above the one
    // holding the scroll position lies wholly above the client area: start at that row.
    auto after = std::partition_point(
        m_cells.begin(), m_cells.end(), [this](const SCell& c) { return c.y <= m_nScrollY; });
    if (after == m_cells.begin())
        return 0;
    const int rowY = std::prev(after)->y;
    auto row = std::partition_point(m_cells.begin(), after, [rowY](const SCell& c) { return c.y < rowY; });
    return static_cast<int>(row - m_cells.begin());
}

int CIconsListCtrl::HitTest(POINT p) const
{
    // Bounded by both counts, since the cells can lag the items.
    const int count = std::min(GetItemCount(), static_cast<int>(m_cells.size()));
    for (int i = FirstVisibleItem(); i < count; ++i) {
        const SCell& c = m_cells[i];
        const int left = c.x - m_nScrollX, top = c.y - m_nScrollY;
        // Later cells are never higher, so the first one below the client ends the search.
        if (top > m_clientHeight)
            break;
        if (top + c.groupHeight < 0)
            continue;
        // The hit area is the item's own image plus its border, not the group's shared cell.
        if (p.x >= left && p.x < left + m_items[i]->m_nWidth + 2 * kBorder && p.y >= top
            && p.y < top + m_items[i]->m_nHeight + 2 * kBorder)
            return i;
    }
    return -1;
}
