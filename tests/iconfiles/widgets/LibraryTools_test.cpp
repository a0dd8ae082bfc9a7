/*
 * Drives the library toolbar (CLibraryTools) and the library window (CLibraryDlg) against a
 * FakeLibraryHost whose document supplies the images, with settings held in a TempSettings for
 * each test. Each test builds a CLibrarySession on the host and calls OnInitDialog on the widget
 * before using it. It then acts through OnCommand, session calls or mouse clicks, and reads back
 * enabled states, menu entries, tooltips, grid selection, the info line and button colours. Before
 * each check the tests call the matching refresh (ShowLibraryState, RefreshRecentLibraries,
 * ShowLibrary or RefreshInterface), so every reading follows the session's latest state.
 */
#include "../FakeLibraryHost.h"
#include "iconfiles/widgets/IconsListCtrlWidget.h"
#include "iconfiles/widgets/LibraryDlg.h"
#include "iconfiles/widgets/LibraryTools.h"
#include "support/LanguageManager.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"
#include "ui/LanguageFolder.h"
#include "ui/WindowLayout.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// Looks a control up by its id and dereferences the result, so the id must name a control the
// window holds.
bool Enabled(const QWidget& window, int id)
{
    return qn::ui::FindControl(&window, id)->isEnabled();
}

// Reduces a menu to one command id and enabled state per action, skipping separators, so expected
// menus can be written as plain pairs.
std::vector<std::pair<int, bool>> MenuItems(const QMenu& menu)
{
    std::vector<std::pair<int, bool>> items;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            items.push_back({ qn::ui::CommandId(a), a->isEnabled() });
    return items;
}

} // namespace

TEST(LibraryTools, TheToolbarOffersWhatTheLibraryAllows)
{
    TempSettings settings;
    FakeLibraryHost host;
    host.Document({ { 16, 0xFF102030 } });
    CLibrarySession session(host);
    CLibraryTools tools(session, nullptr);
    tools.OnInitDialog();
    using T = CLibraryTools;
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool save, add, remove;
    };
    // The steps run in order on one session, each starting from the state the one before left. New
    // gives a one-icon library where Delete stays off, Add gives a second icon and turns Delete
    // on, and closing turns everything off again.
    const Step steps[] = {
        { "no library", [] {}, false, false, false },
        { "a new library of one icon", [&] { tools.OnCommand(T::kIdNew); }, true, true, false },
        { "a second icon", [&] { tools.OnCommand(T::kIdAdd); }, true, true, true },
        { "closed",
            [&] {
                host.answers["save_lib"] = IDNO;
                session.CloseLibrary();
            },
            false, false, false },
    };
    for (const Step& s : steps) {
        s.act();
        // The toolbar is refreshed from the session after every step, before its buttons are read.
        tools.ShowLibraryState();
        EXPECT_EQ(Enabled(tools, T::kIdSave), s.save) << s.what;
        EXPECT_EQ(Enabled(tools, T::kIdSaveAs), s.save) << s.what;
        EXPECT_EQ(Enabled(tools, T::kIdAdd), s.add) << s.what;
        EXPECT_EQ(Enabled(tools, T::kIdDelete), s.remove) << s.what;
    }

    // The Open drop-down: the dialog, then the recent libraries or one greyed line.
    tools.RefreshRecentLibraries();
    // With no history the menu holds the enabled Open dialog entry and one disabled placeholder
    // whose command id is 0.
    EXPECT_EQ(MenuItems(*tools.OpenMenu()),
        (std::vector<std::pair<int, bool>> { { int(T::kCmdOpenDialog), true }, { 0, false } }));
    session.History().Add("/nowhere/b.icl");
    session.History().Add("/nowhere/a.icl");
    // After two history entries the menu has three items and the first history entry carries
    // kFirstRecent; one entry is then read by its text to see the path shown as stored.
    tools.RefreshRecentLibraries();
    const auto items = MenuItems(*tools.OpenMenu());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].first, int(T::kFirstRecent));
    EXPECT_EQ(tools.OpenMenu()->actions()[2]->text().toStdString(), "/nowhere/a.icl");

    // A long path shows its last 80 characters, each whole however many bytes it takes.
    std::string letters;
    // Builds 100 two-byte UTF-8 sequences, each one character in the expected QString. The path
    // "/nowhere/" plus 100 letters plus "s.icl" is 114 characters; its last 80 are 75 letters and
    // "s.icl", shown after "...". Cutting at 80 bytes instead would split a letter in half.
    for (int i = 0; i < 100; ++i)
        letters += "\xC3\xA9";
    session.History().Add("/nowhere/" + letters + "s.icl");
    tools.RefreshRecentLibraries();
    const QString shown = tools.OpenMenu()->actions()[2]->text();
    EXPECT_EQ(shown, QString::fromUtf8("...") + QString(75, QChar(0xE9)) + QStringLiteral("s.icl"));
}

