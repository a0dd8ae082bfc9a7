// How often the main window paints as it first shows, counted on a real X server where the
// window system's own exposure and configuration arrive.
#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/Startup.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "ui/ButtonStyle.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

// Counts the paints of the window itself: every pass that repaints any part of it paints it.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == m_window && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget* m_window;
};

// Runs the event loop long enough for button fades and posted notices to have played out.
void Settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class MainWindowPaints : public MainWindowFixture
{
};

TEST_F(MainWindowPaints, OnceAsItShows)
{
    // A returning user's settings place the window; the pointer stays off it, so nothing hovers.
    const SDesktopFolders desktop { m_runtime.path() / "data", m_runtime.path() / "config" };
    CQuindelApp::PrepareSettings(
        { "quindel-nemi" }, { 0, 0, 1280, 1024, true }, "/usr/bin/quindel-nemi", desktop);
    QCursor::setPos(0, 0);
    CQuindelDlgWidget window({ "quindel-nemi" }, "/home/user");
    PaintCounter counter(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    Settle();
    EXPECT_EQ(counter.paints, 1);
}

// After that, each change the user makes paints the window once, whatever it changed.
TEST_F(MainWindowPaints, OncePerChange)
{
    QCursor::setPos(0, 0);
    CQuindelDlgWidget window({ "quindel-nemi" }, "/home/user");
    window.show();
    // The window system activates the window when it likes; its caption repaints then.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    Settle();
    PaintCounter counter(&window);
    // The image becomes 16 x 16: the size text, the canvas and the strip change together.
    window.OnCommand(kCmdImageSize16);
    Settle();
    ASSERT_EQ(window.Document().GetCurrentImage()->GetWidth(), 16);
    EXPECT_EQ(counter.paints, 1);
    // A switch's button fades into its new state, repainting its own square at each step;
    // without fading, the switch paints once too.
    const int fade = g_fadeInterface;
    g_fadeInterface = 0;
    counter.paints = 0;
    window.OnCommand(kCmdAntiAliasing);
    Settle();
    EXPECT_EQ(counter.paints, 1);
    g_fadeInterface = fade;
}

} // namespace
