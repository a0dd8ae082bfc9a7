#include "platform/FileCopy.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr mode_t kPrivate = 0600;

IoResult CopyFailure(const char* what, const std::filesystem::path& copy, int error)
{
    return IoResult::Fail(
        IoFailure::CannotWrite, std::string(what) + " \"" + copy.string() + "\": " + std::strerror(error), error);
}

// The access control list of the file beyond its mode bits; empty when it has none.
bool ReadAccessAcl(const std::filesystem::path& file, std::vector<char>& acl, int& error)
{
    acl.clear();
    for (;;) {
        const ssize_t size = ::getxattr(file.c_str(), kAccessAcl, nullptr, 0);
        if (size < 0) {
            error = errno;
            return error == ENODATA || error == ENOTSUP;
        }
        acl.resize(static_cast<size_t>(size));
        const ssize_t got = ::getxattr(file.c_str(), kAccessAcl, acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) { // ERANGE: it grew since it was measured
            error = errno;
            return false;
        }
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

IoResult WriteCopyOf(const std::filesystem::path& original, const std::filesystem::path& copy, std::string_view data)
{
    struct stat like
    {
    };
    if (::stat(original.c_str(), &like) != 0)
        return IoResult::Fail(IoFailure::CannotRead,
            "Cannot read \"" + original.string() + "\": " + std::strerror(errno), errno);
    std::vector<char> acl;
    int aclError = 0;
    if (!ReadAccessAcl(original, acl, aclError))
        return IoResult::Fail(IoFailure::CannotRead,
            "Cannot read the access control list of \"" + original.string() + "\": " + std::strerror(aclError),
            aclError);

    // A mode given drops whatever list an earlier copy had: only the user reads it meanwhile.
    if (IoResult written = WriteFileAtomically(copy, data, kPrivate); !written)
        return written;
    const Fd fd(::open(copy.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return CopyFailure("Cannot open", copy, errno);
    struct stat made
    {
    };
    if (::fstat(fd.get(), &made) != 0)
        return CopyFailure("Cannot open", copy, errno);
    // Owner and group first: a change of owner clears the set-user and set-group bits.
    if ((made.st_uid != like.st_uid || made.st_gid != like.st_gid)
        && ::fchown(fd.get(), like.st_uid, like.st_gid) != 0 && made.st_gid != like.st_gid)
        (void)::fchown(fd.get(), static_cast<uid_t>(-1), like.st_gid);
    // The mode before the list: a list set after it brings the mode bits it implies.
    if (::fchmod(fd.get(), like.st_mode & 07777) != 0)
        return CopyFailure("Cannot set the permissions of", copy, errno);
    if (!acl.empty() && ::fsetxattr(fd.get(), kAccessAcl, acl.data(), acl.size(), 0) != 0) {
        const int error = errno;
        // Without its list the group's bits (the list's mask) would open the copy wider than the file.
        (void)::fchmod(fd.get(), kPrivate);
        return CopyFailure("Cannot give the access control list of the file to", copy, error);
    }
    if (::fsync(fd.get()) != 0)
        return CopyFailure("Cannot write", copy, errno);
    return IoResult::Success();
}