// The Add button's hint in the shipped English file says what the button does: a blank
// 48 x 48 icon joins the library and opens.
TEST(LibraryTools, TheAddButtonDoesWhatItsHintSays)
{
    TempSettings settings;
    // The English language file is copied into a temporary language folder, and the language
    // manager is made to list and select it, so the tooltip text comes from the shipped file.
    LanguageFolder folder;
    std::filesystem::copy_file(
        std::string(QN_SOURCE_DIR) + "/res/langs/English.lng", folder.Path() / "English.lng");
    g_languageManager.EnumerateLanguages("Quindel", 840);
    ASSERT_TRUE(g_languageManager.SelectLanguage("English"));
    FakeLibraryHost host;
    host.Document({ { 16, 0xFF102030 } });
    CLibrarySession session(host);
    CLibraryTools tools(session, nullptr);
    tools.OnInitDialog();
    EXPECT_EQ(qn::ui::FindControl(&tools, CLibraryTools::kIdAdd)->toolTip().toStdString(),
        "Add a blank 48 x 48 icon to the library and open it");
    tools.OnCommand(CLibraryTools::kIdNew);
    // Cleared after New so that only what the Add opens is left to check.
    host.opened.clear();
    tools.OnCommand(CLibraryTools::kIdAdd);
    ASSERT_EQ(session.Library().IconCount(), 2);
    // The added icon takes id 1 beside the document's icon 0, and is the only icon with that id.
    const auto added = session.Library().IconsWithId(1);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->m_nWidth, 48);
    EXPECT_EQ(added[0]->m_nHeight, 48);
    EXPECT_EQ(host.opened, (std::vector<int> { 1 }));
    // Resets the program folder and lists the languages again, so the global language manager does
    // not keep this test's folder for later tests.
    SetProgramFolder({});
    g_languageManager.EnumerateLanguages("Quindel", 840);
}

