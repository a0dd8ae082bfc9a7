/*
 * Finds the language files of one program in the program data folder and its kSubfolder, selects
 * one, and answers text lookups from it, falling back to the caller's built-in text.
 * EnumerateLanguages fills three parallel lists (paths, display names, and the bytes each file was
 * read as) and must run before SelectLanguage, which loads the chosen file into m_ini in memory.
 * Until a language is selected, every lookup returns its default. Calls that change the lists take
 * m_mutex exclusively and readers share it, and the Locked helpers expect it to be held already. A
 * stored value of the form [section]/key is followed to that entry, up to kMaxReferenceDepth
 * steps.
 */
#include "support/LanguageManager.h"

#include "platform/AtomicFile.h"
#include "platform/ProgramPath.h"
#include "platform/TextEncoding.h"
#include "support/FilePath.h"
#include "support/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <mutex>

CLanguageManager g_languageManager;

namespace {

// The "*.lng" files of folder, sorted by name; names starting with "." and all but regular files are
// skipped.
std::vector<std::string> languageFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be read, or an error partway through, ends the listing with whatever
    // was found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        // The last four characters are compared lowered, so "German.LNG" counts, and a name that
        // is only the extension is skipped.
        if (name.size() <= 4 || AsciiLowered(name.substr(name.size() - 4)) != CLanguageManager::kExtension)
            continue;
        std::error_code typeError;
        // Only a regular file is read: a pipe or a device with a language's name is not one.
        if (!it->is_regular_file(typeError))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void convertEscapes(std::string& value)
{
    // A backslash followed by n or t becomes one control character (carriage return or tab). Any
    // other backslash pair is stepped over, so an escaped backslash protects the next letter and
    // "\\n" stays as it is.
    for (size_t i = 0; value.size() > 0 && i < value.size() - 1;) {
        if (value[i] == '\\') {
            if (value[i + 1] == 'n') {
                value.replace(i, 2, 1, '\r');
                i += 1;
            } else if (value[i + 1] == 't') {
                value.replace(i, 2, 1, '\t');
                i += 1;
            } else {
                i += 2;
            }
        } else {
            i += 1;
        }
    }
}

} // namespace

CLanguageManager::CLanguageManager(const std::string& programName, int minVersion)
{
    EnumerateLanguages(programName, minVersion);
}

void CLanguageManager::EnumerateLanguages(const std::string& programName, int minVersion)
{
    std::unique_lock lock(m_mutex);
    // An empty program name leaves the previous list and selection in place.
    if (programName.empty())
        return;
    m_nMinVersion = minVersion;
    m_strProgram = programName;
    m_names.clear();
    m_paths.clear();
    m_listReadings.clear();
    // A new list drops any selection, so lookups give defaults until SelectLanguage runs.
    m_nCurrent = -1;
    const std::string folder = ProgramDataFolder().string() + "/";
    const std::string wanted = AsciiLowered(programName);
    // The folder itself is searched before the subfolder, so indexes follow that order, with each
    // part sorted by file name.
    for (const std::string& sub : { std::string(), std::string(kSubfolder) + "/" }) {
        for (const std::string& name : languageFilesIn(folder + sub)) {
            const std::string path = folder + sub + name;
            // Each file is read once: its [Info] is asked here, and the reading is kept for the
            // language the start selects.
            std::string bytes;
            if (!ReadWholeFile(path, bytes, CIniFile::kMaxFileSize))
                continue;
            CIniFile info;
            // Private-profile mode over the held bytes, case-insensitive, so [Info] is answered
            // without reopening the file.
            info.LoadBytes(path, bytes, false, false);
            if (AsciiLowered(info.GetString("Info", "program", "")) != wanted)
                continue;
            // A file with no version counts as 0.
            if (info.GetInt("Info", "version", 0) < minVersion)
                continue;
            m_paths.push_back(path);
            m_names.push_back(info.GetString("Info", "name", ""));
            // All three lists grow together, so one index names the same file in each.
            m_listReadings.push_back(std::move(bytes));
        }
    }
}

bool CLanguageManager::SelectLanguage(const std::string& name, IoResult* result)
{
    std::unique_lock lock(m_mutex);
    if (m_names.empty())
        return false;
    const std::string wanted = AsciiLowered(name);
    int found = -1;
    for (size_t i = 0; i < m_names.size() && found < 0; ++i) {
        // A name matches when it equals the start of a display name, case folded, so "eng" picks
        // "English"; the file title must match in full. An empty name matches the first language.
        std::string display = m_names[i].substr(0, wanted.size());
        if (AsciiLowered(display) == wanted || AsciiLowered(CFilePath(m_paths[i]).GetFileTitle()) == wanted)
            found = int(i);
    }
    // Choosing the language that is already current loads nothing and returns false.
    if (found >= 0 && found == m_nCurrent)
        return false;
    // When nothing matches, the first language is used.
    m_nCurrent = found >= 0 ? found : 0;
    const size_t at = size_t(m_nCurrent);
    // The first selection takes the file as the list read it; any later one reads it again, as
    // it may have been edited since.
    if (at < m_listReadings.size()) {
        if (result)
            *result = IoResult::Success();
        m_ini.LoadBytes(m_paths[at], std::move(m_listReadings[at]), true, false);
    } else {
        m_ini.Load(m_paths[at], true, false, result);
    }
    // The readings are dropped after any selection, so later selections read the file again.
    m_listReadings.clear();
    return true;
}

