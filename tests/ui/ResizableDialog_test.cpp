#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"
#include "ui/ControlId.h"
#include "ui/ResizableDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace qn::ui;

namespace {

// Every window of these tests keeps its settings in a throw-away file.
qn::test::TempSettings g_settings;

class TestDialog : public CResizableDialog
{
public:
    TestDialog()
    {
        resize(300, 200);
        fixed = new QLabel("fixed", this);
        fixed->setGeometry(10, 10, 80, 20);
        stretch = new QLabel("stretch", this);
        stretch->setGeometry(10, 40, 280, 100);
        corner = new QPushButton("OK", this);
        corner->setGeometry(220, 160, 70, 30);
        SetControlId(corner, 1);
    }
    bool OnInitDialog() override
    {
        CResizableDialog::OnInitDialog();
        AnchorControl(stretch, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
        AnchorControl(corner, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE);
        return true;
    }
    PackedDpi CurrentWindowDpi() const override { return dpi; }
    using CResizableDialog::FromPreviousDpi;
    using CResizableDialog::GripRect;
    using CResizableDialog::FromReferenceDpi;
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    void PostDpiChange() override { ++postDpiChanges; }

    PackedDpi dpi = PackDpi(96, 96);
    QLabel* fixed;
    QLabel* stretch;
    QPushButton* corner;
    int oks = 0, cancels = 0, postDpiChanges = 0;
};

class StatusBarDialog : public TestDialog
{
public:
    StatusBarDialog() { m_bStatusBar = true; }
};

} // namespace

TEST(ResizableDialogTest, ChildrenFollowTheirAnchors)
{
    TestDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.fixed->geometry(), QRect(10, 10, 80, 20));
    dialog.resize(400, 260);
    EXPECT_EQ(dialog.fixed->geometry(), QRect(10, 10, 80, 20));
    EXPECT_EQ(dialog.stretch->geometry(), QRect(10, 40, 380, 160));
    EXPECT_EQ(dialog.corner->geometry(), QRect(320, 220, 70, 30));
}

// A hidden dialog hears of its new size only when it shows again; a child moved and
// re-anchored meanwhile was placed among siblings that still stand where the old size put them.
TEST(ResizableDialogTest, AChildReanchoredBeforeAPendingResizeKeepsItsPlace)
{
    TestDialog dialog;
    dialog.show();
    dialog.hide();
    dialog.resize(400, 260);
    dialog.corner->setGeometry(200, 160, 90, 30); // widened to the left, right edge kept
    dialog.ReanchorControl(dialog.corner);
    dialog.show();
    EXPECT_EQ(dialog.stretch->geometry(), QRect(10, 40, 380, 160));
    EXPECT_EQ(dialog.corner->geometry(), QRect(300, 220, 90, 30));
}

TEST(ResizableDialogTest, AShrunkChildKeepsOnePixel)
{
    TestDialog dialog;
    dialog.show();
    dialog.SetMinTrackSize(SIZE { 10, 10 }, false);
    dialog.resize(15, 200);
    EXPECT_EQ(dialog.stretch->width(), 1);
}

TEST(ResizableDialogTest, ButtonsWithAnIdentifierReachTheCommandPath)
{
    TestDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.corner, Qt::LeftButton);
    EXPECT_EQ(dialog.oks, 1);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ResizableDialogTest, ContentScrollsWhileSmallerThanItsMinimum)
{
    TestDialog dialog;
    dialog.show();
    dialog.resize(300, 150); // minimum height 200: 50 pixels hidden
    // Lowest child bottom 190 + smallest left 10 - height 150, in units of 4 pixels.
    EXPECT_EQ(dialog.ScrollRange(), 12);
    EXPECT_EQ(dialog.corner->y(), 160); // laid out for the minimum height
    dialog.OnMouseWheel(-120);
    EXPECT_EQ(dialog.ScrollPos(), 5);
    EXPECT_EQ(dialog.corner->y(), 140);
    dialog.OnMouseWheel(-40);
    dialog.OnMouseWheel(-40);
    EXPECT_EQ(dialog.ScrollPos(), 5);
    dialog.OnMouseWheel(-40);
    EXPECT_EQ(dialog.ScrollPos(), 10);
    dialog.OnVScroll(SB_BOTTOM, 0);
    EXPECT_EQ(dialog.ScrollPos(), 12);
    dialog.OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(dialog.ScrollPos(), 12);
    dialog.OnVScroll(SB_PAGEUP, 0);
    EXPECT_EQ(dialog.ScrollPos(), 0);
    EXPECT_EQ(dialog.corner->y(), 160);
}

