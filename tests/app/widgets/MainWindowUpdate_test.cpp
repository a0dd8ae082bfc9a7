/*
 * Tests the main window's check for a newer version against a local HTTPS server started with a
 * fixed reply and, optionally, an answer held until Release(). Open sets the start-up check flag
 * and points the window's update service at that server; Messages installs a runner that records
 * every shown box's label texts into shown and closes each box with one fixed answer. The tests
 * cover three things: the event loop keeps running while the answer is held, who asked decides
 * what is told, and closing the window leaves no box behind.
 */
#include "app/CommandIds.h"
#include "app/DocumentPorts.h"
#include "app/QuindelDlg.h"
#include "app/UpdateCheck.h"
#include "app/widgets/MainWindowFixture.h"
#include "testutil/HttpsServer.h"
#include "ui/FakeMainWindow.h"
#include "ui/MessageDlg.h"
#include "ui/Ports.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

class MainWindowUpdateTest : public MainWindowFixture
{
protected:
    // The window without its own start-up check, asking server.
    std::unique_ptr<CQuindelDlgWidget> Open(const qn::test::HttpsServer& server, bool checkAtStartup)
    {
        // The flag is set before OpenWindow, so it is already in place while the window is built;
        // the start-up cases below rely on this and never run the command.
        CQuindelDlg::CheckUpdateAtStartup(checkAtStartup ? 1 : 0);
        return OpenWindow(
            [&](CQuindelDlgWidget& w) { w.SetUpdateService(server.Url("/"), server.Authority()); });
    }

    // Every text of the message boxes shown, answered with answer.
    ScriptedRunner Messages(int answer)
    {
        // All labels of one box are joined into one string, each followed by "|". Labels "A" and
        // "B" give "A|B|", so the tests search it for a substring instead of comparing whole
        // texts.
        return ScriptedRunner([this, answer](QDialog& box) {
            std::string text;
            for (QLabel* label : box.findChildren<QLabel*>())
                text += label->text().toStdString() + "|";
            shown.push_back(text);
            box.done(answer);
        });
    }

    // One entry per box, in the order shown; the fixture outlives each case of a loop, so
    // WhoAskedDecidesWhatIsTold clears it per case.
    std::vector<std::string> shown;
};

// The server holds its answer until the test lets it go (or a minute has passed): a window that
// waited for the answer would take no event of its own meanwhile, and the answer would have gone
// by the time it did. (How quickly it answers is the benchmark's business, not a test's.)
TEST_F(MainWindowUpdateTest, UiKeepsRunningWhileTheServerHoldsItsAnswer)
{
    qn::test::HttpsServer server({ "--version-reply", "11.2", "--version-hold", "release" });
    ASSERT_TRUE(server.Running());
    auto w = Open(server, false);
    RecordingUrlOpener opener;
    auto runner = Messages(IDYES);

    // The ticker starts only after the request has reached the server, so each tick proves that
    // the event loop ran while the answer was still held.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    w->RunCommandDialog(kCmdCheckForUpdates);
    EXPECT_TRUE(w->UpdateCheckRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.Requests().empty(); }, 60000));
    ticker.start();
    // Three ticks at 10 ms take at least about 30 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 60000));
    // A window that blocked on the request would let the ticks through only after the hold ended,
    // and by then the server would have answered.
    EXPECT_FALSE(server.Answered()) << "the window stood still until the server's hold ran out";
    EXPECT_TRUE(w->UpdateCheckRunning());
    EXPECT_EQ(runner.runs, 0);
    server.Release();
    // With IDYES to the box, the window hands the download page to the recording opener checked
    // below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.runs > 0; }, 60000));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("New version 11.2 is available. Open the download page?"), std::string::npos) << shown[0];
    ASSERT_EQ(opener.urls.size(), 1u);
    EXPECT_EQ(opener.urls[0].toString().toStdString(), "https://www.quindel-nemi.example/icon-editor/download/?nemi");
}

TEST_F(MainWindowUpdateTest, WhoAskedDecidesWhatIsTold)
{
    struct SCase
    {
        const char* reply;
        bool atStartup;
        const char* expected; // nullptr: nothing shown
    };
    // Startup checks show a box only for a newer version; a check the user asked for also reports
    // "up to date" and failures. The reply "<html>" is not a version.
    const SCase cases[] = {
        { "11.1", false, "Your version is up to date." },
        { "11.1", true, nullptr },
        { "11.2", true, "New version 11.2 is available. Open the download page?" },
        { "<html>", false, "Error occured while checking new version. Open the download page?" },
        { "<html>", true, nullptr },
    };
    for (const SCase& c : cases) {
        qn::test::HttpsServer server({ "--version-reply", c.reply });
        ASSERT_TRUE(server.Running());
        shown.clear();
        auto w = Open(server, c.atStartup);
        RecordingUrlOpener opener;
        // IDNO declines the download page, so no case may leave a URL in the opener.
        auto runner = Messages(IDNO);
        if (!c.atStartup)
            w->RunCommandDialog(kCmdCheckForUpdates);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server.Requests().empty(); }, 10000)) << c.reply;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->UpdateCheckRunning(); }, 10000));
        // Gives a box that would follow the end of the check time to show up before the texts are
        // counted.
        QTest::qWait(50);
        if (c.expected) {
            ASSERT_EQ(shown.size(), 1u) << c.reply;
            EXPECT_NE(shown[0].find(c.expected), std::string::npos) << shown[0];
        } else {
            EXPECT_TRUE(shown.empty()) << c.reply << ": " << (shown.empty() ? "" : shown[0]);
        }
        EXPECT_TRUE(opener.urls.empty());
    }
}

TEST_F(MainWindowUpdateTest, ClosingTheWindowStopsTheCheck)
{
    qn::test::HttpsServer server({ "--version-reply", "11.2", "--version-hold", "release" });
    ASSERT_TRUE(server.Running());
    auto w = Open(server, false);
    auto runner = Messages(IDNO);
    w->RunCommandDialog(kCmdCheckForUpdates);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.Requests().empty(); }, 60000));
    // Closing does not wait for the answer the server still holds.
    w.reset();
    EXPECT_FALSE(server.Answered()) << "closing waited until the server's hold ran out";
    server.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Answered(); }, 60000));
    // After the released answer is sent, this short wait gives a destroyed check any chance to
    // show a box; none may appear.
    QTest::qWait(100);
    EXPECT_EQ(runner.runs, 0);
}

} // namespace
