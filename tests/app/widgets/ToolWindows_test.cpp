#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/commands/MenuTable.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/MenuActions.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolWindows.h"
#include "canvas/ImagePaintArea.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "effects/widgets/NavigatorToolbar.h"
#include "platform/AppProfile.h"
#include "ui/FakeMainWindow.h"
#include "ui/PreviewBitmap.h"
#include "ui/ToolDlg.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace qn::app;

namespace {

// A tool window as the coming ones will be: named, so that it keeps its values in its section.
std::unique_ptr<CToolDlg> TestWindow(const char* name, int snap = 1)
{
    auto window = std::make_unique<CToolDlg>(nullptr);
    window->m_strName = name;
    window->m_nSnapPosition = snap;
    window->setGeometry(100, 100, 60, 40);
    return window;
}

class ToolWindowsTest : public MainWindowFixture
{
};

TEST_F(ToolWindowsTest, SwitchingKeepsShowOnlyForTheWindowsThatHaveIt)
{
    CToolWindows owner;
    owner.Set(EToolWindow::EffectsToolbar, TestWindow("Effects toolbar"));
    owner.Set(EToolWindow::FillOptions, TestWindow("Fill properties dialog"));
    owner.Show(EToolWindow::EffectsToolbar, true);
    EXPECT_TRUE(owner.IsVisible(EToolWindow::EffectsToolbar));
    EXPECT_EQ(GetProfileInt("Effects toolbar", "Show", 7), 1);
    owner.Toggle(EToolWindow::EffectsToolbar);
    EXPECT_FALSE(owner.IsVisible(EToolWindow::EffectsToolbar));
    EXPECT_EQ(GetProfileInt("Effects toolbar", "Show", 7), 0);
    owner.Toggle(EToolWindow::FillOptions);
    EXPECT_TRUE(owner.IsVisible(EToolWindow::FillOptions));
    EXPECT_EQ(GetProfileInt("Fill properties dialog", "Show", 7), 7);

    // With the main window: the effects toolbar stays hidden as its "Show" says, the fill
    // panel goes and comes with it.
    owner.FollowMainWindow(false);
    EXPECT_FALSE(owner.IsVisible(EToolWindow::FillOptions));
    owner.FollowMainWindow(true);
    EXPECT_TRUE(owner.IsVisible(EToolWindow::FillOptions));
    EXPECT_FALSE(owner.IsVisible(EToolWindow::EffectsToolbar));

    owner.EnableAll(false);
    EXPECT_FALSE(owner.Get(EToolWindow::FillOptions)->isEnabled());
    EXPECT_FALSE(owner.Get(EToolWindow::EffectsToolbar)->isEnabled());
    owner.EnableAll(true);
    EXPECT_TRUE(owner.Get(EToolWindow::FillOptions)->isEnabled());

    // The always empty slot stays empty: snapping finds nothing there.
    owner.Set(EToolWindow::Unused, TestWindow("Navigator toolbar"));
    EXPECT_EQ(owner.Slots()[static_cast<size_t>(EToolWindow::Unused)], nullptr);
    EXPECT_EQ(owner.Slots()[0], owner.Get(EToolWindow::EffectsToolbar));
}

TEST_F(ToolWindowsTest, WindowsFollowTheMainWindowBySide)
{
    struct Case
    {
        int snap;
        QPoint moved; // for a window grown by 10 to the right and 20 down and moved by (5, 7)
    };
    const Case cases[]
        = { { 1, { 5, 7 } }, { 0, { 5, 7 } }, { 8, { 5, 7 } }, { 2, { 15, 7 } }, { 4, { 5, 27 } } };
    for (const Case& c : cases) {
        CToolWindows owner;
        owner.Set(EToolWindow::ToolOptions, TestWindow("Pen properties dialog", c.snap));
        const QPoint start = owner.Get(EToolWindow::ToolOptions)->pos();
        owner.MoveWith(QRect(0, 0, 500, 400), QRect(5, 7, 510, 420));
        EXPECT_EQ(owner.Get(EToolWindow::ToolOptions)->pos(), start + c.moved) << c.snap;
    }
}

// The menu's "Effects toolbar" reaches the window in its slot, twice back to where it was,
// and is offered only while the program has that window.
TEST_F(ToolWindowsTest, MainWindowSwitchesItsToolWindowsByCommand)
{
    auto w = OpenWindow();
    EXPECT_TRUE(w->CanRunCommandDialog(kCmdEffectsToolbar));

    w->ToolWindows().Set(EToolWindow::EffectsToolbar, TestWindow("Effects toolbar"));
    const std::vector<int> offered = w->WindowCommands();
    EXPECT_NE(std::find(offered.begin(), offered.end(), kCmdEffectsToolbar), offered.end());
    // The library toolbar is made at start-up.
    EXPECT_NE(std::find(offered.begin(), offered.end(), kCmdLibraryToolbar), offered.end());
    CToolDlg* effects = w->ToolWindows().Get(EToolWindow::EffectsToolbar);
    const bool before = effects->isVisible();
    w->RunCommandDialog(kCmdEffectsToolbar);
    EXPECT_NE(effects->isVisible(), before);
    w->RunCommandDialog(kCmdEffectsToolbar);
    EXPECT_EQ(effects->isVisible(), before);
    EXPECT_EQ(GetProfileInt("Effects toolbar", "Show", 7), before ? 1 : 0);

    // The interface disabled around a message box disables the tool window too.
    bool enabledDuring = true;
    ScriptedRunner runner([&](QDialog& box) {
        enabledDuring = effects->isEnabled();
        box.done(IDOK);
    });
    w->ShowMessage("Note", kIconInformation, kButtonsOk);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(effects->isEnabled());
    w->setEnabled(false);
    EXPECT_FALSE(effects->isEnabled());
    w->setEnabled(true);
    EXPECT_TRUE(effects->isEnabled());
}

// Nothing of the program makes the navigator, so its command does nothing; once made, the
// command switches it and keeps "Show", snapping leaves it aside, and a press on its preview
// scrolls the canvas to the pixel under the mouse.
TEST_F(ToolWindowsTest, NavigatorOnceMadeIsSwitchedByItsCommandAndScrollsTheCanvas)
{
    auto w = OpenWindow();
    EXPECT_FALSE(w->CanRunCommandDialog(kCmdNavigatorToolbar));
    w->RunCommandDialog(kCmdNavigatorToolbar);
    EXPECT_EQ(w->ToolWindows().Get(EToolWindow::Navigator), nullptr);

    w->CreateToolWindow(EToolWindow::Navigator);
    auto* navigator = dynamic_cast<CNavigatorToolbar*>(w->ToolWindows().Get(EToolWindow::Navigator));
    ASSERT_NE(navigator, nullptr);
    w->RunCommandDialog(kCmdNavigatorToolbar);
    EXPECT_TRUE(navigator->isVisible());
    EXPECT_EQ(GetProfileInt("Navigator toolbar", "Show", 7), 1);
    const auto snapped = w->ToolWindows().Slots();
    EXPECT_EQ(std::find(snapped.begin(), snapped.end(), navigator), snapped.end());

    CImagePaintArea& canvas = w->Canvas()->Area();
    canvas.SetZoom(kMaxZoomLevel);
    ASSERT_EQ(canvas.GetScrollX(), 0);
    const CDib* image = w->Document().GetImage(0);
    navigator->SetImage(image);
    CPreviewBitmap* preview = navigator->Preview();
    // The bottom-right pixel of the image, then its top-left one.
    const QPoint topLeft(
        (preview->width() - image->GetWidth()) / 2 + 1, (preview->height() - image->GetHeight()) / 2 + 1);
    QTest::mouseClick(
        preview, Qt::LeftButton, {}, topLeft + QPoint(image->GetWidth() - 1, image->GetHeight() - 1));
    EXPECT_GT(canvas.GetScrollX(), 0);
    EXPECT_GT(canvas.GetScrollY(), 0);
    QTest::mouseClick(preview, Qt::LeftButton, {}, topLeft);
    EXPECT_EQ(canvas.GetScrollX(), 0);
    EXPECT_EQ(canvas.GetScrollY(), 0);

    w->RunCommandDialog(kCmdNavigatorToolbar);
    EXPECT_FALSE(navigator->isVisible());
    EXPECT_EQ(GetProfileInt("Navigator toolbar", "Show", 7), 0);
}

TEST_F(ToolWindowsTest, CaptionMenuOffersWhatTheProgramHas)
{
    auto w = OpenWindow();
    std::unique_ptr<QMenu> menu = w->BuildCaptionMenu();
    // Without language files: only the built-in English, checked, which changes nothing.
    QAction* english = ActionOf(menu.get(), kCmdLanguageFirst);
    ASSERT_NE(english, nullptr);
    EXPECT_TRUE(english->isChecked());
    EXPECT_EQ(ActionOf(menu.get(), kCmdNavigatorToolbar), nullptr);
    EXPECT_TRUE(ActionOf(menu.get(), kCmdEffectsToolbar)->isEnabled());
    EXPECT_TRUE(ActionOf(menu.get(), kCmdAbout)->isEnabled());
    EXPECT_TRUE(ActionOf(menu.get(), kCmdOptions)->isEnabled());
    ASSERT_TRUE(ActionOf(menu.get(), kCmdCheckUpdatesAtStartup)->isEnabled());
    EXPECT_TRUE(ActionOf(menu.get(), kCmdCheckUpdatesAtStartup)->isChecked());

    w->RunCommandDialog(kCmdCheckUpdatesAtStartup);
    EXPECT_EQ(CQuindelDlg::CheckUpdateAtStartup(-1), 0);
    EXPECT_FALSE(w->BuildCaptionMenu()->actions().isEmpty());
    EXPECT_FALSE(ActionOf(w->BuildCaptionMenu().get(), kCmdCheckUpdatesAtStartup)->isChecked());

    w->ToolWindows().Set(EToolWindow::EffectsToolbar, TestWindow("Effects toolbar"));
    w->ToolWindows().Show(EToolWindow::EffectsToolbar, true);
    EXPECT_TRUE(ActionOf(w->BuildCaptionMenu().get(), kCmdEffectsToolbar)->isChecked());
}

// Leaving and starting again brings every tool window back where it was: each stores its place
// while the main window is still there, in the form that loading adds the main window's
// corner to once.
TEST_F(ToolWindowsTest, EveryToolWindowComesBackWhereItWas)
{
    // Far enough left that the panel docked to the main window's right is whole on the screen
    // (a window off the screen is brought onto it).
    WriteProfileInt("", "X", 130);
    WriteProfileInt("", "Y", 130);
    struct Place
    {
        const char* section;
        int snap, x, y;
    };
    // Docked to the right, below, and beside the main window's corner.
    const Place first[] = { { "Color toolbar", 2, 0, 0 }, { "Fill properties dialog", 4, 209, 0 },
        { "Pen properties dialog", 4, 0, 0 }, { "Effects toolbar", 1, -90, 72 },
        { "Library toolbar", 1, -180, 91 } };
    for (const Place& p : first) {
        WriteProfileInt(p.section, "Snap position", p.snap);
        WriteProfileInt(p.section, "X", p.x);
        WriteProfileInt(p.section, "Y", p.y);
    }
    // Left and top edges by window name.
    using Places = std::map<std::string, std::pair<int, int>>;
    const auto places = [](CQuindelDlgWidget& w) {
        Places at;
        for (size_t i = 0; i < kToolWindowCount; ++i)
            if (CToolDlg* window = w.ToolWindows().Get(static_cast<EToolWindow>(i)))
                at[window->m_strName] = { window->WindowRect().x(), window->WindowRect().y() };
        return at;
    };
    Places before;
    {
        auto w = OpenWindow();
        before = places(*w);
        const QRect main = w->WindowRect();
        ASSERT_EQ(before["Color toolbar"], std::make_pair(main.x() + main.width(), main.y()));
        ASSERT_TRUE(Exit(*w));
    }
    for (const Place& p : first)
        EXPECT_EQ(GetProfileInt(p.section, "Snap position", -1), p.snap) << p.section;
    auto w = OpenWindow();
    EXPECT_EQ(places(*w), before);
}

// Each tool opens the options panel of its row, shown beside the main window; a tool without
// a row closes the panel; choosing the current tool again keeps its panel.
TEST_F(ToolWindowsTest, EveryToolOpensThePanelItsRowNames)
{
    struct SRow
    {
        int tool;
        const char* panelClass; // null: no panel
        const char* section;
    };
    const SRow rows[] = {
        { TOOL_SELECT, nullptr, nullptr },
        { TOOL_PEN, "CPenOptDlg", "Pen properties dialog" },
        { TOOL_LINE, nullptr, nullptr },
        { TOOL_RECT, "CRectOptDlg", "Rectangle properties dialog" },
        { TOOL_FILLED_RECT, "CRectOptDlg", "Rectangle properties dialog" },
        { TOOL_ELLIPSE, nullptr, nullptr },
        { TOOL_FILLED_ELLIPSE, nullptr, nullptr },
        { TOOL_POLYLINE, "CPolyOptDlg", "Polygon properties dialog" },
        { TOOL_POLYGON, "CPolyOptDlg", "Polygon properties dialog" },
        { TOOL_FILL, nullptr, nullptr },
        { TOOL_REPLACE_COLORS, "CReplaceOptDlg", "Replace properties dialog" },
        { TOOL_TEXT, "CEnterTextDlg", "Text properties dialog" },
        { TOOL_BLUR, nullptr, nullptr },
        { TOOL_ERASER, "CPenOptDlg", "Eraser properties dialog" },
        { TOOL_PICK_COLOR, nullptr, nullptr },
        { TOOL_PEN, "CPenOptDlg", "Pen properties dialog" },
    };
    auto w = OpenWindow();
    for (const SRow& row : rows) {
        w->SelectTool(row.tool);
        CToolDlg* panel = w->ToolWindows().Get(EToolWindow::ToolOptions);
        if (!row.panelClass) {
            EXPECT_EQ(panel, nullptr) << row.tool;
            continue;
        }
        ASSERT_NE(panel, nullptr) << row.tool;
        EXPECT_STREQ(panel->metaObject()->className(), row.panelClass) << row.tool;
        EXPECT_EQ(panel->m_strName, row.section) << row.tool;
        EXPECT_TRUE(panel->isVisible()) << row.tool;
        w->SelectTool(row.tool);
        EXPECT_EQ(w->ToolWindows().Get(EToolWindow::ToolOptions), panel) << row.tool;
    }
}

} // namespace