// The scroll bar's own parts step as the dialog does: a page is the whole overflow, an arrow
// one unit.
TEST(ResizableDialogTest, ScrollBarClicksStepByTheDialogsSteps)
{
    TestDialog dialog;
    dialog.show();
    dialog.resize(300, 150); // range and overflow 12, as above
    ASSERT_EQ(dialog.ScrollRange(), 12);
    auto* bar = dialog.findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    struct SCase
    {
        const char* what;
        QStyle::SubControl part;
        int from, expected;
    };
    const SCase cases[] = {
        { "page below the thumb", QStyle::SC_ScrollBarAddPage, 0, 12 },
        { "page above the thumb", QStyle::SC_ScrollBarSubPage, 12, 0 },
        { "down arrow", QStyle::SC_ScrollBarAddLine, 3, 4 },
        { "up arrow", QStyle::SC_ScrollBarSubLine, 3, 2 },
    };
    for (const SCase& c : cases) {
        dialog.OnVScroll(SB_THUMBTRACK, c.from);
        ASSERT_EQ(dialog.ScrollPos(), c.from) << c.what;
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect area = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, c.part, bar);
        ASSERT_FALSE(area.isEmpty()) << c.what;
        QTest::mouseClick(bar, Qt::LeftButton, {}, area.center());
        EXPECT_EQ(dialog.ScrollPos(), c.expected) << c.what;
        EXPECT_EQ(bar->value(), c.expected) << c.what;
        EXPECT_EQ(dialog.corner->y(), 160 - 4 * c.expected) << c.what;
    }
}

TEST(ResizableDialogTest, WheelStepGrowsWithTheRange)
{
    TestDialog dialog;
    dialog.stretch->setGeometry(10, 40, 280, 950); // bottom 990: range (990 + 10 - 200) / 4 = 200
    dialog.show();
    dialog.resize(300, 199);
    dialog.resize(300, 200);
    EXPECT_EQ(dialog.ScrollRange(), 200);
    dialog.OnMouseWheel(-120);
    EXPECT_EQ(dialog.ScrollPos(), 10);
    dialog.OnMouseWheel(240);
    EXPECT_EQ(dialog.ScrollPos(), 0);
}

TEST(ResizableDialogTest, DpiChangeWithTheSameWidthOnlyRestoresTheMinimum)
{
    TestDialog dialog;
    dialog.show();
    dialog.OnDpiChanged(PackDpi(96, 96), dialog.WindowRect()); // first one only records
    EXPECT_EQ(dialog.postDpiChanges, 0);
    SIZE before;
    bool inUse = false;
    dialog.GetMinTrackSize(before, inUse);
    dialog.OnDpiChanged(PackDpi(144, 144), dialog.WindowRect());
    EXPECT_EQ(dialog.postDpiChanges, 1);
    SIZE after;
    dialog.GetMinTrackSize(after, inUse);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(inUse);
}

// The window keeps its size in inches on a screen of another DPI: it grows from its top-left
// corner, or about the pointer while the user drags it, and its children follow.
TEST(ResizableDialogTest, ANewScreenDpiScalesTheWindowFromItsCornerOrAboutThePointerWhileDragged)
{
    for (bool dragging : { false, true }) {
        TestDialog dialog;
        dialog.show();
        dialog.move(100, 50);
        const QRect before = dialog.WindowRect();
        if (dragging)
            dialog.OnEnterSizeMove();
        dialog.dpi = PackDpi(144, 144);
        dialog.OnScreenDpiChanged(PackDpi(144, 144), before.topLeft() + QPoint(150, 50));
        const int left = dragging ? before.left() - 75 : before.left();
        EXPECT_EQ(dialog.WindowRect(), QRect(left, before.top(), 450, 300)) << "dragging " << dragging;
        EXPECT_EQ(dialog.stretch->geometry(), QRect(15, 60, 420, 150)) << "margins scaled by 1.5";
        EXPECT_EQ(dialog.postDpiChanges, 1);
        dialog.OnExitSizeMove();
        EXPECT_FALSE(dialog.IsInSizeMove());
    }
}

