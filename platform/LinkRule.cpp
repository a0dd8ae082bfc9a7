#include "platform/LinkRule.h"

#include "platform/SaveFileParts.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace saving;

namespace {

// Whether the folder that holds link is one that everybody may write and only a file's owner
// may delete from (a sticky one, as /tmp): anyone could have put a link there, naming any file
// of the user's. Its status goes to folder.
bool inSharedFolder(const std::filesystem::path& link, struct stat& folder)
{
    return ::stat(folderOf(link).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX)
        && (folder.st_mode & S_IWOTH);
}

// Whether a link may be followed by this user, by the rule the system applies where it protects
// links: in a shared folder, only a link of the user's own or of the folder's owner. Empty when
// it may be followed, else the words that say why not.
std::string whyNotFollowed(const std::filesystem::path& link, const struct stat& linkStatus)
{
    struct stat folder
    {
    };
    if (!inSharedFolder(link, folder))
        return {};
    if (linkStatus.st_uid != ::geteuid() && linkStatus.st_uid != folder.st_uid)
        return "it is a symbolic link of another user in \"" + folderOf(link).string()
            + "\", a folder that everybody may write, and is not followed there";
    return {};
}

IoResult linkRefused(const std::filesystem::path& target, const std::string& why)
{
    IoResult refused
        = IoResult::Fail(IoFailure::CannotWrite, "Cannot write \"" + target.string() + "\": " + why, EACCES);
    refused.explanation = "I" + why.substr(1);
    return refused;
}

} // namespace

IoResult ResolveLinksToWrite(const std::filesystem::path& target, std::filesystem::path& file)
{
    // The system's own limit on links followed in one path.
    constexpr int kMaxLinks = 40;
    file = target;
    for (int followed = 0;; ++followed) {
        struct stat st
        {
        };
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return success();
        if (followed == kMaxLinks)
            return IoResult::Fail(IoFailure::CannotWrite,
                "Cannot write \"" + target.string() + "\": it leads through more than "
                    + std::to_string(kMaxLinks) + " symbolic links",
                ELOOP);
        if (const std::string why = whyNotFollowed(file, st); !why.empty())
            return linkRefused(target, why);
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(file, ec);
        if (ec)
            return failure(IoFailure::CannotWrite, ec.value(), "Cannot read the link", file);
        const std::filesystem::path named = next.is_absolute() ? next : folderOf(file) / next;
        // A link there that names no file would have a file made where it points: refused like
        // the links that are not the user's, whoever made it.
        struct stat namedStatus
        {
        };
        struct stat folder
        {
        };
        if (::lstat(named.c_str(), &namedStatus) != 0 && errno == ENOENT && inSharedFolder(file, folder))
            return linkRefused(target,
                "it is a symbolic link in \"" + folderOf(file).string()
                    + "\", a folder that everybody may write, that names no file, and is not followed there");
        file = named;
    }
}
