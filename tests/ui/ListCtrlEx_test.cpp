/*
 * Tests for CListCtrlEx: column widths stored in the profile at 96 DPI and scaled to the window's
 * DPI, tip text clipping and per-cell tips, a row of sibling controls laid out above the list,
 * in-place editing of cells, and holding repaints. TempSettings gives each test its own profile,
 * so the widths written there do not leak from one test to the next. ThreeColumns builds a common
 * list with default widths that are 96-DPI values.
 */
#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"
#include "ui/ControlId.h"
#include "ui/ListCtrlEx.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Sets the DPI before inserting the columns. The widths 160, 50 and 700 are then taken as 96-DPI
// values and scaled, so at 120 DPI they show as 200, 63 (62.5 rounded) and 875.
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
    // Take the 144 DPI case: stored 100 and 80 show as 150 and 120. Dragging column 2 to 300
    // pixels stores 300*96/144 = 200. In the 120 DPI case, the untouched columns are stored back
    // as 160 and 50, not as their shown widths converted back. The dragged 125 is stored as 100.
    const Case cases[] = {
        { 96, "200,80,120", { 200, 80, 120 }, 300, "200,80,300" },
        { 144, "100,80,120", { 150, 120, 180 }, 300, "100,80,200" },
        // Fewer fields than columns set only the leading ones.
        { 96, "90", { 90, 50, 700 }, 10, "90,50,10" },
        // Without stored widths the given ones, scaled as stored ones are.
        { 120, "", { 200, 63, 875 }, 125, "160,50,100" },
    };
    // Each case writes the profile value before building the list. The stored string is read only
    // after the inner block has destroyed the list.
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

TEST(ListCtrlEx, AStoredColumnIsNoWiderThanTheScreen)
{
    qn::test::TempSettings settings;
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (const int dpi : { 96, 192 }) {
        // These are the extremes of a 32-bit int. The largest is clamped to the screen's available
        // width and the smallest to 0. The third field still scales normally, to 80 at 96 DPI and
        // 160 at 192.
        WriteProfileString("Open II dialog", "Files column widths", "2147483647,-2147483648,80");
        auto list = ThreeColumns(dpi);
        list->SetColumnWidthsKey("Open II dialog", "Files column widths");
        EXPECT_EQ(list->columnWidth(0), screenWidth) << dpi;
        EXPECT_EQ(list->columnWidth(1), 0) << dpi;
        EXPECT_EQ(list->columnWidth(2), 80 * dpi / 96) << dpi;
    }
}

TEST(ListCtrlEx, LongTipTextsKeepTheirEnd)
{
    const std::string tail(996, 'x');
    // The limit is 999 characters. A 1500-character text keeps its last 996 characters behind
    // "...", for 999 in all. A 999-character text passes unchanged, and one of 1000 is already
    // clipped.
    EXPECT_EQ(ClipTipText(std::string(504, 'a') + tail), "..." + tail);
    EXPECT_EQ(ClipTipText(std::string(999, 'b')), std::string(999, 'b'));
    EXPECT_EQ(ClipTipText(std::string(1000, 'c')), "..." + std::string(996, 'c'));
    // A carriage return is kept, so the clipping does not touch line breaks.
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
    // The callback returns an empty string for column 1, which makes that column's cells tipless
    // while the others show their own text.
    list.SetToolTipCallback(
        [&list](int row, int column) { return column == 1 ? "" : list.GetItemText(row, column); });
    const QRect second = list.visualItemRect(list.topLevelItem(1));
    EXPECT_EQ(list.ToolTipTextAt(QPoint(10, second.center().y())), "f1");
    // x 200 lies in the Path column (150 to 350), and x 120 lies in the Cnt column (100 to 150),
    // whose tip is empty.
    EXPECT_EQ(list.ToolTipTextAt(QPoint(200, second.center().y())), "p1");
    EXPECT_EQ(list.ToolTipTextAt(QPoint(120, second.center().y())), "");
    // A point 40 pixels below the last row hits no cell. The tip is empty, SubItemHitTest reports
    // row -1 and IsCellAt is false.
    EXPECT_EQ(list.ToolTipTextAt(QPoint(10, second.bottom() + 40)), "");
    int row = 0, column = 0;
    list.SubItemHitTest(QPoint(10, second.bottom() + 40), &row, &column);
    EXPECT_EQ(row, -1);
    EXPECT_FALSE(list.IsCellAt(QPoint(10, second.bottom() + 40)));
}

