// The about box, the splash window and the file associations dialog, opened as the main
// window opens them.

#include "app/CommandIds.h"
#include "app/FakeDocumentHost.h"
#include "app/FileTypes.h"
#include "app/QuindelDlg.h"
#include "app/widgets/AboutDlg.h"
#include "app/widgets/AssociateDlg.h"
#include "app/widgets/MainWindowFixture.h"
#include "support/IniFile.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/IconSlider.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"
#include "ui/Ports.h"
#include "ui/WindowLayout.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QProcess>
#include <QWindow>
#include <fstream>
#include <set>
#include <sstream>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

using ProgramWindowsTest = MainWindowFixture;

// Each case runs the About command once. The scripted callback gets the modal box, checks its
// scrolling, painted text and Enter handling, then closes it with that case's action. Both the Esc
// key and the close button must end the box with result 1.
TEST_F(ProgramWindowsTest, AboutBoxScrollsItsCreditsAndClosesOnEscOrItsButtonOnly)
{
    auto w = OpenWindow();
    // Pairs a label, printed when a check fails, with the action that should close the box.
    struct SCase
    {
        const char* what;
        std::function<void(CAboutDlg&)> act;
    };
    const SCase cases[] = {
        { "Esc", [](CAboutDlg& box) { QTest::keyClick(&box, Qt::Key_Escape); } },
        { "close button", [](CAboutDlg& box) { qn::ui::LayoutControl<CButtonST>(&box, qn::ui::kIdCloseButton)->click(); } },
    };
    for (const SCase& c : cases) {
        // Read inside the callback while the box still exists; the command has returned by the
        // time the checks below run.
        int result = -1;
        // Set only at the end of the callback, so a command that opened no box, or a callback
        // stopped early by a failed assertion, fails the check after the command.
        bool checked = false;
        ScriptedRunner runner([&](QDialog& dialog) {
            auto* box = qobject_cast<CAboutDlg*>(&dialog);
            ASSERT_NE(box, nullptr);
            CAboutDib& picture = *box->Picture();
            EXPECT_TRUE(picture.Animating());
            // Each timer tick moves the scroll offset up by one. So 400 ticks from a start of 300
            // must leave -100.
            const int start = picture.Scroll().Offset();
            for (int i = 0; i < 400; ++i)
                picture.OnTimer();
            EXPECT_EQ(picture.Scroll().Offset(), start - 400);
            // Text is on the picture once it has risen into view, and never in its leftmost columns.
            picture.grab(); // one paint
            ASSERT_FALSE(picture.Frame().isNull()) << picture.size().width() << "x" << picture.size().height()
                                                   << " offset " << picture.Scroll().Offset();
            const QImage frame = picture.Frame();
            // The bare background, scaled to the frame's size and converted to ARGB32, so that any
            // pixel differing from the frame is drawn text.
            QImage clean = AboutPicture().scaled(frame.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
            bool textDrawn = false;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    if (frame.pixel(x, y) != clean.pixel(x, y)) {
                        textDrawn = true;
                        // Every differing pixel must lie at or to the right of the first text
                        // column, not only the first one found.
                        EXPECT_GE(x, kAboutTextFirstColumn);
                    }
            EXPECT_TRUE(textDrawn);
            // Return is pressed before the closing action, so a box that closed on Enter fails the
            // visibility check below.
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_TRUE(box->isVisible()) << "Enter leaves the box open";
            c.act(*box);
            result = box->result();
            checked = true;
        });
        w->RunCommandDialog(kCmdAbout);
        EXPECT_TRUE(checked) << c.what;
        EXPECT_EQ(result, 1) << c.what;
    }
}

// Exit with no unsaved changes shows the splash. A click on link 0 opens one address and leaves
// the splash open; a click in the top strip closes it with result 1.
TEST_F(ProgramWindowsTest, SplashShowsOnExitUntilClosedAndItsPictureActs)
{
    auto w = OpenWindow();
    RecordingUrlOpener opener;
    std::vector<std::string> seen;
    ScriptedRunner runner([&](QDialog& dialog) {
        auto* splash = qobject_cast<CSplashDlg*>(&dialog);
        ASSERT_NE(splash, nullptr);
        CAboutBitmap& picture = *splash->Picture();
        // Link 0, then the close strip at the top.
        QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(300, 210));
        EXPECT_TRUE(splash->isVisible());
        QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(200, 20));
        seen.push_back(splash->isVisible() ? "open" : "closed");
        EXPECT_EQ(splash->result(), 1);
    });
    // With the modified flag cleared, exit asks no question, so the only dialog the runner sees is
    // the splash.
    w->Document().m_bModified = false;
    EXPECT_TRUE(w->OnExit());
    // One entry, written after the second click, shows the splash ran once and that click closed
    // it.
    EXPECT_EQ(seen, std::vector<std::string> { "closed" });
    // Exactly one address: the link click opened it, and the closing click opened none.
    ASSERT_EQ(opener.urls.size(), 1u);
    EXPECT_EQ(opener.urls[0].toString().toStdString(), "https://www.quindel-nemi.example/icon-editor/versions/?discount=spl_nemi");
}

