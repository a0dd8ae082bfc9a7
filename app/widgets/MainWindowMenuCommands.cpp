// The main menu's commands that the window answers itself: the language of the
// interface, the recent lists (kept in the settings, shown in the File menu's pop-ups)
// and the pages of the web site.

#include "app/Globals.h"
#include "app/QuindelDlg.h"
#include "app/RecentMenu.h"
#include "app/SiteUrl.h"
#include "app/commands/MenuTable.h"
#include "app/widgets/MainMenuBar.h"
#include "app/widgets/MainWindowLibrary.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolWindows.h"
#include "support/LanguageManager.h"
#include "ui/ColourPopupCells.h"
#include "ui/ControlId.h"
#include "ui/Ports.h"
#include "ui/Translate.h"
#include "ui/UiText.h"

#include <QMenuBar>
#include <QUrl>
#include <array>

using namespace qn::app;

namespace {

// The language-file section of the window's own controls.
constexpr const char* kMainSection = "Main";

// The recent lists that have a pop-up in the File menu, by their empty item, in the
// order of the Open drop-down's lists.
struct SHistoryMenu
{
    int placeholder;
    CHistoryList CQuindelDlg::*list;
};
const SHistoryMenu kHistoryMenus[] = {
    { kHistoryIconsNone, &CQuindelDlg::m_iconsHistory },
    { kHistoryCursorsNone, &CQuindelDlg::m_cursorsHistory },
    { kHistoryExecutablesNone, &CQuindelDlg::m_executablesHistory },
};

// The recent lists in the settings: how many entries each keeps, and their keys.
constexpr int kHistoryCount = 16;
const char* const kHistoryKeys[] = { "\\Folders history", "\\Images history", "\\Cursors history",
    "\\Icons history", "\\Executables history" };

// The five recent lists in the order they are loaded, beside their keys.
std::array<CHistoryList*, 5> HistoryLists(CQuindelDlg& doc)
{
    return { &doc.m_foldersHistory, &doc.m_imagesHistory, &doc.m_cursorsHistory, &doc.m_iconsHistory,
        &doc.m_executablesHistory };
}

std::string HistoryKey(size_t list)
{
    return "Software\\" + g_makerKeyName + "\\" + g_appName + kHistoryKeys[list];
}

} // namespace

void CQuindelDlgWidget::LoadHistories()
{
    auto lists = HistoryLists(Document());
    for (size_t i = 0; i < lists.size(); ++i) {
        lists[i]->SetMaxCount(kHistoryCount);
        lists[i]->Load(HKEY_CURRENT_USER, HistoryKey(i));
    }
    m_library->LoadSettings();
}

void CQuindelDlgWidget::SaveHistories()
{
    auto lists = HistoryLists(Document());
    for (size_t i = 0; i < lists.size(); ++i)
        lists[i]->Save(HKEY_CURRENT_USER, HistoryKey(i));
    m_library->SaveSettings();
}

QMenuBar* CQuindelDlgWidget::MenuBar() const
{
    QWidget* place = qn::ui::FindControl(this, kIdMenuPlaceholder);
    return place ? place->findChild<QMenuBar*>() : nullptr;
}

QMenuBar* CQuindelDlgWidget::MainMenu()
{
    MakeMainMenuItems();
    return MenuBar();
}

void CQuindelDlgWidget::MakeMainMenuItems()
{
    if (BuildMainMenuItems(*m_menuPort, MenuBar()))
        TranslateMainMenu();
}

void CQuindelDlgWidget::TranslateMainMenu()
{
    // The titles are translated with the items, which name their keys.
    QMenuBar* bar = MenuBar();
    if (!HasMainMenuItems(bar))
        return;
    qn::ui::TranslateMenu(g_languageManager, kMainMenuSection, bar);
    // The languages go by their own names, whatever the language file calls their items.
    std::vector<std::string> languages;
    for (int i = 0; i < g_languageManager.GetLanguageCount(); ++i)
        languages.push_back(g_languageManager.ListedLanguageName(i));
    FillLanguageMenu(bar, languages, g_languageManager.FindLanguage(""));
    FillHistoryMenus();
}

void CQuindelDlgWidget::FillHistoryMenus()
{
    QMenuBar* bar = MenuBar();
    if (!bar)
        return;
    // Each file by its shortened path and its own icon.
    auto fill = [bar](int placeholder, const CHistoryList& list, const std::string& emptyText) {
        std::vector<std::string> entries, files;
        for (int i = 0; i < list.GetCount(); ++i) {
            entries.push_back(ShortenPath(list.GetAt(i)));
            files.push_back(list.GetAt(i));
        }
        FillHistoryMenu(bar, placeholder, entries, emptyText, files);
    };
    for (size_t n = 0; n < std::size(kHistoryMenus); ++n)
        fill(kHistoryMenus[n].placeholder, Document().*kHistoryMenus[n].list,
            EmptyRecentListText(int(n), g_languageManager));
    fill(kHistoryLibrariesNone, m_library->Session().History(),
        g_languageManager.GetText("Libtools", "no_libs", "-- no libraries --"));
}

void CQuindelDlgWidget::SelectLanguage(int index)
{
    if (index < 0 || index >= g_languageManager.GetLanguageCount())
        return;
    g_languageManager.SelectLanguage(g_languageManager.ListedLanguageName(index));
    RefreshInterface();
}

void CQuindelDlgWidget::RefreshInterface()
{
    // The caption names the document, whatever the language file calls the window.
    const QString caption = windowTitle();
    ApplyInterfaceColours();
    qn::ui::TranslateDialog(g_languageManager, kMainSection, this);
    qn::ui::TranslateTooltips(g_languageManager, kMainSection, this);
    SetCaption(qn::ui::FromQt(caption));
    TranslateMainMenu();
    BuildOpenMenu();
    LayOutStripColumn(Document().m_nDocumentType == kDocumentAniCursor);
    RefreshAllFromState();
    m_toolWindows->RefreshAll();
    SetColourHistoryText(g_languageManager.LookupText("Msg", "history", "History").c_str());
    // The swatches' texts are readouts, not the language file's captions.
    UpdateColorInfo();
    update();
}

void CQuindelDlgWidget::OpenSiteLink(const std::string& pathAndQuery)
{
    const std::string language = g_languageManager.LookupText("Info", "url_suffix", "");
    const QUrl url(qn::ui::ToQt(BuildSiteUrl(pathAndQuery, language, g_bTestMode)), QUrl::StrictMode);
    // A page that cannot be opened gives no message, as the menu's other links.
    if (url.isValid() && url.scheme() == QLatin1String("https"))
        qn::ui::GetUrlOpener().OpenUrl(url);
}