// A cell's tip shows its text as it is, even when Qt would take it for markup.
TEST(ListCtrlEx, ACellTipShowsItsTextAsItIs)
{
    CListCtrlEx list;
    list.resize(400, 300);
    list.InsertColumn(0, "File", 300);
    list.InsertItem(0, "");
    list.show();
    list.SetToolTipCallback([&list](int row, int column) { return list.GetItemText(row, column); });
    const QPoint at = list.visualItemRect(list.topLevelItem(0)).center();
    // The names include tags, an entity and an "<html>" prefix. Whatever form the tip takes,
    // turning it back into plain text must give the exact name.
    for (const std::string name : { "a<b>c.ico", "<i>x</i>  &amp; y.ico", "<html>plain", "a & b.ico" }) {
        list.SetItemText(0, 0, name);
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list.viewport(), &help);
        ASSERT_TRUE(QToolTip::isVisible()) << name;
        const QString tip = QToolTip::text();
        QString shown = tip;
        if (Qt::mightBeRichText(tip)) {
            QTextDocument document;
            document.setHtml(tip);
            shown = document.toPlainText();
        }
        EXPECT_EQ(shown.toStdString(), name);
        // Hides the tip so the next name's check cannot pass on the previous tip.
        QToolTip::hideText();
    }
}

TEST(ListCtrlEx, TheRowOfControlsStandsAboveTheList)
{
    QWidget window;
    window.resize(400, 400);
    auto* list = new CListCtrlEx(&window);
    list->setGeometry(10, 60, 300, 200);
    std::vector<QWidget*> buttons;
    for (int id = 1; id <= 4; ++id) {
        buttons.push_back(new QWidget(&window));
        qn::ui::SetControlId(buttons.back(), 100 + id);
    }
    // The first sets the row: 30 high, 10 above the list.
    buttons[0]->setGeometry(10, 20, 30, 30);
    buttons[1]->resize(50, 12);
    // AddControl accepts only widgets that share the list's parent. A parentless widget is
    // refused.
    EXPECT_FALSE(list->AddControl(new QWidget(), CListCtrlEx::kControlLeft, false)) << "not a sibling";
    // The row's top is 20 and the list starts at 60. With the first control 30 high, that leaves
    // the 10-pixel gap above the list.
    ASSERT_TRUE(list->AddControl(buttons[0], CListCtrlEx::kControlLeft, false));
    ASSERT_TRUE(list->AddControl(buttons[1], CListCtrlEx::kControlLeft, true));
    ASSERT_TRUE(list->AddControl(buttons[2], CListCtrlEx::kControlRight, false));
    ASSERT_TRUE(list->AddControl(buttons[3], CListCtrlEx::kControlRight, false));
    window.show();
    auto places = [&] {
        std::vector<QRect> rects;
        for (QWidget* b : buttons)
            rects.push_back(b->isVisible() ? b->geometry() : QRect());
        return rects;
    };
    // Left controls go from the list's left edge in order, with a 10-pixel gap (10, then 50).
    // buttons[1] keeps its width of 50 but takes the row height of 30. Right controls are packed
    // against the list's right edge at 310: buttons[3] at 280 and buttons[2] at 240.
    EXPECT_EQ(places(),
        (std::vector<QRect> {
            { 10, 20, 30, 30 }, { 50, 20, 50, 30 }, { 240, 20, 30, 30 }, { 280, 20, 30, 30 } }));

    list->ShowControl(101, false);
    list->ShowControl(104, false);
    list->resize(320, 200); // a size change lays the row out
    // Hidden controls are skipped and the rest close up. buttons[1] moves to the left edge, and
    // buttons[2] ends at the new right edge, 330.
    EXPECT_EQ(places(), (std::vector<QRect> { {}, { 10, 20, 50, 30 }, { 300, 20, 30, 30 }, {} }));

    list->MoveWithControls(QRect(20, 100, 200, 100), true);
    EXPECT_EQ(list->geometry(), QRect(20, 100, 200, 100));
    // With the list at y 100, the row sits at 100 - 10 - 30 = 60. The right control ends at the
    // new right edge, 220.
    EXPECT_EQ(places(), (std::vector<QRect> { {}, { 20, 60, 50, 30 }, { 190, 60, 30, 30 }, {} }));
    list->MoveWithControls(QRect(20, 150, 200, 100), false);
    EXPECT_EQ(buttons[1]->geometry(), QRect(20, 60, 50, 30)) << "the row stays";

    // Sizes are at 96 DPI.
    list->SetDpiX(192);
    list->SetControlGap(5, 5);
    list->SetControlSize(20, 10);
    // Setting the gap and size lays the row out again without a resize. At 192 DPI the 5-pixel gap
    // becomes 10 and the 20x10 size becomes 40x20. The row top is 150 - 10 - 20 = 120. buttons[1]
    // doubles its 50 to 100, and buttons[2] takes the set size, so it starts at 220 - 40 = 180.
    EXPECT_EQ(places(), (std::vector<QRect> { {}, { 20, 120, 100, 20 }, { 180, 120, 40, 20 }, {} }));
}

