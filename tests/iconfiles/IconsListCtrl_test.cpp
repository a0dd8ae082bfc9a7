/*
 * Tests the icon grid control. CIconInfo records are added to a CIconsListCtrl, which groups
 * consecutive records of the same file and index and lays the groups out in rows, like words in a
 * paragraph. The grid then exposes the resulting cells, scroll ranges, captions, hit tests and
 * current item. Adding or inserting without a request lays nothing out, so the tests call
 * RecalcLayout or UpdateLayout before reading Cells(). Expected numbers follow from a cell being
 * its image side plus 6, a margin of 3, and a gap of 10 between groups and between rows.
 */
#include "iconfiles/IconsListCtrl.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Records of objects: each entry of `groups` is one object's image sides.
struct Records
{
    // Owns every record; the grid only holds raw pointers to them, so the records must outlive the
    // grid's use of them.
    std::vector<std::unique_ptr<CIconInfo>> owned;

    // Adds one record per side, all with the same folder, file and index, so the grid treats them
    // as one object whose images form one group; with bits 0 a record's caption line shows no
    // depth.
    void AddObject(const std::string& file, int index, std::initializer_list<int> sides, int bits = 32)
    {
        for (int side : sides) {
            auto r = std::make_unique<CIconInfo>();
            r->m_strFolder = "/f/";
            r->m_strFileName = file;
            r->m_nIndex = index;
            r->m_nKind = kIconKindIcon;
            r->m_nWidth = r->m_nHeight = side;
            r->m_nBitCount = bits;
            owned.push_back(std::move(r));
        }
    }
    // Adds in insertion order without laying anything out.
    void AddTo(CIconsListCtrl& grid)
    {
        for (auto& r : owned)
            grid.AddItem(r.get());
    }
};

// Makes a grid whose text measure is fixed: 6 pixels per character of the longest line and 10 per
// line, so "16x16 32b" measures 54 by 10.
CIconsListCtrl Grid(int width, int height, uint32_t options = 0)
{
    CIconsListCtrl grid;
    grid.SetClientSize(width, height);
    grid.SetMeasureText([](const std::string& text) {
        int lines = 1, longest = 0, run = 0;
        for (char c : text) {
            if (c == '\n') {
                ++lines;
                run = 0;
            } else {
                longest = std::max(longest, ++run);
            }
        }
        return SIZE { 6 * longest, 10 * lines };
    });
    grid.SetOptions(options, ~options);
    return grid;
}

} // namespace

TEST(IconsListCtrl, GroupsWrapLikeWordsAndAWideGroupStaysAloneInItsRow)
{
    Records r;
    r.AddObject("a.ico", 0, { 16, 32 }); // 22 + 38 = 60 wide, 38 high
    r.AddObject("a.ico", 1, { 16 }); // 22
    r.AddObject("b.ico", 0, { 32, 32, 32, 32, 32 }); // 190: wider than the client
    r.AddObject("c.ico", 0, { 16 });
    CIconsListCtrl grid = Grid(150, 100);
    r.AddTo(grid);
    // In the 150-wide client the first group is 22 + 38 = 60 wide, so the next group starts at 73;
    // the 190-wide group cannot fit beside them and starts the row at y 51, and the last group
    // follows at 99. ScrollXMax is the widest group plus both margins less the client width, 46;
    // ScrollYMax is the last row's top plus its height of 22 and the bottom margin, less the
    // client height, 24.
    grid.RecalcLayout();
    const auto& cells = grid.Cells();
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells[0].x, 3);
    EXPECT_EQ(cells[0].y, 3);
    EXPECT_EQ(cells[1].x, 25);
    EXPECT_EQ(cells[1].groupWidth, 60);
    EXPECT_EQ(cells[2].x, 73); // 3 + 60 + 10
    EXPECT_EQ(cells[2].y, 3);
    EXPECT_EQ(cells[3].x, 3); // wrapped, never wrapped again although wider than the client
    EXPECT_EQ(cells[3].y, 3 + 38 + 10);
    EXPECT_EQ(cells[8].y, 51 + 38 + 10);
    // Only the first record of each group is marked as its head.
    EXPECT_TRUE(r.owned[0]->m_bGroupHead);
    EXPECT_FALSE(r.owned[1]->m_bGroupHead);
    EXPECT_TRUE(r.owned[3]->m_bGroupHead);
    EXPECT_EQ(grid.MaxGroupWidth(), 190);
    EXPECT_EQ(grid.ScrollXMax(), 190 + 6 - 150);
    EXPECT_EQ(grid.ScrollYMax(), 99 + 22 + 3 - 100);
}

