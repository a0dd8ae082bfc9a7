#pragma once

// The program's image-editor plug-in and the folders of other editors it can go into: which
// folders the editors' registry entries name, and copying the plug-in file from beside the
// program into one of them. The plug-in files are not made here, only copied, so nothing of
// theirs is read or run; the folder names come from outside and are checked before use.

#include "platform/IoResult.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class ERegistryRoot { CurrentUser, LocalMachine };
enum class ERegistryView { Bits32, Bits64 };

// One outside image editor: where its plug-in folder is written. Patterns take the version
// through "%d": the key the version itself, the label the version plus labelNumber.
struct SPluginLocation
{
    const char* label;
    ERegistryRoot root;
    const char* key;
    const char* value;
    const char* suffix; // appended to the folder read
    int firstVersion;
    int lastVersion; // a row of one key: both 0, patterns without "%d"
    int labelNumber;
    bool view64; // also looked up in the 64-bit view
};

// In the order searched; the last row is consulted only when no Photoshop row gave a folder.
extern const std::array<SPluginLocation, 9> kPluginLocations;

// A string value of root\key, or nullopt when the key does not open; a key without the value
// gives "".
using RegistryValueReader = std::function<std::optional<std::string>(
    ERegistryRoot, const std::string& key, const std::string& value, ERegistryView)>;

// The editors' settings as this system keeps them: the user's in the program's settings store
// (one view of it); there is no machine-wide store, so keys under the local machine never open.
std::optional<std::string> ReadEditorSetting(
    ERegistryRoot root, const std::string& key, const std::string& value, ERegistryView view);

struct SPluginFolder
{
    std::string label; // with " (64-bit)" for the 64-bit view
    std::string folder; // ending with "/"
    bool view64 = false;
    friend bool operator==(const SPluginFolder&, const SPluginFolder&) = default;
};

struct SPluginFolders
{
    // The folder found last first, as the list shows them.
    std::vector<SPluginFolder> rows;
    // What the last key that opened named, as listed; "" when it named no folder.
    std::string lastFolder;
};

// Looks every row of kPluginLocations up (the 64-bit view too on a 64-bit system where the row
// asks for it). A value counts only when it names an existing folder (isFolder).
SPluginFolders FindPluginFolders(const RegistryValueReader& read, bool wow64,
    const std::function<bool(const std::filesystem::path&)>& isFolder);

// "QuindelTarq64bit.8bf" or "QuindelTarq.8bf".
const char* PluginFileName(bool bits64);

// text with "/" appended unless it ends with one; "" stays "".
std::string WithFolderSeparator(std::string text);

enum class EPluginCopy {
    Copied,
    NoFolder, // the folder text is empty
    Exists, // the plug-in is there already; copied only when replacing is allowed
    Failed, // see the IoResult
};

// Copies the plug-in of the given width from programFolder into the folder named by
// folderText, which must be an existing folder given by its full path. What is there already
// is replaced only when replace is set, and only when it is a plain file: the copy never
// writes through a link into another place, and a half-written copy never stands in the
// plug-in's place.
EPluginCopy InstallPlugin(const std::filesystem::path& programFolder, bool bits64,
    const std::string& folderText, bool replace, IoResult* failure = nullptr);

// The folder a folder tree opens on for a folder text: the text cut before its last "/"
// ("/plug-ins/" opens "/plug-ins", "/a/b" opens "/a"); "" when it holds none.
std::string FolderTreeStart(const std::string& folderText);
