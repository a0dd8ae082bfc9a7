#include "FakeMainWindow.h"
#include "platform/AppProfile.h"
#include "platform/ProgramPath.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/GdiPaint.h"
#include "ui/MessageDlg.h"
#include "ui/ToolDlg.h"
#include "ui/WindowSnap.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace qn::ui;

namespace {

// Every window of these tests keeps its settings in a throw-away file.
qn::test::TempSettings g_settings;

class TestTool : public CToolDlg
{
public:
    explicit TestTool(const std::string& name, bool resizable = false, bool captionButton = false)
    {
        m_strName = name;
        m_bResizable = resizable;
        resize(200, 150);
        auto* caption = new CCaptionControl(this);
        caption->setText("Tool");
        caption->setGeometry(2, 2, 196, 20);
        if (captionButton) {
            auto* button = new QWidget(this);
            SetControlId(button, kIdCaptionButton);
            button->setGeometry(180, 4, 16, 16);
        }
    }
    bool OnInitDialog() override
    {
        CToolDlg::OnInitDialog();
        LoadPosition();
        return true;
    }
};

class DpiTool : public TestTool
{
public:
    DpiTool()
        : TestTool("")
    {
    }
    PackedDpi CurrentWindowDpi() const override { return dpi; }
    PackedDpi dpi = PackDpi(96, 96);
};

class Plain : public QWidget
{
public:
    Plain(QRect r)
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        setGeometry(r);
        show();
    }
};

class ToolDlgTest : public ::testing::Test
{
protected:
    ToolDlgTest()
        : main(QRect(300, 100, 400, 300))
    {
        fake.window = &main;
    }

    // Drags the caption so that the window's top-left corner would land at target.
    static void DragTo(TestTool& tool, QPoint target, bool ctrl = false)
    {
        QPoint grip(20, 10);
        tool.StartTracking(grip, tool.pos() + grip);
        tool.TrackTo(target + grip, ctrl);
        tool.EndTracking();
    }

    FakeMainWindow fake;
    Plain main;
};

} // namespace

TEST_F(ToolDlgTest, SnapsWithinElevenPixelsNotTwelveAndNotWithCtrl)
{
    TestTool tool("");
    tool.show();
    tool.move(0, 150);
    struct Case
    {
        int gap;
        bool ctrl;
        int expectedX;
    };
    // The tool's right edge lands gap pixels left of the main window's left edge (300).
    for (Case c :
        { Case { 11, false, 100 }, Case { 12, false, 88 }, Case { -11, false, 100 }, Case { 5, true, 95 } }) {
        tool.move(0, 150);
        DragTo(tool, QPoint(300 - 200 - c.gap, 150), c.ctrl);
        EXPECT_EQ(tool.x(), c.expectedX) << "gap " << c.gap << " ctrl " << c.ctrl;
    }
    EXPECT_EQ(tool.m_nSnapPosition, 8);
}

TEST_F(ToolDlgTest, TheSmallerSignedOffsetWins)
{
    Plain other(QRect(313, 350, 100, 100)); // its left edge 3 pixels right of the candidate's right edge
    fake.toolWindows[1] = &other;
    TestTool tool("");
    tool.show();
    tool.move(0, 0);
    // The main window's left edge lies 10 pixels left of the candidate's right edge.
    DragTo(tool, QPoint(110, 300));
    EXPECT_EQ(tool.x(), 100);
}

TEST_F(ToolDlgTest, DockedRightIsStoredRelativeToTheMainWindowsRightEdge)
{
    {
        TestTool tool("Dock test tool");
        tool.show();
        tool.move(0, 0);
        DragTo(tool, QPoint(705, 120)); // left edge 5 pixels right of the main window's right edge
        EXPECT_EQ(tool.pos(), QPoint(700, 120));
        EXPECT_EQ(tool.m_nSnapPosition, 2);
        tool.SavePosition();
        EXPECT_EQ(GetProfileInt("Dock test tool", "Snap position", -1), 2);
        EXPECT_EQ(GetProfileInt("Dock test tool", "X", -1), 0);
        EXPECT_EQ(GetProfileInt("Dock test tool", "Y", -1), 20);
    }
    main.move(100, 50);
    TestTool again("Dock test tool");
    again.show();
    EXPECT_EQ(again.pos(), QPoint(500, 70));
}