// Under the test switch every link of the splash picture opens the test host, the collections'
// fixed address as well as the program's own pages.
TEST_F(ProgramWindowsTest, SplashLinksOpenTheTestHostUnderTheTestSwitch)
{
    auto w = OpenWindow();
    struct SCase
    {
        bool testMode;
        int link;
        const char* url;
    };
    const SCase cases[] = {
        { false, 3, "https://www.icon-collections.example/" },
        { true, 3, "https://test.icon-collections.example/" },
        { true, 1, "https://test.quindel-nemi.example/stock-icons/?discount=spl_nemi" },
    };
    for (const SCase& c : cases) {
        RecordingUrlOpener opener;
        // The switch is a global. It is set for each case and cleared after the splash returns, so
        // the next case and later tests start with it off.
        g_bTestMode = c.testMode;
        ScriptedRunner runner([&](QDialog& dialog) {
            auto* splash = qobject_cast<CSplashDlg*>(&dialog);
            ASSERT_NE(splash, nullptr);
            // The click lands at the middle of the link's area; for example, left 100 and right
            // 200 give x 150.
            const SSplashLinkArea a = SplashLinkArea(c.link);
            QTest::mouseClick(splash->Picture(), Qt::LeftButton, {},
                QPoint((a.left + a.right) / 2, (a.top + a.bottom) / 2));
            // Closes the splash so that RunSplash returns and the recorded address can be checked.
            splash->done(0);
        });
        w->RunSplash();
        g_bTestMode = false;
        ASSERT_EQ(opener.urls.size(), 1u) << c.link;
        EXPECT_EQ(opener.urls[0].toString().toStdString(), c.url) << c.testMode << " " << c.link;
    }
}

// A click anywhere in the top 54 rows closes the splash window, wherever it lands: on the bare
// picture, on the product line written over it, or on its close button. The clicks go to the
// window as the window system delivers them, so whatever lies on top takes them.
TEST_F(ProgramWindowsTest, SplashClosesOnAClickAnywhereInItsTopRows)
{
    auto w = OpenWindow();
    RecordingUrlOpener opener;
    struct SCase
    {
        const char* where;
        QPoint at; // in the window
    };
    const SCase cases[] = {
        { "the product line", QPoint(40, 18) },
        { "the product line's far end", QPoint(300, 14) },
        { "the picture above the line", QPoint(200, 3) },
        { "the picture's last close row", QPoint(120, 53) },
        { "the close button", QPoint(462, 16) },
    };
    for (const SCase& c : cases) {
        std::vector<std::string> seen;
        ScriptedRunner runner([&](QDialog& dialog) {
            auto* splash = qobject_cast<CSplashDlg*>(&dialog);
            ASSERT_NE(splash, nullptr);
            // The picture sits at the window's origin, so the window points of the cases are also
            // picture points.
            ASSERT_EQ(splash->Picture()->mapTo(splash, QPoint(0, 0)), QPoint(0, 0));
            QWindow* window = splash->windowHandle();
            ASSERT_NE(window, nullptr);
            // The click goes through the QWindow, so Qt delivers it to whichever child widget lies
            // under the point, as a real click would be.
            QTest::mouseClick(window, Qt::LeftButton, {}, c.at);
            seen.push_back(splash->isVisible() ? "open" : "closed");
            // Closing a splash that stayed open keeps a failing case from leaving the modal loop
            // running.
            if (splash->isVisible())
                splash->done(0);
        });
        w->RunSplash();
        EXPECT_EQ(seen, std::vector<std::string> { "closed" }) << c.where;
    }
    // None of the top-row clicks may open a link, wherever it landed.
    EXPECT_TRUE(opener.urls.empty());
}

