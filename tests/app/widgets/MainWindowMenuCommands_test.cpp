#include "MainWindowFixture.h"
#include "MenuActions.h"
#include "app/QuindelDlg.h"
#include "app/widgets/MainMenuBar.h"
#include "iconfiles/IconBytes.h"
#include "iconfiles/SharedGroupExecutable.h"
#include "support/LanguageManager.h"
#include "testutil/TempDir.h"
#include "ui/ColourPopupCells.h"
#include "ui/ControlId.h"
#include "ui/FakeMainWindow.h"
#include "ui/LanguageFolder.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <fstream>

namespace {

using MainWindowMenuCommands = MainWindowFixture;

// Choosing a language translates the menu bar at once, keeps the languages' own names and
// marks the chosen one; the web links then take the language's part of the address.
TEST_F(MainWindowMenuCommands, LanguageItemsTranslateTheMenuAndTheLinksFollow)
{
    LanguageFolder folder;
    folder.Add("Testish",
        "url_suffix=te\n[Main_menu]\n0+32881=Fichier\n32881=Nouvelle icone\n33300=Anglais\n"
        "[Main]\n0=Fenetre\n1163=Taille du stylo\n[Msg]\nhistory=Recentes\n");
    InitProgramGlobals();
    auto w = OpenWindow();
    QMenuBar* bar = w->MainMenu();
    ASSERT_NE(bar, nullptr);
    QAction* language = ActionOf(bar, 33300);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->text(), "Testish");
    EXPECT_FALSE(language->isChecked());

    const QString caption = w->windowTitle();
    language->trigger();
    EXPECT_EQ(g_languageManager.FindLanguage(""), 0);
    EXPECT_EQ(static_cast<QLabel*>(qn::ui::FindControl(w.get(), qn::app::kIdPenSizeLabel))->text(),
        "Taille du stylo");
    EXPECT_EQ(w->windowTitle(), caption) << "the caption names the document";
    EXPECT_EQ(bar->actions().at(0)->text(), "Fichier");
    EXPECT_EQ(ActionOf(bar, 32881)->text(), "Nouvelle icone");
    EXPECT_EQ(g_colourHistoryText, "Recentes") << "the colour popups' history rows";
    language = ActionOf(bar, 33300);
    EXPECT_EQ(language->text(), "Testish");
    EXPECT_TRUE(language->isChecked());

    RecordingUrlOpener opener;
    ActionOf(bar, 32903)->trigger();
    ASSERT_EQ(opener.urls.size(), 1u);
    EXPECT_EQ(opener.urls[0].toString(), "https://www.quindel-nemi.example/te/support/?discount=ico-qnd");
}

// The recent-file pop-ups of the File menu list the document's recent lists.
TEST_F(MainWindowMenuCommands, HistoryPopupsListTheRecentFiles)
{
    auto w = OpenWindow();
    QMenuBar* bar = w->MainMenu();
    EXPECT_FALSE(ActionOf(bar, 30000)->isEnabled()) << "an empty list shows its disabled text";
    EXPECT_EQ(ActionOf(bar, 30000)->text(), "-- no icons --");
    EXPECT_EQ(ActionOf(bar, 30200)->text(), "-- no executables --");
    w->Document().m_iconsHistory.Add("/icons/b.ico");
    w->Document().m_iconsHistory.Add("/icons/a.ico");
    w->RecentFilesChanged();
    EXPECT_EQ(ActionOf(bar, 30000), nullptr);
    ASSERT_NE(ActionOf(bar, 30002), nullptr);
    EXPECT_EQ(ActionOf(bar, 30001)->text(), "/icons/a.ico");
    EXPECT_NE(ActionOf(bar, 30100), nullptr) << "the cursors' list is still empty";

    // Long paths are shown by their end, as in the Open drop-down.
    const std::string deep = "/" + std::string(90, 'd') + "/c.cur";
    w->Document().m_cursorsHistory.Add(deep);
    w->RecentFilesChanged();
    EXPECT_EQ(ActionOf(bar, 30101)->text().toStdString(), "..." + deep.substr(deep.size() - 80));
}

// Each recent file shows its own first icon, small, in the Open drop-down and the File menu
// alike; a file whose icon cannot be read shows none.
TEST_F(MainWindowMenuCommands, RecentFilesShowTheirOwnIcons)
{
    qn::test::TempDir dir;
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return (dir / name).string();
    };
    struct Case
    {
        const char* what;
        CHistoryList CQuindelDlg::*list;
        std::string path;
        int dropDownId;
        int fileMenuId;
        QRgb colour; // 0: no icon
    };
    const Case cases[] = {
        { "icon", &CQuindelDlg::m_iconsHistory,
            write("a.ico", qn::test::MakeIconFile({ { 32, 32, 0xFF0000FF }, { 16, 16, 0xFF20C040 } })), 256,
            30001, 0xFF20C040 },
        { "cursor", &CQuindelDlg::m_cursorsHistory,
            write("a.cur", qn::test::MakeIconFile({ { 16, 16, 0xFFC02040 } }, 2)), 512, 30101, 0xFFC02040 },
        { "executable", &CQuindelDlg::m_executablesHistory,
            write("a.dll", qn::test::MakeSharedGroupExecutable({})), 768, 30201, 0xFF3080C0 },
        { "file without an icon", &CQuindelDlg::m_iconsHistory, write("b.ico", { 'n', 'o' }), 256, 30001, 0 },
    };
    auto w = OpenWindow();
    for (const Case& c : cases) {
        (w->Document().*c.list).Add(c.path);
        w->RecentFilesChanged();
        for (QAction* item :
            { ActionOf(w->RecentMenu(), c.dropDownId), ActionOf(w->MainMenu(), c.fileMenuId) }) {
            ASSERT_NE(item, nullptr) << c.what;
            EXPECT_EQ(item->text().toStdString(), c.path) << c.what;
            // The File menu reads the icons as its pop-up opens.
            for (QObject* holder : item->associatedObjects())
                if (auto* menu = qobject_cast<QMenu*>(holder))
                    emit menu->aboutToShow();
            if (c.colour == 0) {
                EXPECT_TRUE(item->icon().isNull()) << c.what;
                continue;
            }
            const QImage icon = item->icon().pixmap(16, 16).toImage();
            ASSERT_FALSE(icon.isNull()) << c.what;
            EXPECT_EQ(icon.pixel(8, 8), c.colour) << c.what;
        }
    }
}