// A window kept left of the main window, narrower than it needs (kept at a smaller font, or before
// its texts grew), grows to the left; one wider than the room the screen leaves there (kept at a
// smaller font or on a wider screen) opens as wide as that room, as far as its least width allows.
// Either still ends at the main window's left edge.
TEST_F(ToolDlgTest, AWindowLeftOfTheMainWindowGrowsToTheLeftAsFarAsTheScreenAllows)
{
    struct Case
    {
        int kept;
        QRect at;
    };
    const Case cases[] = {
        { 150, QRect(100, 120, 200, 150) },
        { 400, QRect(0, 120, 300, 150) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        WriteProfileInt("Left tool", "Snap position", kSnapLeft);
        WriteProfileInt("Left tool", "X", -c.kept);
        WriteProfileInt("Left tool", "Y", 20);
        WriteProfileInt("Left tool", "Width", c.kept);
        WriteProfileInt("Left tool", "Height", 150);
        TestTool tool("Left tool", true);
        tool.show();
        EXPECT_EQ(tool.geometry(), c.at);
    }
}

TEST_F(ToolDlgTest, SizingFromTheLeftStopsAtTheMinimumWidthWithTheRightEdgeFixed)
{
    TestTool tool("", true);
    tool.show();
    tool.move(10, 400);
    ASSERT_TRUE(tool.StartTracking(QPoint(1, 75), QPoint(11, 475)));
    tool.TrackTo(QPoint(200, 475), false);
    EXPECT_EQ(tool.width(), 200);
    EXPECT_EQ(tool.x() + tool.width(), 210);
    tool.TrackTo(QPoint(-90, 475), false);
    EXPECT_EQ(tool.width(), 301);
    EXPECT_EQ(tool.x(), -91);
    tool.EndTracking();
    EXPECT_EQ(tool.HitZone(QPoint(tool.width() - 1, 149)), CToolDlg::EdgeRight | CToolDlg::EdgeBottom);
    EXPECT_EQ(tool.HitZone(QPoint(100, 60)), 0);
}

// Dragged onto a screen of twice the DPI, the window doubles about the pointer, and the rest of
// the drag moves it at its new size.
TEST_F(ToolDlgTest, ANewDpiDuringADragGrowsTheWindowAboutThePointer)
{
    DpiTool tool;
    tool.show();
    tool.move(100, 450);
    const QPoint start = tool.WindowRect().topLeft();
    const QPoint grip = start + QPoint(20, 10);
    ASSERT_TRUE(tool.StartTracking(QPoint(20, 10), grip));
    EXPECT_TRUE(tool.IsInSizeMove());
    tool.TrackTo(grip + QPoint(10, 0), true);
    tool.dpi = PackDpi(192, 192);
    tool.OnScreenDpiChanged(tool.dpi, grip + QPoint(10, 0));
    EXPECT_EQ(tool.WindowRect(), QRect(start + QPoint(-10, 0), QSize(400, 300)));
    tool.TrackTo(grip + QPoint(15, 0), true);
    EXPECT_EQ(tool.WindowRect(), QRect(start + QPoint(-5, 0), QSize(400, 300)));
    tool.EndTracking();
    EXPECT_FALSE(tool.IsInSizeMove());
}

// A resizable window keeps its minimum size whatever sets its size (the window system, a
// stored size), and still collapses to its caption; other windows take any size they are given.
TEST_F(ToolDlgTest, AResizableWindowKeepsItsMinimumSizeYetCollapses)
{
    TestTool tool("Least tool", true, true);
    tool.show();
    tool.resize(120, 60);
    EXPECT_EQ(tool.size(), QSize(200, 150));
    tool.Minimize(true);
    EXPECT_EQ(tool.height(), 23);
    tool.Minimize(false);
    EXPECT_EQ(tool.height(), 150);
    tool.resize(100, 300);
    EXPECT_EQ(tool.size(), QSize(200, 300));

    TestTool fixed("");
    fixed.show();
    fixed.resize(120, 60);
    EXPECT_EQ(fixed.size(), QSize(120, 60));
}

TEST_F(ToolDlgTest, CollapsingKeepsTheCaptionAndABand)
{
    TestTool tool("Collapse tool", false, true);
    tool.show();
    tool.Minimize(true);
    EXPECT_EQ(tool.height(), 23);
    EXPECT_EQ(GetProfileInt("Collapse tool", "Minimize", -1), 1);
    tool.Minimize(false);
    EXPECT_EQ(tool.height(), 150);
    QTest::mouseDClick(&tool, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    EXPECT_TRUE(tool.m_bMinimized);
}

TEST_F(ToolDlgTest, AutoHideCollapsesWhenTheCursorLeftAndReopensOnHover)
{
    WriteProfileInt("Auto hide tool", "Auto hide", 1);
    TestTool tool("Auto hide tool", false, true);
    tool.show();
    tool.move(20, 20);
    EXPECT_TRUE(tool.AutoHideTimerRunning());
    QCursor::setPos(QPoint(100, 60));
    tool.OnTimer(kTimerAutoHide);
    EXPECT_FALSE(tool.m_bMinimized);
    QCursor::setPos(QPoint(600, 500));
    tool.OnTimer(kTimerAutoHide);
    EXPECT_TRUE(tool.m_bMinimized);
    EXPECT_FALSE(tool.AutoHideTimerRunning());
    QTest::mouseMove(&tool, QPoint(50, 10));
    EXPECT_FALSE(tool.m_bMinimized);
    EXPECT_TRUE(tool.AutoHideTimerRunning());
}

TEST_F(ToolDlgTest, EnterAndEscapeDoNotCloseIt)
{
    TestTool tool("");
    tool.show();
    QTest::keyClick(&tool, Qt::Key_Escape);
    QTest::keyClick(&tool, Qt::Key_Return);
    tool.close();
    EXPECT_TRUE(tool.isVisible());
}

// Help opens the installed page of the topic, or the index when the topic has none; with no
// page installed, or no browser to show it, it says so.
TEST_F(ToolDlgTest, HelpOpensTheInstalledPageOrSaysThereIsNone)
{
    qn::test::TempDir folder;
    SetProgramFolder(folder.path());
    struct Restore
    {
        ~Restore() { SetProgramFolder({}); }
    } restore;
    RecordingUrlOpener opener;
    TestTool tool("");
    tool.m_strHelpTopic = "palbar.html";
    tool.show();
    QTest::keyClick(&tool, Qt::Key_F1);
    tool.OnCommand(kIdHelpCommand);
    EXPECT_TRUE(opener.urls.empty());
    ASSERT_EQ(fake.messages.size(), 2u);
    EXPECT_NE(fake.messages[0].find((folder.path() / "help").string()), std::string::npos)
        << fake.messages[0];

    std::filesystem::create_directory(folder.path() / "help");
    for (const char* page : { "palbar.html", "pen.html", "index.html" })
        std::ofstream(folder.path() / "help" / page) << "<html></html>";
    tool.ShowHelp("");
    tool.ShowHelp("pen.html");
    tool.ShowHelp("text.html"); // not installed: the index
    ASSERT_EQ(opener.urls.size(), 3u);
    EXPECT_TRUE(opener.urls[0].isLocalFile());
    EXPECT_TRUE(opener.urls[0].toLocalFile().endsWith("/help/palbar.html"));
    EXPECT_TRUE(opener.urls[1].toLocalFile().endsWith("/help/pen.html"));
    EXPECT_TRUE(opener.urls[2].toLocalFile().endsWith("/help/index.html"));

    // No browser takes the page: the user is told where it is.
    opener.urls.clear();
    opener.succeed = false;
    tool.ShowHelp("pen.html");
    ASSERT_EQ(opener.urls.size(), 1u);
    ASSERT_EQ(fake.messages.size(), 3u);
    EXPECT_NE(fake.messages[2].find((folder.path() / "help" / "pen.html").string()), std::string::npos)
        << fake.messages[2];
    EXPECT_NE(fake.messages[2].find("No web browser"), std::string::npos) << fake.messages[2];
}

TEST_F(ToolDlgTest, BodyIsPlainOrLinedByTheLinearInterfaceSetting)
{
    fake.colours.top = fake.colours.bottom = Rgb(128, 128, 128);
    TestTool tool("");
    tool.show();
    WriteProfileInt("", "Linear interface", 0);
    QImage plain = tool.grab().toImage();
    EXPECT_EQ(plain.pixelColor(50, 60), QColor(128, 128, 128));
    EXPECT_EQ(plain.pixelColor(50, 61), QColor(128, 128, 128));
    WriteProfileInt("", "Linear interface", 8);
    QImage lined = tool.grab().toImage();
    int a = lined.pixelColor(50, 60).red(), b = lined.pixelColor(50, 61).red();
    EXPECT_EQ(std::abs(a - b), 16);
    EXPECT_TRUE((a == 120 && b == 136) || (a == 136 && b == 120));
    WriteProfileInt("", "Linear interface", 0);
}

// A modeless window passes its keys to the main window's shortcuts unless the user types into
// a field; a modal one, such as a message box, keeps them all.
TEST_F(ToolDlgTest, KeysGoToTheMainWindowsShortcutsFromAModelessWindowUnlessTypingIntoAField)
{
    fake.acceleratorKey = Qt::Key_F2;
    struct SCase
    {
        bool modal;
        bool typing;
        int reached;
    };
    for (const SCase& c : { SCase { false, false, 1 }, SCase { false, true, 0 }, SCase { true, false, 0 } }) {
        fake.accelerators = 0;
        std::unique_ptr<CToolDlg> window;
        if (c.modal)
            window = std::make_unique<CMessageDlg>("Save?", 0, kMessageButtonsOk);
        else
            window = std::make_unique<TestTool>("");
        auto* button = new QPushButton("b", window.get());
        auto* field = new QLineEdit(window.get());
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QWidget* focus = c.typing ? static_cast<QWidget*>(field) : button;
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F2);
        QTest::keyClick(window.get(), Qt::Key_F2);
        EXPECT_EQ(fake.accelerators, c.reached * 2) << "modal " << c.modal << ", typing " << c.typing;
    }
}
