#include "app/Associations.h"

#include "platform/AppProfile.h"
#include "platform/AtomicFile.h"
#include "platform/LinkRule.h"
#include "platform/SettingsStore.h"
#include "support/RegistryHelpers.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string BackupName(const SFileType& type)
{
    return std::string("Backup ") + type.extension;
}

} // namespace

SAssociations ReadAssociations(const SDesktopFolders& folders)
{
    SAssociations ours {};
    const auto handlers = ReadDefaultHandlers(folders.MimeAppsList());
    for (size_t i = 0; i < kFileTypes.size(); ++i)
        ours[i] = handlers[i] == kDesktopFileId;
    return ours;
}

bool AssociationsWritable(const SDesktopFolders& folders)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path list = folders.MimeAppsList();
    if (fs::exists(list, ec)) {
        // The file a linked list ends at is replaced by a new one made beside it, where the link
        // is one a save follows.
        fs::path file;
        if (!ResolveLinksToWrite(list, file))
            return false;
        const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        return access(file.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK | X_OK) == 0;
    }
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
    std::vector<SDefaultChange> changes;
    const auto lines = ReadDefaultLines(list);
    for (size_t i = 0; i < kFileTypes.size(); ++i) {
        const char* mime = kFileTypes[i].mimeType;
        const std::string current = lines[i].empty() ? std::string() : lines[i].front();
        // A line led by another program is kept whole (without our entry); no handler is
        // nothing to give back: the backup keeps the line known before.
        if (current != kDesktopFileId && !current.empty()) {
            std::vector<std::string> others;
            for (const std::string& handler : lines[i])
                if (handler != kDesktopFileId)
                    others.push_back(handler);
            backups[i] = JoinedHandlers(others);
        }
        if (ticked[i])
            changes.push_back({ mime, true, {} });
        else if (current == kDesktopFileId)
            changes.push_back({ mime, false, backups[i] });
    }
    const bool written = ChangeDefaultHandlers(list, changes);

    for (size_t i = 0; i < kFileTypes.size(); ++i)
        if (backups[i] != kDesktopFileId)
            WriteRegString(key, BackupName(kFileTypes[i]).c_str(), backups[i].c_str());
    if (key)
        RegCloseKey(key);
    return written;
}
