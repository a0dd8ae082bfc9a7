#pragma once

// The interface languages: the language files beside the program, the current
// language held in memory, and the lookup of every interface text by section,
// key and built-in English default.

#include "platform/IoResult.h"
#include "support/IniFile.h"

#include <functional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

class CLanguageManager
{
public:
    static constexpr const char* kExtension = ".lng";
    static constexpr const char* kSubfolder = "langs";
    // The word a language file's [Info] "program" names this program by, and the oldest
    // version of the files it reads.
    static constexpr const char* kProgramWord = "Quindel";
    static constexpr int kMinFileVersion = 840;
    // How many references one lookup follows before it gives up on a cycle.
    static constexpr int kMaxReferenceDepth = 8;

    // Lists nothing until EnumerateLanguages: the program's own manager is filled once the
    // program knows its name, so a start reads the language folder once, not also before main.
    CLanguageManager() = default;
    CLanguageManager(const std::string& programName, int minVersion);

    // Lists the language files of this program: "*.lng" in the program's data
    // folder (ProgramDataFolder) and then its "langs" subfolder, each folder in
    // file-name order.
    void EnumerateLanguages(const std::string& programName, int minVersion);
    // True when the current language changed. A language file that cannot be
    // read leaves every text at its default; result (when given) says why.
    bool SelectLanguage(const std::string& name, IoResult* result = nullptr);
    int FindLanguage(const std::string& name) const;
    std::string GetLanguageName(int index) const;
    // The display name of a listed language whether or not a language is current (the
    // Language menu lists them all, also before one is chosen); "" beyond the list.
    std::string ListedLanguageName(int index) const;
    int GetLanguageCount() const;
    std::string GetLanguagePath(int index) const;

    // The current language's text, or defaultText. A text whose placeholders
    // ("%s", "%d", ...) differ from the default's is not used.
    std::string LookupText(
        std::string_view section, std::string_view key, std::string_view defaultText) const;
    std::string LookupTextById(std::string_view section, int id, std::string_view defaultText) const;
    // Comma-separated items, as stored (no references, no escapes); items is left alone with no current
    // language.
    void LookupTextList(
        std::string_view section, std::string_view key, std::vector<std::string>& items) const;
    static bool IsReference(std::string_view value);
    std::string ResolveReference(std::string_view value, std::string_view defaultText) const;

    std::string GetText(std::string_view section, std::string_view key, std::string_view defaultText) const
    {
        return LookupText(section, key, defaultText);
    }
    std::string GetTextById(std::string_view section, int id, std::string_view defaultText) const
    {
        return LookupTextById(section, id, defaultText);
    }

    // Translator tool: completes each listed language whose file title is
    // targetTitle ("*": every one but the reference) from the reference language.
    // Beside each target F it writes F_NEW (the reference's lines with F's
    // translations) and F_DIFFS (the entries F lacks, under their sections), then
    // asks about every value of F that F_NEW would change; an answer of true
    // (cancel) ends that target's check.
    using DiffPrompt = std::function<bool(const std::string& caption, const std::string& text)>;
    IoResult FindDiffs(
        const std::string& referenceTitle, const std::string& targetTitle, const DiffPrompt& askCancel) const;

private:
    bool hasCurrentLocked() const;
    std::string lookupLocked(
        std::string_view section, std::string_view key, std::string_view defaultText, int depth) const;
    std::string resolveLocked(std::string_view value, std::string_view defaultText, int depth) const;

    // Selecting a language replaces the loaded file while the update check may
    // be looking up a text on its own thread.
    mutable std::shared_mutex m_mutex;
    std::string m_strProgram;
    int m_nMinVersion = 0;
    CIniFile m_ini;
    int m_nCurrent = -1;
    std::vector<std::string> m_names;
    std::vector<std::string> m_paths;
    // The listed files' bytes as the list read them, until the first selection.
    std::vector<std::string> m_listReadings;
};

extern CLanguageManager g_languageManager;