// Custom size and dithering open their dialogs, from the menu bar and from the buttons'
// drop-downs alike.
TEST_F(MainWindowMenuCommands, CustomSizeAndDitheringAreOfferedEverywhere)
{
    auto w = OpenWindow();
    for (int id : { 32964, 32968 }) {
        QAction* item = ActionOf(w->MainMenu(), id);
        ASSERT_NE(item, nullptr) << id;
        emit qn::app::FindMenuOf(w->MainMenu(), id)->aboutToShow();
        EXPECT_TRUE(item->isEnabled()) << id;
    }
    int found = 0;
    for (QMenu* menu : w->findChildren<QMenu*>()) {
        for (int id : { 32777, 32782 }) {
            if (QAction* item = ActionOf(menu, id)) {
                ++found;
                EXPECT_TRUE(item->isEnabled()) << id;
            }
        }
        if (QAction* depth = ActionOf(menu, 32776)) {
            EXPECT_TRUE(depth->isEnabled());
        }
    }
    EXPECT_EQ(found, 2);
}

// The strip's context menu takes the main menu's texts.
TEST_F(MainWindowMenuCommands, StripMenuIsTranslated)
{
    LanguageFolder folder;
    folder.Add("Testish", "[Main_menu]\n33019=Formate anlegen\n32935=Verdoppeln\n");
    InitProgramGlobals();
    ASSERT_TRUE(g_languageManager.SelectLanguage("Testish"));
    QWidget owner;
    std::unique_ptr<QMenu> menu = qn::app::BuildStripMenu(&owner);
    ASSERT_NE(ActionOf(menu.get(), 33019), nullptr);
    EXPECT_EQ(ActionOf(menu.get(), 33019)->text(), "Formate anlegen");
    EXPECT_EQ(ActionOf(menu.get(), 32935)->text(), "Verdoppeln");
    InitProgramGlobals();
}

// The pull-downs' items are made once the window is up, before its first picture, and
// translated with their titles; asked for sooner, they are made there and then.
TEST_F(MainWindowMenuCommands, TheMenusItemsComeTranslatedOnceTheWindowIsUpOrWhenAskedFor)
{
    LanguageFolder folder;
    folder.Add("Testish", "[Main_menu]\n0+32881=Fichier\n32881=Nouvelle icone\n");
    InitProgramGlobals();
    ASSERT_TRUE(g_languageManager.SelectLanguage("Testish"));
    auto asIs = [](CQuindelDlgWidget& window) {
        return qn::ui::FindControl(&window, qn::app::kIdMenuPlaceholder)->findChild<QMenuBar*>();
    };

    auto w = std::make_unique<CQuindelDlgWidget>(std::vector<std::string> { "quindel-nemi" }, "/home/user");
    w->show();
    QMenuBar* bar = asIs(*w);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(qn::app::HasMainMenuItems(bar)) << "the window appears without them";
    QApplication::processEvents();
    ASSERT_TRUE(qn::app::HasMainMenuItems(bar));
    EXPECT_EQ(bar->actions().at(0)->text(), "Fichier");
    EXPECT_EQ(ActionOf(bar, 32881)->text(), "Nouvelle icone");
    EXPECT_EQ(ActionOf(bar, 33300)->text(), "Testish") << "the languages are listed";
    w.reset();

    w = std::make_unique<CQuindelDlgWidget>(std::vector<std::string> { "quindel-nemi" }, "/home/user");
    w->show();
    bar = w->MainMenu();
    ASSERT_TRUE(qn::app::HasMainMenuItems(bar));
    EXPECT_EQ(bar->actions().at(0)->text(), "Fichier");
    EXPECT_EQ(ActionOf(bar, 32881)->text(), "Nouvelle icone");
    w.reset();
    InitProgramGlobals();
}

// The items of the program's own windows are enabled: each has its window.
TEST_F(MainWindowMenuCommands, ItemsOfTheProgramsWindowsAreEnabled)
{
    auto w = OpenWindow();
    for (int id : { 57664, 32970, 33040, 33101 }) {
        QAction* item = ActionOf(w->MainMenu(), id);
        ASSERT_NE(item, nullptr) << id;
        emit qn::app::FindMenuOf(w->MainMenu(), id)->aboutToShow();
        EXPECT_TRUE(item->isEnabled()) << id;
    }
}

} // namespace