TEST(LibraryTools, TheWindowShowsTheLibraryAndTheChosenImage)
{
    TempSettings settings;
    FakeLibraryHost host;
    // Two images, 16 and 32 pixels, form the document's icon; New makes a library of it, so the
    // grid shows two cells and the info line stays empty until a click.
    host.Document({ { 16, 0xFF102030 }, { 32, 0xFF405060 } });
    CLibrarySession session(host);
    session.NewLibrary();
    CLibraryDlg window(session, nullptr);
    window.resize(300, 200);
    window.OnInitDialog();
    window.ShowLibrary();
    ASSERT_EQ(window.Grid()->GetItemCount(), 2);
    EXPECT_EQ(window.InfoLine()->text().toStdString(), "");
    // A click chooses at once: a Delete typed right after it meets the clicked image.
    const auto& cell = window.Grid()->Grid().Cells()[1];
    // Clicks five pixels inside the second cell; the session's selected image changes with the
    // click itself, with no further step.
    QTest::mouseClick(
        window.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.x + 5, cell.y + 5));
    EXPECT_EQ(window.InfoLine()->text().toStdString(), "ID:  0  x: 32  y: 32  bpp: 32");
    EXPECT_EQ(session.SelectedImage(), 1);

    // An added icon is the chosen image.
    session.AddIcon();
    // The new icon, with one 48 x 48 image, becomes icon 1, the third cell at index 2, and is
    // chosen.
    window.ShowLibrary();
    ASSERT_EQ(session.Library().CurrentIcon(), 1);
    EXPECT_EQ(window.Grid()->GetCurSel(), 2);
    EXPECT_EQ(window.InfoLine()->text().toStdString(), "ID:  1  x: 48  y: 48  bpp: 32");
    window.Grid()->SetCurSel(0);
    // Choosing cell 0 and double-clicking opens icon 0 in the host and makes it the current icon.
    window.OnIconDoubleClicked();
    EXPECT_EQ(host.opened.back(), 0);
    EXPECT_EQ(session.Library().CurrentIcon(), 0);

    // Delete icon right after Add icon removes the added one; the first image is chosen then.
    session.AddIcon();
    // The second Add makes icon 2; deleting the selected image removes it, leaving icons 0 and 1
    // with their sizes, and the selection falls back to cell 0.
    window.ShowLibrary();
    session.DeleteSelectedIcon(session.SelectedImage());
    window.ShowLibrary();
    ASSERT_EQ(session.Library().IconCount(), 2);
    EXPECT_EQ(session.Library().IconsWithId(0).front()->m_nWidth, 16);
    EXPECT_EQ(session.Library().IconsWithId(1).front()->m_nWidth, 48);
    EXPECT_EQ(window.Grid()->GetCurSel(), 0);
    EXPECT_EQ(session.Library().CurrentIcon(), 0);
}

// Both library windows take the interface colours the options hold whenever they refresh, as
// they do after the options' OK: the command buttons the toolbar's, the caption buttons the
// controls'.
TEST(LibraryTools, TheButtonsFollowTheInterfaceColours)
{
    TempSettings settings;
    FakeMainWindow main;
    FakeLibraryHost host;
    host.Document({ { 16, 0xFF102030 } });
    CLibrarySession session(host);
    session.NewLibrary();
    CLibraryTools tools(session, nullptr);
    tools.OnInitDialog();
    CLibraryDlg window(session, nullptr);
    window.OnInitDialog();

    // The global toolbar colour is kept and put back after both refreshes, so later tests see the
    // old value. The buttons keep the colours taken at refresh, which the checks below read after
    // the restore.
    const COLORREF toolbarBefore = g_toolbarColor;
    main.colours.controls = 0x203040;
    main.colours.onControls = 0x506070;
    main.colours.onToolbar = 0x8090A0;
    g_toolbarColor = 0xB0C0D0;
    tools.RefreshInterface();
    window.RefreshInterface();
    g_toolbarColor = toolbarBefore;

    using T = CLibraryTools;
    struct Case
    {
        const QWidget* window;
        int id;
        COLORREF face, hot;
    };
    // Each command button of the toolbar takes the toolbar colour as face and onToolbar as hot
    // face; the close and caption buttons of both windows take controls and onControls.
    const Case cases[] = {
        { &tools, T::kIdNew, 0xB0C0D0, 0x8090A0 },
        { &tools, T::kIdOpen, 0xB0C0D0, 0x8090A0 },
        { &tools, T::kIdSave, 0xB0C0D0, 0x8090A0 },
        { &tools, T::kIdSaveAs, 0xB0C0D0, 0x8090A0 },
        { &tools, T::kIdAdd, 0xB0C0D0, 0x8090A0 },
        { &tools, T::kIdDelete, 0xB0C0D0, 0x8090A0 },
        { &tools, qn::ui::kIdCloseButton, 0x203040, 0x506070 },
        { &window, qn::ui::kIdCloseButton, 0x203040, 0x506070 },
        { &window, qn::ui::kIdCaptionButton, 0x203040, 0x506070 },
    };
    for (const Case& c : cases) {
        const auto* button = qn::ui::LayoutControl<CButtonST>(c.window, c.id);
        EXPECT_EQ(button->GetFaceColor(), c.face) << c.window->windowTitle().toStdString() << " " << c.id;
        EXPECT_EQ(button->GetHotFaceColor(), c.hot) << c.window->windowTitle().toStdString() << " " << c.id;
    }
}
