#include "iconfiles/widgets/IconsListCtrlWidget.h"
#include "testutil/TempSettings.h"
#include "ui/FakeMainWindow.h"
#include "ui/GdiPaint.h"
#include "ui/ResizableDialog.h"
#include "ui/SysColors.h"
#include "ui/ToolDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<CIconInfo> Record(int index, int side, int bits, uint32_t pixel)
{
    auto r = std::make_unique<CIconInfo>();
    r->m_strFolder = "/f/";
    r->m_strFileName = "a.ico";
    r->m_nIndex = index;
    r->m_nKind = kIconKindIcon;
    r->m_nWidth = r->m_nHeight = side;
    r->m_nBitCount = bits;
    r->m_pPixels = std::make_unique<uint32_t[]>(side * side);
    std::fill_n(r->m_pPixels.get(), side * side, pixel);
    return r;
}

class GridWidgetTest : public ::testing::Test
{
protected:
    GridWidgetTest()
    {
        dialog.resize(300, 300);
        grid = new CIconsListCtrlWidget(&dialog);
        grid->setGeometry(0, 0, 200, 200);
        grid->SetOptions(0, CIconsListCtrl::kCaptionOptions);
        QObject::connect(grid, &CIconsListCtrlWidget::CurrentChanged, [this] { ++told; });
        dialog.show();
        QCoreApplication::processEvents();
    }
    ~GridWidgetTest() override { grid->RemoveAll(); }
    // How many times the grid told of a current item since last asked. Read without running
    // the event loop: the window must know by the time the click or key returns.
    int Told() { return std::exchange(told, 0); }
    QPoint CentreOf(int item) const
    {
        const auto& c = grid->Grid().Cells()[item];
        return QPoint(c.x + 5, c.y + 5);
    }

    CResizableDialog dialog;
    CIconsListCtrlWidget* grid;
    int told = 0;
    std::vector<std::unique_ptr<CIconInfo>> records;
};

} // namespace

TEST_F(GridWidgetTest, AnEmptyGridShowsTheWindowColourAndDisabledBarsAndIgnoresClicks)
{
    EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isEnabled());
    EXPECT_FALSE(grid->verticalScrollBar()->isEnabled());
    const QImage picture = grid->Render();
    for (QPoint p : { QPoint(0, 0), QPoint(50, 50), QPoint(picture.width() - 1, picture.height() - 1) })
        EXPECT_EQ(picture.pixel(p), qRgb(255, 255, 255));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(Told(), 0);
}

// The grid sits in the program's one-pixel sunken panel frame: shadow at the top and left,
// highlight at the bottom and right, the white grid right inside it.
TEST_F(GridWidgetTest, TheGridSitsInTheSunkenPanelFrame)
{
    const QImage shot = grid->grab().toImage();
    const QColor shadow = qn::ui::ToQColor(qn::ui::GetSysColor(qn::ui::SysColor::ButtonShadow));
    const QColor highlight = qn::ui::ToQColor(qn::ui::GetSysColor(qn::ui::SysColor::ButtonHighlight));
    ASSERT_NE(shadow, highlight);
    const int right = shot.width() - 1, bottom = shot.height() - 1;
    for (const QPoint at : { QPoint(0, 0), QPoint(100, 0), QPoint(0, 100), QPoint(0, bottom - 1) })
        EXPECT_EQ(shot.pixelColor(at), shadow) << at.x() << "," << at.y();
    for (const QPoint at : { QPoint(right, bottom), QPoint(100, bottom), QPoint(right, 100) })
        EXPECT_EQ(shot.pixelColor(at), highlight) << at.x() << "," << at.y();
    EXPECT_EQ(grid->viewport()->geometry().topLeft(), QPoint(1, 1));
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));
}

