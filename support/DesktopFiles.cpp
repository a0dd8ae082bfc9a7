/*
 * Answers desktop questions by reading the freedesktop files directly. SDesktopDirs gathers the
 * XDG folders from the environment, and every lookup walks DataFolders or MimeAppsLists in that
 * order and takes the first answer. MimeTypeOfPath scans each folder's mime/globs2.
 * DefaultApplication checks the default lists, then falls back to scanning the installed entries,
 * and DesktopEntryValue reads one key of an entry. The keyfile helpers find groups and keys by
 * plain text matching with no cache, so each call rereads the files; every read is capped in size,
 * and a file that cannot be read counts as empty.
 */
#include "support/DesktopFiles.h"

#include "platform/AtomicFile.h"
#include "support/TypedNumber.h"

#include <algorithm>
#include <cstdlib>
#include <fnmatch.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Lists and entries are a few kilobytes; the MIME database's glob list some hundreds.
constexpr uint64_t kMaxKeyFileBytes = 1u << 20;
// 8 MiB, for the globs2 lists. The 1 MiB cap above also bounds the mime/<type>.xml files that
// MimeTypeDescription reads.
constexpr uint64_t kMaxMimeDataBytes = 8u << 20;
constexpr const char* kEntryGroup = "[Desktop Entry]";

// Only an absolute value is taken. Otherwise underHome is joined to $HOME, or to "/" when HOME is
// unset or empty. For example, XDG_CONFIG_HOME="cfg" with HOME=/home/u gives /home/u/.config.
fs::path folderFromEnvironment(const char* variable, const char* underHome)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / underHome;
}

// A colon-separated list of absolute folders; relative entries do not count.
std::vector<fs::path> foldersFromEnvironment(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // The fallback is used only when the variable is unset or empty. A set variable whose entries
    // are all relative, such as "a:b", yields an empty list.
    std::istringstream in(value && *value ? value : fallback);
    std::vector<fs::path> folders;
    for (std::string folder; std::getline(in, folder, ':');)
        if (!folder.empty() && folder.front() == '/')
            folders.emplace_back(folder);
    return folders;
}

// "media/subtype" and nothing that could step out of a folder.
bool isMimeTypeName(const std::string& type)
{
    // Exactly one slash, with text on both sides, and no ".." or NUL, so the name can be joined
    // into mime/<type>.xml. "text/plain" passes; "text/", "/plain" and "a/b/c" fail.
    const size_t slash = type.find('/');
    return slash != std::string::npos && slash > 0 && slash + 1 < type.size()
        && type.find('/', slash + 1) == std::string::npos && type.find("..") == std::string::npos
        && type.find('\0') == std::string::npos;
}

// A desktop file id names a file of an applications folder.
bool isDesktopId(const std::string& id)
{
    // Without a slash or a leading dot, the id cannot name ".", "..", a hidden file or a subfolder
    // when appended to an applications folder.
    return !id.empty() && id.front() != '.' && id.find('/') == std::string::npos
        && id.find('\0') == std::string::npos;
}

// The pieces of a ";"-separated list value, trimmed; empty pieces are left out.
std::vector<std::string> listPieces(const std::string& value)
{
    std::vector<std::string> pieces;
    std::istringstream in(value);
    // "a.desktop; ;b.desktop;" yields two pieces; the blank and the trailing empty piece are
    // dropped.
    for (std::string piece; std::getline(in, piece, ';');)
        if (std::string t = keyfile::Trimmed(piece); !t.empty())
            pieces.push_back(t);
    return pieces;
}

std::string readText(const fs::path& file, uint64_t maxBytes)
{
    std::string text;
    // Any failure that ReadWholeFile reports discards the text read so far, so callers see an
    // empty file.
    if (!ReadWholeFile(file, text, maxBytes).ok())
        return {};
    return text;
}

// A string value of a key file with its escapes (\s, \n, \t, \r, \\) turned into characters.
std::string unescapedValue(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end of the value is kept as a plain character.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char c = value[++i];
        switch (c) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        // An unknown escape keeps both characters, so "\x" stays "\x".
        default:
            out += '\\';
            out += c;
        }
    }
    return out;
}

// The value of key in group of a key file's lines; empty when it has none.
std::string valueIn(const std::vector<std::string>& lines, const char* group, const std::string& key)
{
    // A group line switches matching on or off, so a key counts only inside the named group. The
    // first match wins. Keys compare exactly, so "Name[de]" never matches "Name".
    bool inGroup = false;
    for (const std::string& line : lines) {
        if (keyfile::IsGroupLine(line))
            inGroup = keyfile::Trimmed(line) == group;
        else if (inGroup && keyfile::KeyOf(line) == key) {
            std::string value = line.substr(line.find('=') + 1);
            return unescapedValue(keyfile::Trimmed(value));
        }
    }
    return {};
}