TEST(PlacementTest, ParseAndFormat)
{
    struct Case
    {
        const char* text;
        bool valid;
        SPlacement::Form form;
    };
    for (Case c : { Case { "10,20,310,220,1,0", true, SPlacement::Form::Full },
             Case { "10,20,1,0", true, SPlacement::Form::PositionOnly },
             Case { "300,200", true, SPlacement::Form::SizeOnly }, Case { "", false, {} },
             Case { "x,1", false, {} }, Case { "99999999999,1", false, {} } }) {
        auto p = ParsePlacement(c.text);
        ASSERT_EQ(p.has_value(), c.valid) << c.text;
        if (p) {
            EXPECT_EQ(p->form, c.form) << c.text;
            EXPECT_EQ(FormatPlacement(*p), c.text);
        }
    }
}

TEST(PlacementTest, SavedSizeIsAtTheReferenceDpiAndFixedDialogsStoreOnlyTheirPosition)
{
    {
        TestDialog dialog;
        dialog.EnablePlacementSave("Test dialog", "Windows position", false);
        dialog.show();
        dialog.move(40, 50);
        dialog.OnDpiChanged(PackDpi(96, 96), dialog.WindowRect());
        dialog.OnDpiChanged(PackDpi(144, 144), QRect(40, 50, 300, 200)); // same width: no resize
        dialog.SavePlacement();
        EXPECT_EQ(GetProfileString("Test dialog", "Windows position"), "40,50,240,183,1,0");
    }
    {
        TestDialog dialog;
        dialog.SetModalFrameStyle(true);
        dialog.EnablePlacementSave("Fixed dialog", "Windows position", false);
        dialog.show();
        dialog.move(30, 35);
        dialog.SavePlacement();
        EXPECT_EQ(GetProfileString("Fixed dialog", "Windows position"), "30,35,1,0");
        EXPECT_FALSE(dialog.IsSizeGripShown());
    }
}

TEST(PlacementTest, RestoredPlacementStaysOnScreenAboveTheMinimumAndNeverMinimised)
{
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        std::string stored;
        QRect expected;
        bool moved; // onto the screen: the frame's corner is at the screen's
    };
    std::vector<Case> cases {
        { "40,50,440,350,1,0", QRect(40, 50, 400, 300), false },
        { "-5000,-5000,-4600,-4700,2,0", QRect(screen.left(), screen.top(), 400, 300), true },
        { "20,30,60,60,1,0", QRect(20, 30, 300, 200), false }, // below the minimum size
    };
    for (const Case& c : cases) {
        WriteProfileString("Clamp dialog", "Windows position", c.stored);
        TestDialog dialog;
        dialog.EnablePlacementSave("Clamp dialog", "Windows position", false);
        dialog.show();
        const QPoint corner = c.moved ? dialog.frameGeometry().topLeft() : dialog.pos();
        EXPECT_EQ(QRect(corner, dialog.size()), c.expected) << c.stored;
        EXPECT_FALSE(dialog.isMinimized());
    }
}