TEST(IconsListCtrl, ContinuingTheLayoutInBatchesEqualsLayingOutEverything)
{
    Records r;
    // Widths vary with i % 17 and depths with i % 3, giving groups of many widths and captions
    // with and without a depth.
    for (int i = 0; i < 300; ++i)
        r.AddObject("f" + std::to_string(i / 4) + ".ico", i % 4, { 16 + i % 17, 32 }, i % 3 ? 32 : 0);
    for (uint32_t options : { 0u, CIconsListCtrl::kShowFormats | CIconsListCtrl::kShowFileNames }) {
        CIconsListCtrl batched = Grid(500, 200, options);
        size_t added = 0;
        // The batches add up to 600, exactly 300 objects of two images each; the first batch of 1
        // stops inside the first group, so UpdateLayout must extend a group it has already placed.
        for (size_t batch : { 1u, 7u, 50u, 1u, 200u, 341u }) {
            for (size_t k = 0; k < batch && added < r.owned.size(); ++k)
                batched.AddItem(r.owned[added++].get());
            batched.UpdateLayout();
        }
        ASSERT_EQ(added, r.owned.size());
        // Copied before RecalcLayout replaces the cells; yMax is kept for the same reason.
        std::vector<CIconsListCtrl::SCell> incremental = batched.Cells();
        const int yMax = batched.ScrollYMax();
        batched.RecalcLayout();
        ASSERT_EQ(incremental.size(), batched.Cells().size());
        for (size_t i = 0; i < incremental.size(); ++i) {
            const auto& a = incremental[i];
            const auto& b = batched.Cells()[i];
            ASSERT_TRUE(
                a.x == b.x && a.y == b.y && a.groupWidth == b.groupWidth && a.groupHeight == b.groupHeight)
                << "item " << i << " options " << options;
        }
        EXPECT_EQ(yMax, batched.ScrollYMax());
    }
}

// An inserted image of an object already shown joins its group; the layout follows the insert
// only when asked. A removal lays nothing out, and leaves no current item past the end.
TEST(IconsListCtrl, InsertingAndRemovingItems)
{
    Records r;
    r.AddObject("a.ico", 0, { 16 });
    r.AddObject("c.ico", 0, { 16 });
    r.AddObject("a.ico", 0, { 32 }); // a second image of a.ico
    r.AddObject("b.ico", 0, { 16 });
    CIconsListCtrl grid = Grid(400, 200);
    grid.AddItem(r.owned[0].get());
    grid.AddItem(r.owned[1].get());
    grid.RecalcLayout();

    // With layout asked for, the second a.ico image goes right after the first and joins its
    // group, so c.ico moves to 3 + 60 + 10.
    grid.InsertItem(1, r.owned[2].get(), true);
    ASSERT_EQ(
        grid.Items(), (std::vector<CIconInfo*> { r.owned[0].get(), r.owned[2].get(), r.owned[1].get() }));
    ASSERT_EQ(grid.Cells().size(), 3u);
    EXPECT_EQ(grid.Cells()[1].x, 3 + 22); // beside the first image, in its group
    EXPECT_EQ(grid.Cells()[0].groupWidth, 22 + 38);
    EXPECT_EQ(grid.Cells()[2].x, 3 + 60 + 10);

    grid.InsertItem(99, r.owned[3].get(), false); // past the end: appended, not laid out yet
    EXPECT_EQ(grid.Items().back(), r.owned[3].get());
    EXPECT_EQ(grid.Cells().size(), 3u);
    grid.RecalcLayout();
    EXPECT_EQ(grid.Cells().size(), 4u);

    ASSERT_TRUE(grid.SetCurSel(3));
    // RemoveItem keeps all four cells, and the current index 3 would be past the three items left,
    // so it becomes -1.
    grid.RemoveItem(0);
    EXPECT_EQ(grid.GetItemCount(), 3);
    EXPECT_EQ(grid.Items().front(), r.owned[2].get());
    EXPECT_EQ(grid.Cells().size(), 4u);
    EXPECT_EQ(grid.GetCurSel(), -1);
    ASSERT_TRUE(grid.SetCurSel(0));
    grid.RemoveItem(2);
    // Out-of-range indices are ignored: two items remain and the current item 0 is kept.
    grid.RemoveItem(-1);
    grid.RemoveItem(5);
    EXPECT_EQ(grid.GetItemCount(), 2);
    EXPECT_EQ(grid.GetCurSel(), 0);
    EXPECT_EQ(r.owned[0]->m_strFileName, "a.ico"); // removed records stay their owner's
}