// The installed entry of an application: the first applications folder that holds it.
fs::path installedEntry(const std::string& desktopId, const SDesktopDirs& dirs)
{
    if (!isDesktopId(desktopId))
        return {};
    // dataHome is tried first, so a user's entry hides a system entry with the same id.
    for (const fs::path& folder : dirs.DataFolders()) {
        std::error_code ec;
        const fs::path entry = folder / "applications" / desktopId;
        if (fs::is_regular_file(entry, ec))
            return entry;
    }
    return {};
}

// The first installed entry, by file name, whose MimeType key names mimeType; an entry of an
// earlier folder hides one of the same id in a later folder.
std::string firstEntryNaming(const std::string& mimeType, const SDesktopDirs& dirs)
{
    // Ids already tried in an earlier folder, so that a later folder's file with the same name is
    // skipped even when it names the type.
    std::vector<std::string> seen;
    for (const fs::path& folder : dirs.DataFolders()) {
        std::vector<std::string> ids;
        std::error_code ec;
        // Only the top level of each applications folder is listed. A missing folder or a listing
        // error ends that folder's scan, and the remaining folders are still tried.
        for (fs::directory_iterator it(folder / "applications", ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string id = it->path().filename().string();
            // The length test rules out a bare ".desktop".
            if (id.size() > 8 && id.ends_with(".desktop")
                && std::find(seen.begin(), seen.end(), id) == seen.end())
                ids.push_back(id);
        }
        // Sorting makes the answer independent of directory order: within one folder, the first
        // name in byte order that names the type wins.
        std::sort(ids.begin(), ids.end());
        for (const std::string& id : ids) {
            seen.push_back(id);
            const auto lines = keyfile::ReadLines(folder / "applications" / id);
            const std::vector<std::string> types = listPieces(valueIn(lines, kEntryGroup, "MimeType"));
            if (std::find(types.begin(), types.end(), mimeType) != types.end())
                return id;
        }
    }
    return {};
}

std::string xmlUnescaped(const std::string& text)
{
    // Each entity is tried once at each position, and the output is never rescanned, so "&amp;lt;"
    // becomes "&lt;" rather than "<". Numeric references are copied as text.
    static const std::pair<const char*, char> kEntities[]
        = { { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' }, { "&amp;", '&' } };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities)
            if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                out += c;
                i += std::char_traits<char>::length(entity);
                replaced = true;
                break;
            }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

} // namespace

SDesktopDirs SDesktopDirs::FromEnvironment()
{
    // The environment is read anew on each call.
    return { folderFromEnvironment("XDG_CONFIG_HOME", ".config"),
        foldersFromEnvironment("XDG_CONFIG_DIRS", "/etc/xdg"),
        folderFromEnvironment("XDG_DATA_HOME", ".local/share"),
        foldersFromEnvironment("XDG_DATA_DIRS", "/usr/local/share:/usr/share") };
}

std::vector<fs::path> SDesktopDirs::MimeAppsLists() const
{
    // The order is configHome, configDirs, dataHome/applications, then dataDirs/applications.
    // DefaultApplication stops at the first list that names an installed handler.
    std::vector<fs::path> lists { configHome / "mimeapps.list" };
    for (const fs::path& folder : configDirs)
        lists.push_back(folder / "mimeapps.list");
    lists.push_back(dataHome / "applications" / "mimeapps.list");
    for (const fs::path& folder : dataDirs)
        lists.push_back(folder / "applications" / "mimeapps.list");
    return lists;
}

std::vector<fs::path> SDesktopDirs::DataFolders() const
{
    std::vector<fs::path> folders { dataHome };
    folders.insert(folders.end(), dataDirs.begin(), dataDirs.end());
    return folders;
}

std::string MimeTypeOfPath(const std::string& path, const SDesktopDirs& dirs)
{
    std::error_code ec;
    // A folder is recognised before any glob is consulted. A path ending in "/" that is not a
    // folder has an empty file name and gets no type.
    if (!path.empty() && fs::is_directory(path, ec))
        return "inode/directory";
    const std::string name = fs::path(path).filename().string();
    if (name.empty())
        return {};
    std::string best;
    int bestWeight = -1;
    size_t bestLength = 0;
    // Each line: weight:type:pattern, then flags ("cs": the case counts).
    for (const fs::path& folder : dirs.DataFolders()) {
        for (const std::string& line :
            keyfile::SplitLines(readText(folder / "mime" / "globs2", kMaxMimeDataBytes))) {
            if (line.empty() || line.front() == '#')
                continue;
            // For "50:text/plain:*.txt", typeStart is 2 and patternStart is 13. With no third
            // colon, flagsStart is npos, and substr clamps the count, so the pattern is "*.txt".
            const size_t typeStart = line.find(':');
            const size_t patternStart
                = typeStart == std::string::npos ? typeStart : line.find(':', typeStart + 1);
            if (patternStart == std::string::npos)
                continue;
            const size_t flagsStart = line.find(':', patternStart + 1);
            const std::string pattern = line.substr(patternStart + 1, flagsStart - patternStart - 1);
            // "cs" is searched anywhere after the third colon.
            const bool caseCounts
                = flagsStart != std::string::npos && line.find("cs", flagsStart) != std::string::npos;
            const int weight = ReadTypedNumber(line.substr(0, typeStart));
            // The cheap tests come before fnmatch. A lower weight never wins, and at an equal
            // weight only a longer pattern does, so ties keep the first line found, from the
            // earliest folder. At weight 50, "*.tar.gz" (8) beats "*.gz" (4).
            if (pattern.empty() || weight < bestWeight
                || (weight == bestWeight && pattern.size() <= bestLength))
                continue;
            if (fnmatch(pattern.c_str(), name.c_str(), caseCounts ? 0 : FNM_CASEFOLD) != 0)
                continue;
            best = line.substr(typeStart + 1, patternStart - typeStart - 1);
            bestWeight = weight;
            bestLength = pattern.size();
        }
    }
    // The type taken from globs2 is checked before callers join it into file paths.
    return isMimeTypeName(best) ? best : std::string();
}

std::string MimeTypeDescription(const std::string& mimeType, const SDesktopDirs& dirs)
{
    if (!isMimeTypeName(mimeType))
        return {};
    for (const fs::path& folder : dirs.DataFolders()) {
        // Only the exact "<comment>" tag matches; a localised "<comment xml:lang=...>" does not. A
        // folder with no file or no comment passes the search on to the next folder.
        const std::string xml = readText(folder / "mime" / (mimeType + ".xml"), kMaxKeyFileBytes);
        const size_t start = xml.find("<comment>");
        const size_t end = start == std::string::npos ? start : xml.find("</comment>", start);
        if (end != std::string::npos)
            return xmlUnescaped(xml.substr(start + 9, end - start - 9));
    }
    return {};
}

std::string DefaultApplication(const std::string& mimeType, const SDesktopDirs& dirs)
{
    if (!isMimeTypeName(mimeType))
        return {};
    // Lists are tried in order, and each list's handlers in their written order. An id with no
    // installed entry is skipped, so a stale name falls through to the next one.
    for (const fs::path& list : dirs.MimeAppsLists())
        for (const std::string& id : keyfile::DefaultHandlersIn(keyfile::ReadLines(list), mimeType))
            if (!installedEntry(id, dirs).empty())
                return id;
    return firstEntryNaming(mimeType, dirs);
}

std::string DesktopEntryValue(const std::string& desktopId, const std::string& key, const SDesktopDirs& dirs)
{
    const fs::path entry = installedEntry(desktopId, dirs);
    // The value is the unlocalised key with its escapes turned into characters.
    return entry.empty() ? std::string() : valueIn(keyfile::ReadLines(entry), kEntryGroup, key);
}

std::string ExecProgram(const std::string& exec)
{
    // Arguments are separated by blanks; a quoted one may hold blanks and the
    // escaped characters " ` $ and \.
    size_t i = exec.find_first_not_of(' ');
    std::string program;
    if (i == std::string::npos)
        return program;
    if (exec[i] != '"')
        return exec.substr(i, exec.find(' ', i) - i);
    for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        // A backslash is dropped and the following character is kept as it is.
        if (exec[i] == '\\' && i + 1 < exec.size())
            ++i;
        program += exec[i];
    }
    return program;
}

namespace keyfile {

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A trailing "\r" stays on each line; Trimmed removes it where groups and keys are compared.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool IsGroupLine(const std::string& line)
{
    std::string t = Trimmed(line);
    // Any trimmed line that starts with "[" counts as a group, closed or not.
    return !t.empty() && t.front() == '[';
}

std::string KeyOf(const std::string& line)
{
    size_t eq = line.find('=');
    // Group lines are tested first, so "[a=b]" has no key.
    if (IsGroupLine(line) || eq == std::string::npos)
        return {};
    return Trimmed(line.substr(0, eq));
}

std::vector<std::string> ReadLines(const fs::path& file)
{
    return SplitLines(readText(file, kMaxKeyFileBytes));
}

SDefaultLineSpot FindDefaultLine(const std::vector<std::string>& lines, const std::string& mimeType)
{
    SDefaultLineSpot spot { lines.size(), lines.size() };
    bool inDefaults = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsGroupLine(lines[i])) {
            if (inDefaults)
                spot.groupEnd = i;
            inDefaults = Trimmed(lines[i]) == kDefaultGroup;
            spot.haveGroup = spot.haveGroup || inDefaults;
        } else if (inDefaults && KeyOf(lines[i]) == mimeType) {
            spot.line = i;
            break;
        }
    }
    return spot;
}

std::vector<std::string> HandlersOf(const std::string& line)
{
    // A line without "=" is split whole, because npos + 1 wraps to 0.
    return listPieces(line.substr(line.find('=') + 1));
}

std::vector<std::string> DefaultHandlersIn(const std::vector<std::string>& lines, const std::string& mimeType)
{
    const size_t at = FindDefaultLine(lines, mimeType).line;
    return at == lines.size() ? std::vector<std::string>() : HandlersOf(lines[at]);
}

} // namespace keyfile