// A placement kept on a taller screen opens with the whole window, its frame too, on this one:
// the bottom row of buttons stays on the screen, and the window keeps the stored width.
TEST(PlacementTest, AHeightKeptOnATallerScreenFitsWithTheFrame)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string stored = "10,10,410," + std::to_string(screen.bottom() + 300) + ",1,0";
    WriteProfileString("Tall dialog", "Windows position", stored);
    TestDialog dialog;
    dialog.EnablePlacementSave("Tall dialog", "Windows position", false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QMargins frame = dialog.windowHandle()->frameMargins();
    ASSERT_GT(frame.top() + frame.bottom(), 0) << "the platform gives the window no frame to fit";
    const QRect outer = dialog.frameGeometry();
    EXPECT_TRUE(screen.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                                        << outer.height() << " on a screen of " << screen.height();
    EXPECT_EQ(outer.bottom(), screen.bottom());
    EXPECT_EQ(dialog.width(), 400);
    EXPECT_LE(dialog.corner->mapToGlobal(dialog.corner->rect().bottomRight()).y(), screen.bottom());
}

// The status bar takes the bottom of the window: what is anchored to the bottom stands above it,
// at every size, and the size grip gives way to it.
TEST(ResizableDialogTest, AStatusBarPushesTheBottomOfTheLayoutUp)
{
    StatusBarDialog dialog;
    dialog.show();
    QStatusBar* bar = dialog.StatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ControlId(bar), 0xE801);
    EXPECT_FALSE(dialog.IsSizeGripShown());
    const int h = dialog.StatusBarHeight();
    ASSERT_GT(h, 0);
    EXPECT_EQ(bar->geometry(), QRect(0, 200 - h, 300, h));
    EXPECT_EQ(dialog.corner->geometry(), QRect(220, 160 - h, 70, 30));
    EXPECT_EQ(dialog.fixed->geometry(), QRect(10, 10, 80, 20));
    dialog.resize(400, 260);
    EXPECT_EQ(bar->geometry(), QRect(0, 260 - h, 400, h));
    EXPECT_EQ(dialog.corner->geometry(), QRect(320, 220 - h, 70, 30));
    EXPECT_EQ(dialog.stretch->geometry(), QRect(10, 40, 380, 160 - h));
    dialog.StatusPane()->setText("ready");
    EXPECT_EQ(dialog.StatusPane()->parentWidget(), bar);

    TestDialog plain;
    plain.show();
    EXPECT_EQ(plain.StatusBar(), nullptr);
    EXPECT_EQ(plain.StatusBarHeight(), 0);
}