// Each panel of the splash picture holds its texts inside its frame: nothing of their ink on
// the frame or beside it, and some of it inside.
TEST(SplashPicture, PanelsHoldTheirTexts)
{
    const QImage picture = SplashPicture();
    const auto dark = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        // A pixel counts as ink when none of its channels reaches 0x70.
        return std::max({ c.red(), c.green(), c.blue() }) < 0x70;
    };
    // One fixed panel plus the areas of links 0, 1 and 3. Their right and bottom edges are stepped
    // back by one because QRect built from two points includes both corners.
    std::vector<QRect> panels { QRect(QPoint(395, 204), QPoint(459, 233)) };
    for (int link : { 0, 1, 3 }) {
        const SSplashLinkArea a = SplashLinkArea(link);
        panels.push_back(QRect(QPoint(a.left, a.top), QPoint(a.right - 1, a.bottom - 1)));
    }
    for (const QRect& panel : panels) {
        // Dark pixels up to 3 in from the panel's edge or up to 6 beyond it, clipped to the
        // picture, count as outside; only the shrunken inside may hold ink.
        const QRect inside = panel.adjusted(3, 3, -3, -3);
        const QRect around = panel.adjusted(-6, -6, 6, 6) & picture.rect();
        int inked = 0, outside = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                if (dark(x, y))
                    ++(inside.contains(x, y) ? inked : outside);
        EXPECT_GT(inked, 0) << panel.x() << "," << panel.y();
        EXPECT_EQ(outside, 0) << panel.x() << "," << panel.y();
    }
}

// The splash command shows the picture window and leaves the program running; asked for
// again while it is open, it opens no second one.
TEST_F(ProgramWindowsTest, SplashCommandShowsOneSplashAndKeepsTheWindow)
{
    auto w = OpenWindow();
    int splashes = 0;
    ScriptedRunner runner([&](QDialog& dialog) {
        // Any other dialog is cancelled and counted for nothing.
        if (!qobject_cast<CSplashDlg*>(&dialog))
            return dialog.done(IDCANCEL);
        ++splashes;
        // The command again while the splash is open; the count after the first command shows it
        // opened no nested splash.
        w->OnCommand(kCmdShowSplash);
        dialog.done(1);
    });
    w->OnCommand(kCmdShowSplash);
    EXPECT_EQ(splashes, 1);
    EXPECT_TRUE(w->isVisible());
    // Once the first splash has closed, the command opens a new one.
    w->OnCommand(kCmdShowSplash);
    EXPECT_EQ(splashes, 2);
}

TEST_F(ProgramWindowsTest, SplashDoesNotShowWhenExitIsCancelled)
{
    auto w = OpenWindow();
    std::vector<std::string> kinds;
    ScriptedRunner runner([&](QDialog& dialog) {
        kinds.push_back(qobject_cast<CSplashDlg*>(&dialog) ? "splash" : "question");
        dialog.done(IDCANCEL);
    });
    // Marks the document modified, so exit must ask before anything else.
    qn::test::EditDocument(w->Document());
    // Cancelling the question cancels exit, and the splash never shows.
    EXPECT_FALSE(w->OnExit());
    EXPECT_EQ(kinds, std::vector<std::string> { "question" });
}

