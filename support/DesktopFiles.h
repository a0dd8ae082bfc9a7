#pragma once

// What a freedesktop desktop knows about files: the MIME type of a file name
// and its description (the shared MIME database), the application it opens a
// type with (the default lists, mimeapps.list, then the installed desktop
// entries that name the type) and that application's entry. Every answer is
// empty where the desktop has none.

#include <filesystem>
#include <string>
#include <vector>

// The folders the desktop looks in, most important first.
struct SDesktopDirs
{
    std::filesystem::path configHome; // $XDG_CONFIG_HOME, else ~/.config
    std::vector<std::filesystem::path> configDirs; // $XDG_CONFIG_DIRS, else /etc/xdg
    std::filesystem::path dataHome; // $XDG_DATA_HOME, else ~/.local/share
    std::vector<std::filesystem::path> dataDirs; // $XDG_DATA_DIRS, else /usr/local/share, /usr/share
    static SDesktopDirs FromEnvironment();

    // The user's own list, then the system's, in the order they count.
    std::vector<std::filesystem::path> MimeAppsLists() const;
    // dataHome, then dataDirs.
    std::vector<std::filesystem::path> DataFolders() const;
};

// The MIME type of a path: "inode/directory" for a folder, else the type whose
// glob matches the file name best (highest weight, then longest pattern).
std::string MimeTypeOfPath(const std::string& path, const SDesktopDirs& dirs);
// The type's description (its comment without a language).
std::string MimeTypeDescription(const std::string& mimeType, const SDesktopDirs& dirs);
// The desktop file id of the application that opens mimeType: the first installed one a
// default list names for it, else the first installed entry (by name) that names the type.
std::string DefaultApplication(const std::string& mimeType, const SDesktopDirs& dirs);
// A key of the [Desktop Entry] group of an installed application, as written (unlocalised).
std::string DesktopEntryValue(const std::string& desktopId, const std::string& key, const SDesktopDirs& dirs);
// The program an Exec value starts: its first argument, unquoted.
std::string ExecProgram(const std::string& exec);

// Lines of key files ("[Group]" and "key=value"), as mimeapps.list and desktop
// entries hold them.
namespace keyfile {

constexpr const char* kDefaultGroup = "[Default Applications]";

std::vector<std::string> SplitLines(const std::string& text);
std::string Trimmed(const std::string& s);
bool IsGroupLine(const std::string& line);
// The key of a "key=value" line, trimmed; empty for any other line.
std::string KeyOf(const std::string& line);
// The file's lines; none when it cannot be read.
std::vector<std::string> ReadLines(const std::filesystem::path& file);

// Where mimeType's line of the default group is (`line`, lines.size() for none), and, for a
// type without one, where the group ends and whether there is one.
struct SDefaultLineSpot
{
    size_t line;
    size_t groupEnd;
    bool haveGroup = false;
};
SDefaultLineSpot FindDefaultLine(const std::vector<std::string>& lines, const std::string& mimeType);
// The programs a list line names (after "="), in its order; empty pieces are left out.
std::vector<std::string> HandlersOf(const std::string& line);
// The programs of mimeType's line of the default group; none without one.
std::vector<std::string> DefaultHandlersIn(
    const std::vector<std::string>& lines, const std::string& mimeType);

} // namespace keyfile
