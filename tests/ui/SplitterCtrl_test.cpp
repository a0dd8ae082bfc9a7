/*
 * Tests CSplitterCtrl, a bar that moves the panes on either side of it, inside a RecordingDialog
 * that records each command id it receives. The fixture lays out two panes around a horizontal
 * bar, and Drag calls the bar's mouse handlers directly instead of sending events. Tests check the
 * bar's and panes' geometry, clamping 32 pixels inside the outer edges, commands sent, and the
 * offset saved to and restored from the profile.
 */
#include "platform/AppProfile.h"
#include "tests/ui/RecordingDialog.h"
#include "testutil/TempSettings.h"
#include "ui/ControlId.h"
#include "ui/SplitterCtrl.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using qn::test::RecordingDialog;

namespace {

// Control id the bar carries; each command it sends shows up in dialog.commands as this value.
constexpr int kBarId = 1107;

// A tree above (top 10, 150 high), a 6-pixel bar, a list below (to 266), in a 400 x 400 dialog.
class SplitterTest : public ::testing::Test
{
protected:
    // Layout in y: above 10 to 160, bar 160 to 166, below 166 to 266.
    SplitterTest()
    {
        dialog.resize(400, 400);
        above = new QWidget(&dialog);
        above->setGeometry(10, 10, 200, 150);
        bar = new CSplitterCtrl(&dialog);
        qn::ui::SetControlId(bar, kBarId);
        bar->setGeometry(10, 160, 200, 6);
        below = new QWidget(&dialog);
        below->setGeometry(10, 166, 200, 100);
    }
    void AddBoth()
    {
        bar->AddPane(above, CSplitterCtrl::kPaneAbove);
        bar->AddPane(below, CSplitterCtrl::kPaneBelow);
    }
    // Drags from the bar's middle by the given steps of mouse travel, in order.
    void Drag(std::initializer_list<int> ys)
    {
        const QPoint start(100, 163);
        bar->OnLButtonDown(start);
        for (int y : ys)
            bar->OnMouseMove(start + QPoint(0, y));
        // Releases where the last step left the mouse, so ys must not be empty.
        bar->OnLButtonUp(start + QPoint(0, *(ys.end() - 1)));
    }

    // Declared first, so the temporary settings exist before the dialog and bar are built and
    // outlast them when the bar writes its offset on destruction.
    qn::test::TempSettings settings;
    RecordingDialog dialog;
    QWidget* above;
    CSplitterCtrl* bar;
    QWidget* below;
};

} // namespace

TEST_F(SplitterTest, SecondPaneFitsTheBarAndSetsTheOrientation)
{
    // After AddBoth the bar keeps its top 150 but becomes 16 high, so 150 + 16 = 166 meets below's
    // top; the limits are the dialog's width and above's top 10 to below's bottom 266.
    bar->setGeometry(0, 150, 300, 30);
    AddBoth();
    EXPECT_EQ(bar->Orientation(), CSplitterCtrl::kHorizontal);
    // Only the pane just added fits the bar: its bottom edge meets the pane below.
    EXPECT_EQ(bar->geometry(), QRect(0, 150, 300, 16));
    EXPECT_EQ(bar->Limits(), (RECT { 0, 10, 400, 266 }));
}

TEST_F(SplitterTest, DraggingMovesTheFacingEdgesAndClampsThirtyTwoPixelsFromTheOuterEdges)
{
    AddBoth();
    struct Case
    {
        int travel;
        int barTop;
    };
    // Up to 10 + 32 at most, down until the bar's bottom is 266 - 32.
    for (Case c : { Case { -20, 140 }, Case { -500, 42 }, Case { 500, 228 }, Case { 0, 160 } }) {
        // Returns the bar to its design position 160 before each case.
        bar->ResetPosition();
        Drag({ c.travel });
        EXPECT_EQ(bar->y(), c.barTop) << c.travel;
        EXPECT_EQ(above->geometry().bottom() + 1, c.barTop) << c.travel;
        EXPECT_EQ(below->y(), c.barTop + 6) << c.travel;
        EXPECT_EQ(below->geometry().bottom() + 1, 266) << c.travel;
        // Offset is the distance from the design position, for example 140 - 160 = -20.
        EXPECT_EQ(bar->Offset(), c.barTop - 160) << c.travel;
    }
}