// The caption icon's menu leaves the program through the same questions as the File menu.
TEST_F(ProgramWindowsTest, CaptionMenuExitAsksAboutUnsavedWorkFirst)
{
    auto w = OpenWindow();
    std::vector<std::string> kinds;
    ScriptedRunner runner([&](QDialog& dialog) {
        kinds.push_back(qobject_cast<CSplashDlg*>(&dialog) ? "splash" : "question");
        // Questions are cancelled and the splash is accepted with 1.
        dialog.done(kinds.back() == "question" ? IDCANCEL : 1);
    });
    qn::test::EditDocument(w->Document());
    w->RunCommandDialog(kCmdExit);
    EXPECT_EQ(kinds, std::vector<std::string> { "question" });
    EXPECT_TRUE(w->isVisible());
    // With nothing unsaved, the second Exit asks nothing; it shows the splash and hides the
    // window.
    w->Document().m_bModified = false;
    w->RunCommandDialog(kCmdExit);
    EXPECT_EQ(kinds, (std::vector<std::string> { "question", "splash" }));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ProgramWindowsTest, AssociationsDialogTicksTypesAsTheDesktopSeesThem)
{
    const qn::test::TempDir home;
    const SDesktopFolders folders { home / "data", home / "config" };
    // The XDG variables point both the registration and xdg-mime at the temporary folders.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folders.dataHome.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folders.configHome.string()));
    ASSERT_TRUE(RegisterDesktopFiles("/usr/bin/quindel-nemi", folders));
    // Another program is the default for icons and cursors before.
    {
        std::ofstream viewer(folders.dataHome / "applications" / "viewer.desktop");
        viewer << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/bin/true %F\n"
                  "MimeType=image/vnd.microsoft.icon;image/x-win-bitmap;\n";
    }
    for (const char* mime : { "image/vnd.microsoft.icon", "image/x-win-bitmap" })
        ASSERT_TRUE(WriteDefaultHandler(folders.MimeAppsList(), mime, "viewer.desktop"));
    // Asks xdg-mime for the default handler of a type, waiting up to ten seconds. The answer is
    // trimmed of its newline, and is empty if the tool gives no output.
    auto xdgDefault = [](const char* mime) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), { QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(mime) });
        query.waitForFinished(10000);
        return query.readAllStandardOutput().trimmed().toStdString();
    };
    auto w = OpenWindow();
    // .cur is ticked, then unticked again.
    for (bool tick : { true, false }) {
        bool wasTicked = !tick;
        ScriptedRunner runner([&](QDialog& dialog) {
            auto* associations = qobject_cast<CAssociateDlg*>(&dialog);
            ASSERT_NE(associations, nullptr);
            CButtonST* cur = associations->Toggle(1);
            // Records the box's state before the click: unticked on the first pass, ticked on the
            // second.
            wasTicked = cur->GetCheck();
            EXPECT_TRUE(cur->isEnabled());
            cur->click();
            qn::ui::LayoutControl<CButtonST>(associations, qn::ui::kIdOk)->click();
        });
        w->RunCommandDialog(kCmdAssociations);
        EXPECT_EQ(wasTicked, !tick);
        // Only the ticked type moves to the program and back to the viewer; the other type stays
        // with the viewer throughout.
        EXPECT_EQ(xdgDefault("image/x-win-bitmap"), tick ? "quindel-nemi.desktop" : "viewer.desktop");
        EXPECT_EQ(xdgDefault("image/vnd.microsoft.icon"), "viewer.desktop");
    }
    // Cleared so later tests see the environment without the temporary folders.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
}

} // namespace

namespace {

// Every control of the main window that a user can point at explains itself in the shipped
// English file, and the help topics the windows name are pages that ship.
TEST_F(ProgramWindowsTest, EveryMainWindowControlHasAHintAndEveryTopicAPage)
{
    const std::string english = std::string(QN_SOURCE_DIR) + "/res/langs/English.lng";
    CIniFile file(english, false, false);
    std::set<int> hinted;
    // Reads hint_0, hint_1 and so on, stopping at the first key that is missing or empty, so a gap
    // in the numbering ends the scan.
    for (int n = 0;; ++n) {
        const std::string value = file.GetString("Main", ("hint_" + std::to_string(n)).c_str(), "");
        if (value.empty())
            break;
        // Drops the text after the last comma and reads the rest as comma-separated ids; for
        // example, "12,13,Text" gives 12 and 13. A value with no comma is read whole.
        std::stringstream ids(value.substr(0, value.rfind(',')));
        for (std::string id; std::getline(ids, id, ',');)
            hinted.insert(std::atoi(id.c_str()));
    }
    auto w = OpenWindow();
    // Runs pending events so the window's children are in place before they are listed.
    QApplication::processEvents();
    std::vector<int> missing;
    for (QWidget* control : w->findChildren<QWidget*>()) {
        const int id = qn::ui::ControlId(control);
        // Buttons and sliders of any kind count, as do the canvas, the image strip and the zoom
        // list, which are matched by id.
        const bool pointable = qobject_cast<QAbstractButton*>(control) || qobject_cast<QAbstractSlider*>(control)
            || qobject_cast<CIconSlider*>(control) || id == kIdCanvas || id == kIdImageStrip || id == kIdZoomList;
        // Only direct children of the main window with a positive id are checked.
        if (id > 0 && pointable && control->parentWidget() == w.get() && !hinted.count(id))
            missing.push_back(id);
    }
    // Reports the first control without a hint, or 0 when every control has one.
    EXPECT_TRUE(missing.empty()) << "first control without a hint: " << (missing.empty() ? 0 : missing[0]);

    // Each named help topic must exist as a regular file in the help folder of the source tree.
    for (const char* topic : { "index.html", "assoc.html", "icons.html", "options.html", "palbar.html", "pen.html",
             "text.html", "grad.html", "searchicon.html", "impicon.html", "plugin.html", "hoskel.html" })
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(QN_SOURCE_DIR) + "/res/help/" + topic)) << topic;
}

} // namespace
