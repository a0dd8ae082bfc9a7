#include "app/Associations.h"

#include "platform/AppProfile.h"
#include "platform/SettingsStore.h"
#include "support/RegistryHelpers.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string BackupName(const SFileType& type)
{
    return std::string("Backup ") + type.extension;
}

} // namespace

SAssociations ReadAssociations(const SDesktopFolders& folders)
{
    SAssociations ours {};
    for (size_t i = 0; i < kFileTypes.size(); ++i)
        ours[i] = ReadDefaultHandler(folders.MimeAppsList(), kFileTypes[i].mimeType) == kDesktopFileId;
    return ours;
}

bool AssociationsWritable(const SDesktopFolders& folders)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path list = folders.MimeAppsList();
    if (fs::exists(list, ec))
        return access(list.c_str(), W_OK) == 0;
    // The nearest folder that exists is where the list and its missing folders would be made.
    fs::path folder = list.parent_path();
    while (!folder.empty() && !fs::exists(folder, ec) && folder != folder.parent_path())
        folder = folder.parent_path();
    return !folder.empty() && access(folder.c_str(), W_OK) == 0;
}

bool ApplyAssociations(const SDesktopFolders& folders, const SAssociations& ticked)
{
    SettingsStore::Batch batch;
    HKEY key = CreateRegKey(HKEY_CURRENT_USER, kProgramKeyPath, KEY_ALL_ACCESS);
    std::array<std::string, kFileTypes.size()> backups;
    for (size_t i = 0; i < kFileTypes.size(); ++i)
        backups[i] = ReadRegString(key, BackupName(kFileTypes[i]).c_str(), "");

    const std::filesystem::path list = folders.MimeAppsList();
    bool written = true;
    for (size_t i = 0; i < kFileTypes.size(); ++i) {
        const char* mime = kFileTypes[i].mimeType;
        const std::string current = ReadDefaultHandler(list, mime);
        // No handler is nothing to give back: the backup keeps the one known before.
        if (current != kDesktopFileId && !current.empty())
            backups[i] = current;
        if (ticked[i])
            written = WriteDefaultHandler(list, mime, kDesktopFileId) && written;
        else if (current == kDesktopFileId)
            written = WriteDefaultHandler(list, mime, backups[i]) && written;
    }

    for (size_t i = 0; i < kFileTypes.size(); ++i)
        if (backups[i] != kDesktopFileId)
            WriteRegString(key, BackupName(kFileTypes[i]).c_str(), backups[i].c_str());
    if (key)
        RegCloseKey(key);
    return written;
}