TEST(IconsListCtrl, CaptionsAreLowerCaseWithFormatsPerImage)
{
    Records r;
    r.AddObject("Shell32.DLL", 7, { 16, 32 });
    r.owned[1]->m_nBitCount = 0;
    r.owned[0]->m_nKind = kIconKindCursor | kIconKindResource;
    r.owned[1]->m_nKind = kIconKindCursor | kIconKindResource;
    CIconsListCtrl grid = Grid(400, 400, CIconsListCtrl::kCaptionOptions);
    r.AddTo(grid);
    // A caption is the lower-cased file name, the kind letter ("c" for a cursor) with the index
    // padded to three digits, then one line per image of the group with its size and, when the
    // depth is not zero, its bits; a record that is not a group head, or an index past the items,
    // gives an empty string.
    EXPECT_EQ(grid.GetItemText(0), "shell32.dll\nc 007\n16x16 32b\n32x32");
    EXPECT_EQ(grid.GetItemText(2), "");
    grid.SetOptions(0, CIconsListCtrl::kShowFileNames | CIconsListCtrl::kShowFormats);
    EXPECT_EQ(grid.GetItemText(0), "c 007");
    // Either record of the group reports the same image height, 32; an index past the end reports
    // 0. The cells read below exist without a RecalcLayout call, so SetOptions laid the grid out.
    EXPECT_EQ(grid.GetGroupImageHeight(0), 32);
    EXPECT_EQ(grid.GetGroupImageHeight(1), 32);
    EXPECT_EQ(grid.GetGroupImageHeight(5), 0);
    // Caption height joins the group: 38 + 3 + one line.
    EXPECT_EQ(grid.Cells()[0].groupHeight, 38 + 3 + 10);
}

TEST(IconsListCtrl, ChangingOptionsWithNoCurrentItemMakesTheFirstCurrent)
{
    Records r;
    r.AddObject("a.ico", 0, { 16 });
    CIconsListCtrl grid = Grid(100, 100);
    r.AddTo(grid);
    EXPECT_EQ(grid.GetCurSel(), -1);
    // With no current item, changing the options makes item 0 current.
    grid.SetOptions(CIconsListCtrl::kShowKind, 0);
    EXPECT_EQ(grid.GetCurSel(), 0);
}

TEST(IconsListCtrl, ClicksHitTheImageCellsAtTheScrollPosition)
{
    Records r;
    for (int i = 0; i < 40; ++i)
        r.AddObject("f.ico", i, { 32 });
    CIconsListCtrl grid = Grid(100, 100); // two 38-pixel groups a row, 48 pixels a row
    r.AddTo(grid);
    grid.RecalcLayout();
    struct Case
    {
        int scrollY;
        POINT p;
        int item;
    };
    // Columns cover x 3 to 40 and 51 to 88, and rows start every 48 pixels from y 3. Scrolled by
    // 480, screen y 3 is content y 483, the top of row 10, whose first item is 20.
    const Case cases[] = {
        { 0, { 3, 3 }, 0 },
        { 0, { 40, 40 }, 0 },
        { 0, { 41, 40 }, -1 }, // the gap between groups
        { 0, { 51, 10 }, 1 },
        { 0, { 10, 51 }, 2 },
        { 0, { 10, 45 }, -1 }, // the gap between rows
        { 480, { 10, 3 }, 20 },
        { 470, { 55, 13 }, 21 },
        { 0, { -1, 3 }, -1 },
    };
    for (const Case& c : cases) {
        grid.SetScrollY(c.scrollY);
        EXPECT_EQ(grid.HitTest(c.p), c.item) << c.scrollY << " " << c.p.x << "," << c.p.y;
    }
}

