#pragma once

// The program's own globals: identity strings, web links, the shared working
// folder, the state the icon search shares with its worker, and the option
// dialog's style names. main() sets them in one place, in a fixed order,
// before anything reads them; tests put them back the same way.

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CIconInfo;

extern std::array<std::string, 4> g_siteLinks;
extern std::string g_appName; // "Quindel Nemi": the program key, window titles, file types
extern std::string g_appVersion;
extern std::string g_makerKeyName; // the company part of the program key
extern std::string g_productName; // the word language files are accepted by

// The one working folder of the main window, the open and save dialogs, the
// icon search and the import window (defined with the document); always
// absolute, or empty before the main window opened. The process's own
// current folder is never changed.
extern std::string g_lastWorkingFolder;

extern std::string g_iconSearchStartRoot;
extern std::vector<std::unique_ptr<CIconInfo>> g_iconSearchResults;
extern std::mutex g_iconSearchLock; // guards g_iconSearchResults and g_iconSearchFolder
extern std::string g_iconSearchFolder;
extern std::string g_iconSearchMasks;

// Each ends with an empty name, which ends the list for the options dialog.
extern std::array<std::string, 9> g_colorSchemeNames;
extern std::array<std::string, 12> g_gradientStyleNames;
extern std::array<std::string, 10> g_frameStyleNames;

// True exactly while the main window runs an effect or transform: a second
// one asked for meanwhile (a key, the menu, the effects panel) is ignored.
extern bool g_bEffectBusy;

// "/test" on the command line: web links go to the test host instead of the
// public one. Nothing else changes; certificate and host checks stay on.
extern bool g_bTestMode;

// The host that web links start from, and the one test mode puts in its place.
constexpr const char* kSiteAddress = "https://www.quindel-nemi.example/";
constexpr const char* kCollectionsAddress = "https://www.icon-collections.example/";

// Sets every global above to its start value, in declaration order, and has
// the language manager list the language files of the product word. Called
// first thing by main() and by tests that need a clean slate.
void InitProgramGlobals();
