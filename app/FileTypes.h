#pragma once

// The program's place on a freedesktop desktop: its .desktop entry, the MIME
// description of the types it opens and its icon, written for the user alone,
// and the user's default handlers in mimeapps.list. Registering makes the
// program one of the programs that can open these files; only the file
// associations dialog makes it the default.

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct SDesktopFolders
{
    std::filesystem::path dataHome; // $XDG_DATA_HOME, else ~/.local/share
    std::filesystem::path configHome; // $XDG_CONFIG_HOME, else ~/.config
    static SDesktopFolders FromEnvironment();

    std::filesystem::path DesktopEntry() const;
    std::filesystem::path MimePackage() const;
    std::filesystem::path Icon() const;
    std::filesystem::path MimeAppsList() const;
};

struct SFileType
{
    const char* extension; // with its dot, lower case
    const char* mimeType;
};

// The eight extensions the program keeps a file type for, in the order every
// loop over them uses.
constexpr std::array<SFileType, 8> kFileTypes { {
    { ".ico", "image/vnd.microsoft.icon" },
    { ".cur", "image/x-win-bitmap" },
    { ".icl", "application/x-win-icon-library" },
    { ".ani", "application/x-navi-animation" },
    { ".bmp", "image/bmp" },
    { ".jpg", "image/jpeg" },
    { ".gif", "image/gif" },
    { ".png", "image/png" },
} };
// The first four are the program's own types, which its MIME description
// describes; the pictures are the desktop's own types, which the program opens
// through its import window.
constexpr size_t kOwnFileTypes = 4;

// The path under which a file of the type with this extension (".cur") is written: unchanged
// when its name ends with the extension in any case; a name ending with the extension of
// another type the program writes takes this one instead; any other name gets it appended.
std::string WrittenFilePath(const std::string& path, const std::string& extension);

constexpr const char* kDesktopFileId = "quindel-nemi.desktop";
constexpr const char* kIconName = "quindel-nemi";
constexpr const char* kMimePackageName = "quindel-nemi.xml";
constexpr int kRegisteredIconSize = 48;

// The desktop entry that starts exePath with the chosen files, for every one of kFileTypes.
std::string DesktopEntryText(const std::string& exePath);
// The MIME description of the types of the first kOwnFileTypes extensions.
std::string MimePackageText();

// Writes the entry, the MIME description and the icon into the user's data
// folder; false when a file could not be written.
bool WriteDesktopFiles(const std::string& exePath, const SDesktopFolders& folders);
// Starts a desktop cache tool, one command with its arguments.
using CacheToolStarter = std::function<void(const std::vector<std::string>& command)>;
// How long a cache tool run here is waited for: one of the user's own folders takes it moments.
constexpr std::chrono::seconds kCacheToolWait { 10 };
// Writes the files and starts the cache tools with start; without one, each is run and
// waited for, kCacheToolWait at most.
bool RegisterDesktopFiles(
    const std::string& exePath, const SDesktopFolders& folders, const CacheToolStarter& start = {});
// Removes what RegisterDesktopFiles wrote.
void RemoveDesktopFiles(const SDesktopFolders& folders);

// The user's default handler (a desktop file id) for mimeType: the first program its line
// names; empty for none.
std::string ReadDefaultHandler(const std::filesystem::path& mimeAppsList, const std::string& mimeType);
// The default handler of each of kFileTypes, in its order, from one read of the list.
std::array<std::string, kFileTypes.size()> ReadDefaultHandlers(const std::filesystem::path& mimeAppsList);
// The programs of each of kFileTypes' default lines, in their order, from one read of the list.
std::array<std::vector<std::string>, kFileTypes.size()> ReadDefaultLines(const std::filesystem::path& mimeAppsList);
// Programs as a list line writes them: each followed by ';'.
std::string JoinedHandlers(const std::vector<std::string>& handlers);
// Makes desktopId the one program of mimeType's line, or removes the line when desktopId is
// empty. Every other line of the file stays as it was. False when the file could not be
// written.
bool WriteDefaultHandler(
    const std::filesystem::path& mimeAppsList, const std::string& mimeType, const std::string& desktopId);

// A change of one type's default line that touches only the program's own entry: the other
// programs of the line stay, in their order.
struct SDefaultChange
{
    std::string mimeType;
    // True: the program goes first. False: the program leaves the line, and the programs of
    // giveBack (one, or a line of them each followed by ';') that the line lacks take its
    // place, in their order.
    bool take = false;
    std::string giveBack;
};
// Makes the changes in one write, and writes nothing when no line changes; a list that is a
// symbolic link stays one. False when the file could not be read or written.
bool ChangeDefaultHandlers(
    const std::filesystem::path& mimeAppsList, const std::vector<SDefaultChange>& changes);
