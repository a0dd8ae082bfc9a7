#include "platform/LinkRule.h"

#include "platform/SaveFileParts.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
// links, to every link it walks (a folder's too): in a shared folder, only a link of the user's
// own or of the folder's owner. Empty when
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
    int followed = 0;
    // Every link on the way is judged where it lies, a folder's as the file's: the parts still to
    // walk, the next last, and the path walked so far (no link in it).
    std::vector<std::filesystem::path> rest;
    const auto pushParts = [&](const std::filesystem::path& path) {
        std::vector<std::filesystem::path> parts;
        for (const auto& part : path.relative_path())
            if (!part.empty())
                parts.push_back(part);
        rest.insert(rest.end(), parts.rbegin(), parts.rend());
    };
    std::filesystem::path walked = target.root_path();
    pushParts(target);
    while (!rest.empty()) {
        const std::filesystem::path part = rest.back();
        rest.pop_back();
        const std::filesystem::path next = walked.empty() ? part : walked / part;
        struct stat st
        {
        };
        if (part == "." || part == ".." || ::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            walked = next;
            continue;
        }
        if (followed++ == kMaxLinks)
            return IoResult::Fail(IoFailure::CannotWrite,
                "Cannot write \"" + target.string() + "\": it leads through more than "
                    + std::to_string(kMaxLinks) + " symbolic links",
                ELOOP);
        if (const std::string why = whyNotFollowed(next, st); !why.empty())
            return linkRefused(target, why);
        std::error_code ec;
        const std::filesystem::path named = std::filesystem::read_symlink(next, ec);
        if (ec)
            return failure(IoFailure::CannotWrite, ec.value(), "Cannot read the link", next);
        // A link there that names no file would have a file made where it points: refused like
        // the links that are not the user's, whoever made it.
        const std::filesystem::path end = named.is_absolute() ? named : folderOf(next) / named;
        struct stat namedStatus
        {
        };
        struct stat folder
        {
        };
        if (rest.empty() && ::lstat(end.c_str(), &namedStatus) != 0 && errno == ENOENT
            && inSharedFolder(next, folder))
            return linkRefused(target,
                "it is a symbolic link in \"" + folderOf(next).string()
                    + "\", a folder that everybody may write, that names no file, and is not followed there");
        if (named.is_absolute())
            walked = named.root_path();
        pushParts(named);
    }
    file = walked;
    return success();
}