int CLanguageManager::FindLanguage(const std::string& name) const
{
    std::shared_lock lock(m_mutex);
    // An empty name gives the current index, which is -1 when none is selected. Otherwise the
    // display name must match exactly, case included.
    if (name.empty())
        return m_nCurrent;
    auto it = std::find(m_names.begin(), m_names.end(), name);
    return it == m_names.end() ? -1 : int(it - m_names.begin());
}

std::string CLanguageManager::GetLanguageName(int index) const
{
    std::shared_lock lock(m_mutex);
    // Without a selection every index gives "", unlike ListedLanguageName.
    if (!hasCurrentLocked())
        return std::string();
    if (index < 0)
        index = m_nCurrent;
    if (size_t(index) >= m_names.size())
        return std::string();
    return m_names[size_t(index)];
}

int CLanguageManager::GetLanguageCount() const
{
    std::shared_lock lock(m_mutex);
    return int(m_names.size());
}

std::string CLanguageManager::ListedLanguageName(int index) const
{
    std::shared_lock lock(m_mutex);
    return index >= 0 && size_t(index) < m_names.size() ? m_names[size_t(index)] : std::string();
}

std::string CLanguageManager::GetLanguagePath(int index) const
{
    std::shared_lock lock(m_mutex);
    return index >= 0 && size_t(index) < m_paths.size() ? m_paths[size_t(index)] : std::string();
}

bool CLanguageManager::hasCurrentLocked() const
{
    return m_nCurrent >= 0 && size_t(m_nCurrent) < m_names.size();
}

bool CLanguageManager::IsReference(std::string_view value)
{
    return !value.empty() && value.front() == '[' && value.find("]/", 1) != std::string_view::npos;
}

std::string CLanguageManager::LookupText(
    std::string_view section, std::string_view key, std::string_view defaultText) const
{
    std::shared_lock lock(m_mutex);
    return lookupLocked(section, key, defaultText, 0);
}

std::string CLanguageManager::LookupTextById(
    std::string_view section, int id, std::string_view defaultText) const
{
    char buf[16];
    // Sixteen bytes hold any int in decimal, sign included.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, id);
    return LookupText(section, std::string_view(buf, size_t(end - buf)), defaultText);
}

void CLanguageManager::LookupTextList(
    std::string_view section, std::string_view key, std::vector<std::string>& items) const
{
    std::shared_lock lock(m_mutex);
    // Without a selection, items is left as it was.
    if (!hasCurrentLocked())
        return;
    m_ini.GetStringList(section, key, items, true);
}

std::string CLanguageManager::ResolveReference(std::string_view value, std::string_view defaultText) const
{
    std::shared_lock lock(m_mutex);
    return resolveLocked(value, defaultText, 0);
}

std::string CLanguageManager::resolveLocked(
    std::string_view value, std::string_view defaultText, int depth) const
{
    // "[Menu]/Open" gives section "Menu" and key "Open". Depth grows by one per reference, so a
    // chain or loop stops once kMaxReferenceDepth is passed and gives the default.
    size_t mark = value.find("]/", 1);
    if (value.empty() || value.front() != '[' || mark == std::string_view::npos)
        return std::string(value);
    return lookupLocked(value.substr(1, mark - 1), value.substr(mark + 2), defaultText, depth + 1);
}

std::string CLanguageManager::lookupLocked(
    std::string_view section, std::string_view key, std::string_view defaultText, int depth) const
{
    if (!hasCurrentLocked() || depth > kMaxReferenceDepth)
        return std::string(defaultText);
    const std::string* stored = m_ini.FindValue(section, key);
    // An empty translation counts as missing.
    if (!stored || stored->empty())
        return std::string(defaultText);
    // Escapes are converted after a reference has been followed.
    std::string value = IsReference(*stored) ? resolveLocked(*stored, defaultText, depth) : *stored;
    convertEscapes(value);
    // A translation that formats other values than the program passes would
    // show the wrong thing, or nothing: the built-in text is used instead.
    if (!SamePlaceholders(value, defaultText))
        return std::string(defaultText);
    return value;
}