// Each limit the dialog holds in use replaces what the window system offers; reset, it leaves
// the offer alone. Nothing is answered before the dialog first shows.
TEST(ResizableDialogTest, TrackingLimitsAndTheMaximisedRectangle)
{
    TestDialog dialog;
    const CResizableDialog::SMinMaxInfo offered { { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 } };
    auto answer = [&] {
        CResizableDialog::SMinMaxInfo info = offered;
        dialog.OnGetMinMaxInfo(info);
        return info;
    };
    dialog.SetMaxTrackSize(SIZE { 500, 400 }, true);
    EXPECT_EQ(answer().maxTrackSize, (SIZE { 7, 8 }));
    dialog.show();
    EXPECT_EQ(answer().minTrackSize, (SIZE { 300, 200 }));
    EXPECT_EQ(answer().maxTrackSize, (SIZE { 500, 400 }));
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_EQ(dialog.windowHandle()->maximumSize(), QSize(500, 400));
    EXPECT_EQ(dialog.windowHandle()->minimumSize(), QSize(300, 200));
    dialog.SetMinSizeExtra(SIZE { 20, 10 });
    EXPECT_EQ(answer().minTrackSize, (SIZE { 320, 210 }));

    dialog.SetMaximizedRect(RECT { 10, 20, 610, 420 }, true);
    EXPECT_EQ(answer().maxPosition, (POINT { 10, 20 }));
    EXPECT_EQ(answer().maxSize, (SIZE { 600, 400 }));

    dialog.ResetMinTrackSize();
    dialog.ResetMaxTrackSize();
    dialog.ResetMaximizedRect();
    const CResizableDialog::SMinMaxInfo reset = answer();
    EXPECT_EQ(reset.minTrackSize, offered.minTrackSize);
    EXPECT_EQ(reset.maxTrackSize, offered.maxTrackSize);
    EXPECT_EQ(reset.maxPosition, offered.maxPosition);
    EXPECT_EQ(reset.maxSize, offered.maxSize);
    EXPECT_EQ(dialog.windowHandle()->minimumSize(), QSize(0, 0));
    EXPECT_EQ(dialog.windowHandle()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // Limits tell the window system what the user may do; the program still sizes the window.
    dialog.SetMaxTrackSize(SIZE { 320, 220 }, true);
    dialog.resize(350, 230);
    EXPECT_EQ(dialog.size(), QSize(350, 230));
}

// The grip is a scroll bar's width square in the bottom-right corner, scaled with the DPI, and
// leaves nothing drawn behind once it is switched off.
TEST(ResizableDialogTest, TheSizeGripSitsInTheBottomRightCornerUntilSwitchedOff)
{
    TestDialog dialog;
    dialog.dpi = PackDpi(144, 144);
    dialog.show();
    EXPECT_EQ(dialog.GripRect(), QRect(300 - 26, 200 - 26, 26, 26));
    const QRect corner(290, 190, 10, 10); // below and right of the OK button
    const QImage withGrip = dialog.grab(corner).toImage();
    dialog.ShowSizeGrip(false);
    EXPECT_TRUE(dialog.GripRect().isEmpty());
    const QImage without = dialog.grab(corner).toImage();
    EXPECT_NE(withGrip, without);
    const QColor background = without.pixelColor(0, 0);
    for (int y = 0; y < without.height(); ++y)
        for (int x = 0; x < without.width(); ++x)
            ASSERT_EQ(without.pixelColor(x, y), background) << x << "," << y;
}

TEST(ResizableDialogTest, AChildLeftOutOfTheScrollExtentGivesNoRange)
{
    TestDialog dialog;
    dialog.show();
    dialog.resize(300, 150);
    EXPECT_EQ(dialog.ScrollRange(), 12); // the button's bottom 190 is out of view
    dialog.SetAnchorInScrollExtent(dialog.corner, false);
    dialog.UpdateScrollRange(false);
    EXPECT_EQ(dialog.ScrollRange(), 0); // the stretching label ends at 140
    dialog.SetAnchorInScrollExtent(dialog.corner, true);
    dialog.UpdateScrollRange(false);
    EXPECT_EQ(dialog.ScrollRange(), 12);
}

TEST(ResizableDialogTest, ValuesComeFromTheReferenceAndThePreviousDpi)
{
    TestDialog dialog;
    dialog.dpi = PackDpi(144, 144);
    EXPECT_EQ(dialog.FromReferenceDpi(POINT { 10, -3 }), (POINT { 10, -3 })); // no reference yet
    dialog.dpi = PackDpi(96, 96);
    dialog.show();
    dialog.dpi = PackDpi(144, 120);
    EXPECT_EQ(dialog.FromReferenceDpi(POINT { 10, -3 }), (POINT { 15, -4 })); // -3.75 to the nearest
    EXPECT_EQ(dialog.FromReferenceDpi(RECT { 2, 4, 10, 8 }), (RECT { 3, 5, 15, 10 }));
    EXPECT_EQ(dialog.FromPreviousDpi(POINT { 10, 10 }), (POINT { 10, 10 })); // no change seen yet
    dialog.OnDpiChanged(PackDpi(96, 96), dialog.WindowRect());
    dialog.OnDpiChanged(PackDpi(144, 120), dialog.WindowRect());
    EXPECT_EQ(dialog.FromPreviousDpi(POINT { 10, -10 }), (POINT { 15, -13 }));
    EXPECT_EQ(dialog.FromPreviousDpi(RECT { 1, 1, 3, 3 }), (RECT { 2, 1, 5, 4 })); // halves away from zero
}

// The modal frame is the window system's frame of a dialog: the window stays where it was, and
// keeps its size grip and its way of storing its placement.
TEST(ResizableDialogTest, AModalFrameKeepsTheWindowWhereItIs)
{
    TestDialog dialog;
    dialog.setWindowFlags(Qt::Window);
    dialog.show();
    dialog.move(40, 50);
    const QRect before = dialog.geometry();
    dialog.SetModalFrame();
    EXPECT_TRUE(dialog.HasModalFrame());
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.geometry(), before);
    EXPECT_TRUE(dialog.IsSizeGripShown());
    EXPECT_EQ(dialog.corner->geometry(), QRect(220, 160, 70, 30));
}