TEST_F(GridWidgetTest, ClicksAndKeysMakeAnItemCurrentAndTellTheParent)
{
    for (int i = 0; i < 3; ++i)
        records.push_back(Record(i, 16, 32, 0xFF0000FF));
    for (auto& r : records)
        grid->AddItem(r.get(), false, false);
    grid->UpdateLayout();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(1));
    EXPECT_EQ(grid->GetCurSel(), 1);
    EXPECT_EQ(Told(), 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(grid->GetCurSel(), 2);
    EXPECT_EQ(Told(), 1);
    QTest::keyClick(grid, Qt::Key_Right); // past the end: unchanged, still told
    EXPECT_EQ(grid->GetCurSel(), 2);
    EXPECT_EQ(Told(), 1);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->GetCurSel(), 0);
    EXPECT_EQ(Told(), 1);
}

// In a tool window the grid's own keys come before the main window's: End, Home and the arrows
// move in the grid, whatever the modifiers; with no items, or for keys it does not take, they go on.
TEST(GridInAToolWindow, MovesOnItsKeysBeforeTheMainWindowSeesThem)
{
    qn::test::TempSettings settings;
    FakeMainWindow mainWindow;
    CToolDlg tool;
    tool.resize(220, 220);
    auto* grid = new CIconsListCtrlWidget(&tool);
    grid->setGeometry(0, 0, 200, 200);
    tool.show();
    tool.activateWindow();
    QApplication::setActiveWindow(&tool);
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, 60000));

    struct SCase
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int items;
        int current; // after the key; -1: the grid is empty
        int reached; // how often the main window's keys took it
    };
    std::vector<std::unique_ptr<CIconInfo>> records;
    for (int i = 0; i < 3; ++i)
        records.push_back(Record(i, 16, 32, 0xFF0000FF));
    for (const SCase& c :
        { SCase { Qt::Key_End, Qt::NoModifier, 3, 2, 0 }, SCase { Qt::Key_Home, Qt::NoModifier, 3, 0, 0 },
            SCase { Qt::Key_Down, Qt::ControlModifier, 3, 2, 0 },
            SCase { Qt::Key_F2, Qt::NoModifier, 3, 0, 1 },
            SCase { Qt::Key_End, Qt::NoModifier, 0, -1, 1 } }) {
        grid->RemoveAll();
        for (int i = 0; i < c.items; ++i)
            grid->AddItem(records[size_t(i)].get(), false, false);
        grid->UpdateLayout();
        grid->SetCurSel(c.items > 0 ? (c.key == Qt::Key_Home ? 2 : 0) : -1);
        mainWindow.acceleratorKey = c.key;
        mainWindow.accelerators = 0;
        QTest::keyClick(grid, c.key, c.modifiers);
        EXPECT_EQ(mainWindow.accelerators, c.reached) << c.key;
        if (c.items > 0) {
            EXPECT_EQ(grid->GetCurSel(), c.current) << c.key;
        }
    }
    grid->RemoveAll();
}

TEST_F(GridWidgetTest, ThumbnailsBlendOnlyAt32Bits)
{
    // Half-transparent red: blended over the cell colour at 32 bits, drawn as it is below.
    records.push_back(Record(0, 8, 32, 0x80FF0000));
    records.push_back(Record(1, 8, 8, 0x80FF0000));
    records.push_back(Record(2, 8, 8, 0x00FF0000));
    for (auto& r : records)
        grid->AddItem(r.get(), true, true);
    grid->clearFocus();
    const QImage picture = grid->Render();
    auto at = [&](int item) {
        const auto& c = grid->Grid().Cells()[item];
        return picture.pixel(c.x + 4, c.y + 4);
    };
    const int cell = 255 - 16;
    const int blended = (cell * (255 - 128) + 255 * 128) / 255;
    const int faded = (cell * (255 - 128)) / 255;
    EXPECT_EQ(at(0), qRgb(blended, faded, faded));
    EXPECT_EQ(at(1), qRgb(255, 0, 0));
    EXPECT_EQ(at(2), qRgb(cell, cell, cell));
    const auto& c0 = grid->Grid().Cells()[0];
    EXPECT_EQ(picture.pixel(c0.x, c0.y), qRgb(cell, cell, cell)); // the cell's frame
}
