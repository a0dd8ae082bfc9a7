#pragma once

// The thumbnail grid's model: CIconInfo records shown at their real size, in groups (the
// consecutive images of one object: same folder, file name, index and kind) that wrap into
// rows like words on a page, an optional caption under each group, a current item, scroll
// positions and the keyboard moves. The records belong to the grid's owner; the grid only
// points at them. CIconsListCtrlWidget draws it and feeds it events.

#include "iconfiles/IconInfo.h"
#include "platform/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

class CIconsListCtrl
{
public:
    // Caption lines, combined by bitwise or.
    static constexpr uint32_t kShowFileNames = 2;
    static constexpr uint32_t kShowKind = 4; // "ic 001", "c 002", "im 000"
    static constexpr uint32_t kShowFormats = 8; // one "32x32 8b" line per image
    static constexpr uint32_t kCaptionOptions = kShowFileNames | kShowKind | kShowFormats;
    static constexpr uint32_t kStartOptions = 11;

    static constexpr int kBorder = 3; // around every image and around the whole layout
    static constexpr int kGap = 10; // between groups and between rows
    static constexpr int kCaptionGap = 3;

    // One laid-out item: x and its row's y before scrolling, and its group's size.
    struct SCell
    {
        int x = 0;
        int y = 0;
        int groupWidth = 0;
        int groupHeight = 0;
    };

    // The size of a (multi-line) caption in the owner's font.
    using MeasureText = std::function<SIZE(const std::string&)>;

    void SetMeasureText(MeasureText measure) { m_measure = std::move(measure); }
    // The client area the layout wraps in and scrolls over.
    void SetClientSize(int width, int height);
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }

    // Appends without laying out; the item has no cell until the next layout.
    void AddItem(CIconInfo* item);
    // Inserts at index; with layout the whole grid is laid out again.
    void InsertItem(int index, CIconInfo* item, bool layout);
    void RemoveItem(int index);
    void RemoveAll();
    // Lays every item out.
    void RecalcLayout();
    // Lays out from the last laid-out group to the end; the same result as RecalcLayout.
    void UpdateLayout();

    int GetCurSel() const { return m_nCurSel; }
    // Makes index current and scrolls it into view; ignored for an index past the items or
    // the cells, a negative one selects item 0. False when ignored.
    bool SetCurSel(int index);
    // options = (options | add) & ~remove, a full layout, and item 0 current when none is.
    void SetOptions(uint32_t add, uint32_t remove);
    uint32_t GetOptions() const { return m_dwOptions; }
    // The caption of the group that starts at index, lower case; "" out of range.
    std::string GetItemText(int index) const;
    // The tallest image from index to the end of its group; 0 out of range.
    int GetGroupImageHeight(int index) const;
    // Keyboard moves down and up a row; true when the parent is to hear of it.
    bool SelectItemBelow();
    bool SelectItemAbove();
    // The item whose image cell holds the client point, or -1.
    int HitTest(POINT client) const;
    // The first laid-out item of the row at the client's top at the current scroll: no item
    // before it shows.
    int FirstVisibleItem() const;

    void SetScrollX(int x);
    void SetScrollY(int y);
    int ScrollX() const { return m_nScrollX; }
    int ScrollY() const { return m_nScrollY; }
    int ScrollXMax() const { return m_nScrollXMax; }
    int ScrollYMax() const { return m_nScrollYMax; }
    int MaxGroupWidth() const { return m_nMaxGroupWidth; }

    const std::vector<CIconInfo*>& Items() const { return m_items; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<SCell>& Cells() const { return m_cells; }

private:
    struct SGroupStart
    {
        int x = 0;
        int y = 0;
        int rowHeight = 0;
    };

    int GroupEnd(int start) const;
    void LayOutFrom(int start, int x, int y, int rowHeight);
    void UpdateScrollRanges(int bottom);

    std::vector<CIconInfo*> m_items;
    std::vector<SCell> m_cells;
    std::vector<SGroupStart> m_groupStarts;
    MeasureText m_measure;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_nScrollY = 0;
    int m_nScrollYMax = 0;
    int m_nScrollX = 0;
    int m_nScrollXMax = 0;
    int m_nMaxGroupWidth = 0;
    int m_nCurSel = -1;
    uint32_t m_dwOptions = kStartOptions;
};

// Two records belong to the same group of the grid.
bool SameIconObject(const CIconInfo& a, const CIconInfo& b);