TEST(ListCtrlEx, EditingACellInPlace)
{
    QWidget window;
    window.resize(400, 300);
    auto* list = new CListCtrlEx(&window);
    list->setGeometry(0, 0, 400, 300);
    list->InsertColumn(0, "File", 100);
    list->InsertColumn(1, "Name", 150);
    for (int row = 0; row < 40; ++row) {
        list->InsertItem(row, "f" + std::to_string(row));
        list->SetItemText(row, 1, "n" + std::to_string(row));
    }
    window.show();
    window.activateWindow();
    // The window must be active before the focus checks on the edit box below can hold.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QRect row0 = list->visualItemRect(list->topLevelItem(0));
    const QPoint name0(150, row0.center().y());
    const QPoint file0(20, row0.center().y());

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, name0);
    EXPECT_EQ(list->EditBox(), nullptr) << "no column is editable yet";
    // Only column 1 is made editable. Column 0 keeps the default, which lets no cell be edited.
    list->SetColumnEditable(1, true);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, file0);
    EXPECT_EQ(list->EditBox(), nullptr) << "the first column is not editable";

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, name0);
    QLineEdit* box = list->EditBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(qn::ui::ControlId(box), CListCtrlEx::kEditBoxId);
    EXPECT_EQ(box->text(), "n0");
    EXPECT_EQ(box->selectedText(), "n0");
    EXPECT_TRUE(box->hasFocus());
    // The edit box covers exactly the cell's visual rectangle.
    EXPECT_EQ(box->geometry(), list->visualRect(list->model()->index(0, 1)));
    QTest::keyClicks(box, "renamed");
    // Taking focus away from the box ends the edit and writes the typed text into the cell.
    list->setFocus(); // the list takes the focus back
    EXPECT_EQ(list->EditBox(), nullptr);
    EXPECT_EQ(list->GetItemText(0, 1), "renamed");

    // A scroll ends the edit first.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, name0);
    ASSERT_NE(list->EditBox(), nullptr);
    list->EditBox()->setText("scrolled");
    // With 40 rows in 300 pixels there is room to scroll. The scroll closes the box and commits
    // "scrolled" to the cell.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 3);
    EXPECT_EQ(list->EditBox(), nullptr);
    EXPECT_EQ(list->GetItemText(0, 1), "scrolled");
}

TEST(ListCtrlEx, RepaintingIsHeldForTheListItsPartsAndItsRow)
{
    QWidget window;
    auto* list = new CListCtrlEx(&window);
    list->setGeometry(10, 60, 300, 200);
    auto* button = new QWidget(&window);
    button->setGeometry(10, 20, 30, 30);
    // The control joins the list's row, so it is held together with the list. The outside sibling
    // is not in the row.
    ASSERT_TRUE(list->AddControl(button, CListCtrlEx::kControlLeft, false));
    auto* outside = new QWidget(&window);
    window.show();
    auto held = [&](bool expected) {
        EXPECT_EQ(list->updatesEnabled(), !expected);
        EXPECT_EQ(list->viewport()->updatesEnabled(), !expected);
        EXPECT_EQ(list->header()->updatesEnabled(), !expected);
        EXPECT_EQ(button->updatesEnabled(), !expected);
        EXPECT_TRUE(outside->updatesEnabled());
    };
    // Updates are turned off on the list, its viewport, its header and the row's control, and
    // turned back on for all of them together.
    list->SetRedrawAll(false);
    held(true);
    list->SetRedrawAll(true);
    held(false);
}
