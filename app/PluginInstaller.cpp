/*
 * Finds the plug-in folders that other image editors' settings name, and copies the program's
 * plug-in file into one of them. FindPluginFolders expands each kPluginLocations row's version
 * range into keys with Format, and it consults only the two callbacks it is given, so what it
 * finds depends on nothing else. InstallPlugin checks the folder, the source file and whatever
 * stands at the target, then reads the source and writes it atomically.
 */
#include "app/PluginInstaller.h"

#include "platform/AtomicFile.h"
#include "support/RegistryHelpers.h"

#include <cerrno>
#include <system_error>

namespace {

// The plug-ins are small filter libraries; anything far larger beside the program is not one.
constexpr uint64_t kMaxPluginBytes = 64ull << 20;

// Only the first "%d" is replaced, and a pattern without one comes back unchanged, which is how
// the one-key rows keep their key and label. Example: "X%d" with 4 gives "X4".
std::string Format(const char* pattern, int number)
{
    const std::string text(pattern);
    const size_t at = text.find("%d");
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + std::to_string(number) + text.substr(at + 2);
}

bool IsPhotoshop(const std::string& label)
{
    return label.find("Photoshop") != std::string::npos;
}

} // namespace

// clang-format off
const std::array<SPluginLocation, 9> kPluginLocations { {
    { "PhotoLine", ERegistryRoot::CurrentUser, "Software\\Computerinsel\\PhotoLine\\Settings", "PluginPath", "", 0, 0, 0, true },
    { "Jasc Paint Shop Pro %d", ERegistryRoot::CurrentUser, "Software\\Jasc\\Paint Shop Pro %d\\FileLocations\\PlugIns\\0", "Dir", "", 8, 9, 0, false },
    { "PhotoPlus X%d", ERegistryRoot::CurrentUser, "SOFTWARE\\Serif\\PhotoPlus\\%d.0\\Directories", "PluginRootDir", "", 11, 19, -10, true },
    { "Paint Shop Pro X%d", ERegistryRoot::CurrentUser, "SOFTWARE\\Corel\\PaintShop Pro\\X%d\\FileLocations\\PlugIns\\0", "Dir", "", 4, 9, 0, true },
    { "Photoshop CS%d", ERegistryRoot::LocalMachine, "Software\\Adobe\\Photoshop\\%d.0\\", "PluginPath", "", 11, 12, -7, true },
    { "Photoshop CS %d", ERegistryRoot::LocalMachine, "Software\\Adobe\\Photoshop\\%d0.0\\", "PluginPath", "", 8, 20, 2006, true },
    { "Photoshop CS6", ERegistryRoot::LocalMachine, "Software\\Adobe\\Photoshop\\60.0\\", "PluginPath", "", 0, 0, 0, true },
    { "Photoshop CC", ERegistryRoot::LocalMachine, "Software\\Adobe\\Photoshop\\70.0\\", "PluginPath", "", 0, 0, 0, true },
    { "Default Adobe Photoshop", ERegistryRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Photoshop.exe", "Path", "Plug-Ins/", 0, 0, 0, true },
} };
// clang-format on

std::optional<std::string> ReadEditorSetting(
    ERegistryRoot root, const std::string& key, const std::string& value, ERegistryView view)
{
    // Every root and view except the user's 32-bit one answers nullopt, the same as a key that
    // does not open.
    if (root != ERegistryRoot::CurrentUser || view != ERegistryView::Bits32)
        return std::nullopt;
    HKEY opened = OpenRegKey(HKEY_CURRENT_USER, key.c_str(), KEY_READ);
    if (!opened)
        return std::nullopt;
    std::string text = ReadRegString(opened, value.c_str(), "");
    RegCloseKey(opened);
    return text;
}

SPluginFolders FindPluginFolders(const RegistryValueReader& read, bool wow64,
    const std::function<bool(const std::filesystem::path&)>& isFolder)
{
    SPluginFolders found;
    bool photoshop = false;
    for (size_t r = 0; r < kPluginLocations.size(); ++r) {
        const SPluginLocation& row = kPluginLocations[r];
        // The last row is skipped once an earlier row gave a folder whose label IsPhotoshop
        // matched.
        if (r + 1 == kPluginLocations.size() && photoshop)
            break;
        // Example: a row of versions 11..19 with labelNumber -10 reads version 12's key under
        // label number 2; a row with both versions 0 runs once, with version 0.
        for (int version = row.firstVersion; version <= row.lastVersion; ++version) {
            for (ERegistryView view : { ERegistryView::Bits32, ERegistryView::Bits64 }) {
                if (view == ERegistryView::Bits64 && !(row.view64 && wow64))
                    continue;
                const std::optional<std::string> value
                    = read(row.root, Format(row.key, version), row.value, view);
                if (!value)
                    continue;
                // Each key that opens resets lastFolder, so it ends as what the last opened key
                // named, or "" when that value was empty, relative or not an existing folder.
                found.lastFolder.clear();
                if (value->empty())
                    continue;
                const std::string folder = WithFolderSeparator(*value) + row.suffix;
                // Only a folder given by its full path that is there now.
                if (folder.front() != '/' || !isFolder(folder))
                    continue;
                found.lastFolder = folder;
                std::string label = Format(row.label, version + row.labelNumber);
                if (IsPhotoshop(label))
                    photoshop = true;
                if (view == ERegistryView::Bits64)
                    label += " (64-bit)";
                // Inserting at the front lists the newest hit first: hits A then B give {B, A}.
                found.rows.insert(found.rows.begin(), { label, folder, view == ERegistryView::Bits64 });
            }
        }
    }
    return found;
}

const char* PluginFileName(bool bits64)
{
    return bits64 ? "QuindelTarq64bit.8bf" : "QuindelTarq.8bf";
}

std::string WithFolderSeparator(std::string text)
{
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

EPluginCopy InstallPlugin(const std::filesystem::path& programFolder, bool bits64,
    const std::string& folderText, bool replace, IoResult* failure)
{
    namespace fs = std::filesystem;
    // Each failure is reported through failure when one is given; NoFolder and Exists return
    // without a report.
    auto fail = [failure](IoFailure kind, std::string reason, int error) {
        Report(failure, kind, std::move(reason), error);
        return EPluginCopy::Failed;
    };
    if (folderText.empty())
        return EPluginCopy::NoFolder;
    // The error_code overloads never throw; an error makes a check answer false.
    std::error_code error;
    const fs::path folder(folderText);
    if (!folder.is_absolute() || !fs::is_directory(folder, error))
        return fail(IoFailure::CannotWrite, "There is no folder " + folderText + ".", ENOENT);
    const fs::path source = programFolder / PluginFileName(bits64);
    if (!fs::is_regular_file(source, error))
        return fail(IoFailure::CannotRead, "There is no plug-in file " + source.string() + ".", ENOENT);
    const fs::path target = folder / PluginFileName(bits64);
    // symlink_status looks at the name itself, so a link there counts as existing even when it
    // dangles, and it is then refused as not a plain file.
    const fs::file_status there = fs::symlink_status(target, error);
    if (fs::exists(there)) {
        // Only a plain file is replaced: never a folder, nor a link that leads elsewhere.
        if (!fs::is_regular_file(there))
            return fail(IoFailure::CannotWrite, target.string() + " is not a plain file.", EEXIST);
        if (!replace)
            return EPluginCopy::Exists;
    }
    std::string bytes;
    // The read is limited to kMaxPluginBytes, and only a complete read is written, with mode 0644.
    IoResult done = ReadWholeFile(source, bytes, kMaxPluginBytes);
    if (done)
        done = WriteFileAtomically(target, bytes, mode_t(0644));
    if (!done) {
        if (failure)
            *failure = done;
        return EPluginCopy::Failed;
    }
    return EPluginCopy::Copied;
}

std::string FolderTreeStart(const std::string& folderText)
{
    // Example: "/a" cuts at 0 and opens "/"; a text without "/" gives "".
    const size_t cut = folderText.rfind('/');
    if (cut == std::string::npos)
        return {};
    return cut == 0 ? std::string("/") : folderText.substr(0, cut);
}
