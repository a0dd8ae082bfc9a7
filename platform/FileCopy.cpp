#include "platform/FileCopy.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr mode_t kPrivate = 0600;

IoResult CopyFailure(const char* what, const std::filesystem::path& copy, int error)
{
    return IoResult::Fail(
        IoFailure::CannotWrite, std::string(what) + " \"" + copy.string() + "\": " + std::strerror(error), error);
}

// get is getxattr or fgetxattr of the file, for its list.
template <class Get> int ReadAccessAclBy(Get get, std::string& acl)
{
    acl.clear();
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
        acl.resize(static_cast<size_t>(size));
        const ssize_t got = get(acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<size_t>(got));
            return 0;
        }
        if (errno != ERANGE) // ERANGE: it grew since it was measured
            return errno;
    }
}

class Fd
{
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

int ReadAccessAcl(const std::filesystem::path& file, std::string& acl)
{
    return ReadAccessAclBy(
        [&](char* bytes, size_t size) { return ::getxattr(file.c_str(), kAccessAcl, bytes, size); }, acl);
}

int ReadAccessAcl(int fd, std::string& acl)
{
    return ReadAccessAclBy([&](char* bytes, size_t size) { return ::fgetxattr(fd, kAccessAcl, bytes, size); }, acl);
}

int ShareCopyLikeTheFile(int copy, const struct stat& like, const std::string& acl, CopySharing sharing)
{
    struct stat made
    {
    };
    if (::fstat(copy, &made) != 0)
        return errno;
    // Owner and group first: a change of owner clears the set-user and set-group bits.
    if ((made.st_uid != like.st_uid || made.st_gid != like.st_gid) && ::fchown(copy, like.st_uid, like.st_gid) != 0
        && made.st_gid != like.st_gid)
        (void)::fchown(copy, static_cast<uid_t>(-1), like.st_gid);
    if (::fstat(copy, &made) != 0)
        return errno;
    const bool sameGroup = made.st_gid == like.st_gid;
    const bool withList = !acl.empty()
        && (sharing == CopySharing::AsTheFile || (made.st_uid == like.st_uid && sameGroup));
    const auto leavePrivate = [&](int error) {
        (void)::fchmod(copy, kPrivate);
        return error;
    };
    // A list the folder hands every new file could let others read it.
    if (::fremovexattr(copy, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return leavePrivate(errno);
    // Where the file has a list, its group's bits are the list's mask, not its group's: without
    // the list, the copy's group reads nothing.
    const bool groupReadsLikeTheFile = sameGroup && (acl.empty() || withList);
    const mode_t mode = sharing == CopySharing::AsTheFile
        ? like.st_mode & 07777
        : kPrivate | (like.st_mode & S_IROTH) | (groupReadsLikeTheFile ? like.st_mode & S_IRGRP : 0);
    // The mode before the list: a list set after it brings the mode bits it implies.
    if (::fchmod(copy, mode) != 0)
        return leavePrivate(errno);
    // Without its list the group's bits (the list's mask) could open the copy wider than the file.
    if (withList && ::fsetxattr(copy, kAccessAcl, acl.data(), acl.size(), 0) != 0)
        return leavePrivate(errno);
    return 0;
}

IoResult WriteCopyOf(const std::filesystem::path& original, const std::filesystem::path& copy, std::string_view data)
{
    struct stat like
    {
    };
    if (::stat(original.c_str(), &like) != 0)
        return IoResult::Fail(IoFailure::CannotRead,
            "Cannot read \"" + original.string() + "\": " + std::strerror(errno), errno);
    std::string acl;
    if (int e = ReadAccessAcl(original, acl))
        return IoResult::Fail(IoFailure::CannotRead,
            "Cannot read the access control list of \"" + original.string() + "\": " + std::strerror(e), e);

    // A mode given drops whatever list an earlier copy had: only the user reads it meanwhile.
    if (IoResult written = WriteFileAtomically(copy, data, kPrivate); !written)
        return written;
    const Fd fd(::open(copy.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return CopyFailure("Cannot open", copy, errno);
    if (int e = ShareCopyLikeTheFile(fd.get(), like, acl, CopySharing::AsTheFile))
        return CopyFailure("Cannot give the permissions of the file to", copy, e);
    if (::fsync(fd.get()) != 0)
        return CopyFailure("Cannot write", copy, errno);
    return IoResult::Success();
}
