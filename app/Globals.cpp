/*
 * Defines the globals the header declares and gives them their start values in InitProgramGlobals;
 * the identity strings are set first, then the working folder and search state are cleared, and
 * then the style name lists are filled in. Each std::array is sized one above its count of names,
 * so the empty end marker fits in the last slot.
 */
#include "app/Globals.h"

#include "iconfiles/IconInfo.h"
#include "support/LanguageManager.h"

std::array<std::string, 4> g_siteLinks;
std::string g_appName;
std::string g_appVersion;
std::string g_makerKeyName;
std::string g_productName;
std::string g_iconSearchStartRoot;
std::vector<std::unique_ptr<CIconInfo>> g_iconSearchResults;
std::mutex g_iconSearchLock;
std::string g_iconSearchFolder;
std::string g_iconSearchMasks;
std::array<std::string, 9> g_colorSchemeNames;
std::array<std::string, 12> g_gradientStyleNames;
std::array<std::string, 10> g_frameStyleNames;
bool g_bEffectBusy = false;
bool g_bTestMode = false;

void InitProgramGlobals()
{
    // The identity strings come before everything that copies them: the
    // message box's title and the language manager, which looks for files of
    // the product word alone.
    const std::string stockIcons = std::string(kSiteAddress) + "$LNG/stock-icons/?discount=spl_nemi";
    // The second and third links are the same stock-icons address.
    g_siteLinks = { std::string(kSiteAddress) + "$LNG/icon-editor/versions/?discount=spl_nemi", stockIcons,
        stockIcons, kCollectionsAddress };
    g_appName = "Quindel Nemi";
    g_appVersion = "11.1";
    g_makerKeyName = "Dravik Ltd";
    g_productName = CLanguageManager::kProgramWord;
    g_languageManager.EnumerateLanguages(g_productName, CLanguageManager::kMinFileVersion);

    g_lastWorkingFolder.clear();
    g_iconSearchStartRoot.clear();
    {
        // Only the results and the folder are cleared under the lock that guards them; the start
        // root and the masks are cleared outside it.
        std::lock_guard lock(g_iconSearchLock);
        g_iconSearchResults.clear();
        g_iconSearchFolder.clear();
    }
    g_iconSearchMasks.clear();
    // Eight names plus the closing "" fill all nine slots, as eleven plus one fill twelve and nine
    // plus one fill ten below.
    g_colorSchemeNames = { "System", "System (gradient)", "Silver", "Aqua", "Silver - Cyan", "Silver - Green",
        "Silver - Brown", "User defined", "" };
    g_gradientStyleNames = { "Standard", "Top-light gradient", "Light gradient", "Dark gradient",
        "Top-light gradient II", "Water", "Water II", "Soft Aqua", "Aqua", "Soft Chrome", "Chrome", "" };
    g_frameStyleNames = { "Default", "Standard", "3D thin", "Light thin", "Dark thin", "Office XP", "None",
        "Style I", "Style II", "" };
    g_bEffectBusy = false;
    g_bTestMode = false;
}
