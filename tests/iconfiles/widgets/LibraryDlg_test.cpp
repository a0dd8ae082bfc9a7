#include "../../ui/FakeMainWindow.h"
#include "../FakeLibraryHost.h"
#include "iconfiles/widgets/LibraryDlg.h"
#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/WindowSnap.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

constexpr const char* kSection = "Library dialog";
constexpr int kStoredHeight = 260;

struct LibraryWindowTest : ::testing::Test
{
    LibraryWindowTest()
    {
        host.Document({ { 16, 0xFF102030 } });
        session.NewLibrary();
    }
    // A window whose place and full height the settings hold, as a previous run left them.
    std::unique_ptr<CLibraryDlg> Window(bool storedCollapsed, bool flagSet)
    {
        WriteProfileInt(kSection, "X", 40);
        WriteProfileInt(kSection, "Y", 50);
        WriteProfileInt(kSection, "Width", 220);
        WriteProfileInt(kSection, "Height", kStoredHeight);
        WriteProfileInt(kSection, "Minimize", storedCollapsed ? 1 : 0);
        auto window = std::make_unique<CLibraryDlg>(session, nullptr);
        window->m_bMinimized = flagSet;
        window->show();
        window->OnInitDialog();
        return window;
    }
    // The edges of a collapsed window do not size it; those of an open one do.
    static bool EdgesSize(const CLibraryDlg& window)
    {
        return window.HitZone(QPoint(window.width() - 2, window.height() - 2)) != 0;
    }

    TempSettings settings;
    FakeLibraryHost host;
    CLibrarySession session { host };
};

} // namespace

TEST_F(LibraryWindowTest, TheMinimiseButtonCollapsesAndRestoresTheWindow)
{
    auto window = Window(false, false);
    ASSERT_EQ(window->height(), kStoredHeight);
    ASSERT_TRUE(EdgesSize(*window));

    window->OnCommand(qn::ui::kIdCaptionButton);
    EXPECT_TRUE(window->m_bMinimized);
    EXPECT_LT(window->height(), kStoredHeight / 4);
    EXPECT_TRUE(
        window->rect().contains(qn::ui::FindControl(window.get(), qn::ui::kIdCaptionButton)->geometry()));
    EXPECT_FALSE(EdgesSize(*window));
    EXPECT_EQ(GetProfileInt(kSection, "Minimize", -1), 1);

    window->OnCommand(qn::ui::kIdCaptionButton);
    EXPECT_FALSE(window->m_bMinimized);
    EXPECT_EQ(window->height(), kStoredHeight);
    EXPECT_TRUE(EdgesSize(*window));
    EXPECT_EQ(GetProfileInt(kSection, "Minimize", -1), 0);
}

// However the window is told to open collapsed, it opens collapsed, and opens to the height
// it had.
TEST_F(LibraryWindowTest, AWindowToldToOpenCollapsedOpensCollapsed)
{
    struct Case
    {
        const char* what;
        bool stored, flagSet, collapsed;
    };
    const Case cases[] = {
        { "nothing says so", false, false, false },
        { "the settings say so", true, false, true },
        { "the flag says so", false, true, true },
    };
    for (const Case& c : cases) {
        auto window = Window(c.stored, c.flagSet);
        EXPECT_EQ(window->m_bMinimized, c.collapsed) << c.what;
        EXPECT_EQ(window->height() < kStoredHeight / 4, c.collapsed) << c.what;
        EXPECT_EQ(EdgesSize(*window), !c.collapsed) << c.what;
        if (!c.collapsed)
            continue;
        window->OnMinimizeButton();
        EXPECT_EQ(window->height(), kStoredHeight) << c.what;
        EXPECT_TRUE(EdgesSize(*window)) << c.what;
    }
}

// Where the screen leaves less room left of the main window than the caption and the longest
// information line need, the window narrows to that room, never below the column's 180 pixels,
// and stands beside the main window without covering it: its line then shows its start, where
// the number is. With the room, it holds them whole.
TEST_F(LibraryWindowTest, LeftOfTheMainWindowItTakesTheRoomTheScreenLeaves)
{
    const int needed = CLibraryDlg::LeastWidth();
    ASSERT_GT(needed, 200);
    struct Case
    {
        int room, width;
    };
    const Case cases[] = { { 200, 200 }, { needed + 50, needed }, { 120, 180 } };
    session.AddIcon();
    session.SetSelectedImage(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        QWidget main;
        main.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        main.setGeometry(c.room, 40, 400, 300);
        main.show();
        FakeMainWindow port;
        port.window = &main;
        WriteProfileInt(kSection, "Snap position", qn::ui::kSnapAbove);
        WriteProfileInt(kSection, "X", -180);
        WriteProfileInt(kSection, "Y", 10);
        WriteProfileInt(kSection, "Width", 180);
        WriteProfileInt(kSection, "Height", kStoredHeight);
        WriteProfileInt(kSection, "Minimize", 0);
        CLibraryDlg window(session, nullptr);
        window.show();
        window.OnInitDialog();
        EXPECT_EQ(window.width(), c.width);
        EXPECT_EQ(window.minimumWidth(), c.width);
        if (c.width <= c.room) {
            EXPECT_EQ(window.frameGeometry().right() + 1, main.frameGeometry().left());
        }
        ASSERT_FALSE(window.InfoLine()->text().isEmpty());
        EXPECT_TRUE(window.InfoLine()->text().startsWith("ID:"));
        EXPECT_EQ(window.InfoLine()->cursorPosition(), 0);
    }
}
