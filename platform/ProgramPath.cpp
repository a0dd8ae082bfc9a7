/*
 * Finds the running executable through /proc/self/exe, falling back to a bare name when that link
 * cannot be read. A folder set by SetProgramFolder or, when none is set, a non-empty
 * QUINDEL_PROGRAM_DIR replaces the executable's folder while keeping its file name. The mutex
 * guards the override that SetProgramFolder and ProgramFile share. ProgramDataFolder builds on
 * ProgramFile.
 */
#include "platform/ProgramPath.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex s_mutex;

std::filesystem::path& folderOverride()
{
    static std::filesystem::path folder;
    return folder;
}

} // namespace

std::filesystem::path ProgramFile()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = "quindel-nemi";
    std::lock_guard lock(s_mutex);
    std::filesystem::path folder = folderOverride();
    if (folder.empty()) {
        if (const char* env = std::getenv("QUINDEL_PROGRAM_DIR"); env && *env)
            folder = env;
    }
    if (!folder.empty())
        return std::filesystem::absolute(folder, ec) / exe.filename();
    return exe;
}

void SetProgramFolder(const std::filesystem::path& folder)
{
    std::lock_guard lock(s_mutex);
    folderOverride() = folder;
}

std::filesystem::path ProgramDataFolder()
{
    const std::filesystem::path folder = ProgramFile().parent_path();
    // For /usr/bin/quindel-nemi this tries /usr/share/quindel-nemi and falls back to /usr/bin.
    const std::filesystem::path installed = folder.parent_path() / "share" / "quindel-nemi";
    std::error_code ec;
    if (std::filesystem::is_directory(installed, ec))
        return installed;
    return folder;
}
