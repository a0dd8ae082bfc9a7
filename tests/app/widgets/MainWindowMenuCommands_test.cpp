#include "MainWindowFixture.h"
#include "MenuActions.h"
#include "app/QuindelDlg.h"
#include "app/widgets/MainMenuBar.h"
#include "support/LanguageManager.h"
#include "ui/ControlId.h"
#include "ui/FakeMainWindow.h"
#include "ui/LanguageFolder.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {

using MainWindowMenuCommands = MainWindowFixture;

// Choosing a language translates the menu bar at once, keeps the languages' own names and
// marks the chosen one; the web links then take the language's part of the address.
TEST_F(MainWindowMenuCommands, LanguageItemsTranslateTheMenuAndTheLinksFollow)
{
    LanguageFolder folder;
    folder.Add("Testish",
        "url_suffix=te\n[Main_menu]\n0+32881=Fichier\n32881=Nouvelle icone\n33300=Anglais\n"
        "[Main]\n0=Fenetre\n1163=Taille du stylo\n");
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
    EXPECT_FALSE(ActionOf(bar, 30000)->isEnabled()) << "an empty list shows its disabled \"none\"";
    w->Document().m_iconsHistory.Add("/icons/b.ico");
    w->Document().m_iconsHistory.Add("/icons/a.ico");
    w->RecentFilesChanged();
    EXPECT_EQ(ActionOf(bar, 30000), nullptr);
    ASSERT_NE(ActionOf(bar, 30002), nullptr);
    EXPECT_EQ(ActionOf(bar, 30001)->text(), "/icons/a.ico");
    EXPECT_NE(ActionOf(bar, 30100), nullptr) << "the cursors' list is still empty";
}

// Without an about box the items that would open it are disabled.
TEST_F(MainWindowMenuCommands, AboutIsDisabledUntilTheAboutBoxExists)
{
    auto w = OpenWindow();
    QAction* about = ActionOf(w->MainMenu(), 57664);
    ASSERT_NE(about, nullptr);
    emit qn::app::FindMenuOf(w->MainMenu(), 57664)->aboutToShow();
    EXPECT_FALSE(about->isEnabled());
}

} // namespace
