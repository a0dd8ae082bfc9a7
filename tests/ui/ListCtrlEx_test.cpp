#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"
#include "ui/ListCtrlEx.h"

#include <QHeaderView>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::unique_ptr<CListCtrlEx> ThreeColumns(int dpi)
{
    auto list = std::make_unique<CListCtrlEx>();
    list->SetDpiX(dpi);
    list->InsertColumn(0, "File", 160);
    list->InsertColumn(1, "Cnt", 50);
    list->InsertColumn(2, "Path", 700);
    return list;
}

} // namespace

TEST(ListCtrlEx, ColumnWidthsAreStoredAt96DpiAndScaledToTheWindow)
{
    qn::test::TempSettings settings;
    struct Case
    {
        int dpi;
        const char* stored;
        int shown[3];
        int dragged;
        const char* storedBack;
    };
    const Case cases[] = {
        { 96, "200,80,120", { 200, 80, 120 }, 300, "200,80,300" },
        { 144, "100,80,120", { 150, 120, 180 }, 300, "100,80,200" },
        // Fewer fields than columns set only the leading ones.
        { 96, "90", { 90, 50, 700 }, 10, "90,50,10" },
        { 120, "", { 160, 50, 700 }, 125, "128,40,100" },
    };
    for (const Case& c : cases) {
        WriteProfileString("Open II dialog", "Files column widths", c.stored);
        {
            auto list = ThreeColumns(c.dpi);
            list->SetColumnWidthsKey("Open II dialog", "Files column widths");
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(list->columnWidth(i), c.shown[i]) << c.stored << " column " << i;
            list->setColumnWidth(2, c.dragged);
        }
        EXPECT_EQ(GetProfileString("Open II dialog", "Files column widths"), c.storedBack) << c.stored;
    }
}

TEST(ListCtrlEx, LongTipTextsKeepTheirEnd)
{
    const std::string tail(996, 'x');
    EXPECT_EQ(ClipTipText(std::string(504, 'a') + tail), "..." + tail);
    EXPECT_EQ(ClipTipText(std::string(999, 'b')), std::string(999, 'b'));
    EXPECT_EQ(ClipTipText(std::string(1000, 'c')), "..." + std::string(996, 'c'));
    EXPECT_EQ(ClipTipText("two\rlines"), "two\rlines");
}

TEST(ListCtrlEx, EveryCellAsksTheOwnerForItsTipAndTheEmptyAreaHasNone)
{
    CListCtrlEx list;
    list.resize(400, 300);
    list.InsertColumn(0, "File", 100);
    list.InsertColumn(1, "Cnt", 50);
    list.InsertColumn(2, "Path", 200);
    for (int row = 0; row < 2; ++row) {
        list.InsertItem(row, "f" + std::to_string(row));
        list.SetItemText(row, 2, "p" + std::to_string(row));
    }
    list.show();
    list.SetToolTipCallback(
        [&list](int row, int column) { return column == 1 ? "" : list.GetItemText(row, column); });
    const QRect second = list.visualItemRect(list.topLevelItem(1));
    EXPECT_EQ(list.ToolTipTextAt(QPoint(10, second.center().y())), "f1");
    EXPECT_EQ(list.ToolTipTextAt(QPoint(200, second.center().y())), "p1");
    EXPECT_EQ(list.ToolTipTextAt(QPoint(120, second.center().y())), "");
    EXPECT_EQ(list.ToolTipTextAt(QPoint(10, second.bottom() + 40)), "");
    int row = 0, column = 0;
    list.SubItemHitTest(QPoint(10, second.bottom() + 40), &row, &column);
    EXPECT_EQ(row, -1);
    EXPECT_FALSE(list.IsCellAt(QPoint(10, second.bottom() + 40)));
}