TEST(IconsListCtrl, SettingTheCurrentItemScrollsItIntoView)
{
    Records r;
    for (int i = 0; i < 40; ++i)
        r.AddObject("f.ico", i, { 32 });
    CIconsListCtrl grid = Grid(100, 100);
    r.AddTo(grid);
    EXPECT_FALSE(grid.SetCurSel(0)); // no cells yet
    grid.RecalcLayout();
    EXPECT_TRUE(grid.SetCurSel(10)); // row 5 at y 243
    // The row is scrolled to one margin below the top, 243 - 3 = 240; item 11 shares that row, so
    // nothing moves.
    EXPECT_EQ(grid.ScrollY(), 240);
    EXPECT_TRUE(grid.SetCurSel(11)); // same row: stays
    EXPECT_EQ(grid.ScrollY(), 240);
    // Item 2 is on row 1, at y 51, above the view, so the view scrolls back to 48.
    EXPECT_TRUE(grid.SetCurSel(2));
    EXPECT_EQ(grid.ScrollY(), 48);
    // A negative index is clamped to 0 and succeeds; 40 is past the end and is refused, leaving
    // the current item as it was.
    EXPECT_TRUE(grid.SetCurSel(-5));
    EXPECT_EQ(grid.GetCurSel(), 0);
    EXPECT_EQ(grid.ScrollY(), 0);
    EXPECT_FALSE(grid.SetCurSel(40));
    EXPECT_EQ(grid.GetCurSel(), 0);
}

TEST(IconsListCtrl, UpAndDownMoveBetweenRows)
{
    Records r;
    r.AddObject("a.ico", 0, { 32 });
    r.AddObject("a.ico", 1, { 16 });
    r.AddObject("a.ico", 2, { 16 }); // row 1: 0, 1, 2 at x 3, 51, 83
    r.AddObject("a.ico", 3, { 32 });
    r.AddObject("a.ico", 4, { 16 }); // row 2: 3, 4 at x 3, 51
    r.AddObject("a.ico", 5, { 32 }); // row 3
    // Item 3 would start at 83 + 22 + 10 = 115, past 110, so it wraps; item 5 would end at 121 and
    // wraps again, giving three rows.
    CIconsListCtrl grid = Grid(110, 300);
    r.AddTo(grid);
    grid.RecalcLayout();
    ASSERT_EQ(grid.Cells()[3].x, 3);
    ASSERT_GT(grid.Cells()[3].y, grid.Cells()[2].y);

    EXPECT_TRUE(grid.SelectItemBelow()); // no current: from item 0
    EXPECT_EQ(grid.GetCurSel(), 3);
    grid.SetCurSel(2);
    EXPECT_TRUE(grid.SelectItemBelow()); // nothing below and right of x 83 before the last
    EXPECT_EQ(grid.GetCurSel(), 5);
    EXPECT_FALSE(grid.SelectItemBelow()); // at the last item
    EXPECT_EQ(grid.GetCurSel(), 5);
    grid.SetCurSel(4);
    // Item 4, at x 51, moves up to item 1 at the same x; from the first row the move goes to item
    // 0, and at item 0 it fails.
    EXPECT_TRUE(grid.SelectItemAbove());
    EXPECT_EQ(grid.GetCurSel(), 1);
    EXPECT_TRUE(grid.SelectItemAbove());
    EXPECT_EQ(grid.GetCurSel(), 0);
    EXPECT_FALSE(grid.SelectItemAbove());
}