TEST_F(SplitterTest, TravelPastTheLimitIsKeptUntilTheMouseComesBack)
{
    AddBoth();
    // -500 moves 118; coming back 300 is still 82 beyond the limit; 90 more moves the bar 8.
    Drag({ -500, -200, -110 });
    EXPECT_EQ(bar->y(), 42 + 8);
}

TEST_F(SplitterTest, EveryPressAndReleaseSendsOneCommandWhereverTheMouseIsReleased)
{
    AddBoth();
    // The mouse is released 300 below, far past where the bar stops, yet exactly one command is
    // sent.
    Drag({ 300 });
    EXPECT_EQ(dialog.commands, std::vector<int> { kBarId });
}

TEST_F(SplitterTest, DoubleClickMovesBackToTheDesignPositionAndNotifies)
{
    AddBoth();
    bar->show();
    dialog.show();
    Drag({ -30 });
    dialog.commands.clear();
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 3));
    EXPECT_EQ(bar->y(), 160);
    EXPECT_EQ(bar->Offset(), 0);
    ASSERT_FALSE(dialog.commands.empty());
    for (int id : dialog.commands)
        EXPECT_EQ(id, kBarId);
}

TEST_F(SplitterTest, StoredOffsetIsRestoredClampedAndWrittenBackAsText)
{
    AddBoth();
    // A stored offset of -40 puts the bar at 160 - 40 = 120, and restoring it sends one command.
    WriteProfileString("Open II dialog", "Tree horz splitter pos", "-40");
    bar->EnablePositionSave("Open II dialog", "Tree horz splitter pos");
    EXPECT_EQ(bar->y(), 120);
    EXPECT_EQ(dialog.commands, std::vector<int> { kBarId });
    // The bar stops at 42, so the offset is 42 - 160 = -118, which deleting the bar writes as the
    // text "-118".
    bar->MoveBy(-1000); // held at the limit: the offset is what was moved
    EXPECT_EQ(bar->Offset(), 42 - 160);
    delete bar;
    EXPECT_EQ(GetProfileString("Open II dialog", "Tree horz splitter pos"), "-118");
}

TEST_F(SplitterTest, PanesOnOneSideOnlyAreLimitedByTheParentOnTheOther)
{
    // With only a pane below, the upper limit is the parent's top 0 plus 32, giving bar 32 and
    // pane 32 + 6 = 38.
    bar->AddPane(below, CSplitterCtrl::kPaneBelow);
    Drag({ -1000 });
    EXPECT_EQ(bar->y(), 32);
    EXPECT_EQ(below->y(), 38);
    Drag({ 1000 });
    EXPECT_EQ(bar->geometry().bottom() + 1, 266 - 32);
}

TEST_F(SplitterTest, VerticalBarMovesLeftAndRightPanes)
{
    // Vertical layout in x: left pane 10 to 110, bar 110 to 116, right pane 116 to 316.
    above->setGeometry(10, 10, 100, 200);
    bar->setGeometry(110, 10, 6, 200);
    below->setGeometry(116, 10, 200, 200);
    bar->AddPane(above, CSplitterCtrl::kPaneLeft);
    bar->AddPane(below, CSplitterCtrl::kPaneRight);
    EXPECT_EQ(bar->Orientation(), CSplitterCtrl::kVertical);
    // Pressing at the bar's middle x 113 and moving to 63 travels -50: bar at 60, left pane 60 -
    // 10 = 50 wide, right pane from 66 with its right edge kept at 316.
    bar->OnLButtonDown(QPoint(113, 50));
    bar->OnMouseMove(QPoint(63, 50));
    bar->OnLButtonUp(QPoint(63, 50));
    EXPECT_EQ(bar->x(), 60);
    EXPECT_EQ(above->width(), 50);
    EXPECT_EQ(below->x(), 66);
    EXPECT_EQ(below->geometry().right() + 1, 316);
}
