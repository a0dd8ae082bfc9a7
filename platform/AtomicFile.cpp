#include "platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

IoResult failure(IoFailure kind, int error, const std::string& what, const std::filesystem::path& file)
{
    return IoResult::Fail(kind, what + " \"" + file.string() + "\": " + std::strerror(error), error);
}

IoResult success()
{
    return IoResult::Success();
}

// The process umask, read without changing it (umask() itself would race with other threads).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

int makeTemp(const std::filesystem::path& folder, const std::string& prefix, std::string& nameOut)
{
    std::string pattern = (folder / (prefix + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkostemp(buffer.data(), O_CLOEXEC); // O_EXCL and mode 0600 are mkstemp's own
    if (fd >= 0)
        nameOut.assign(buffer.data());
    return fd;
}

std::filesystem::path folderOf(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// A write's temporary file is hidden beside its target: ".<name>.tmp-XXXXXX". The name is cut
// (at a character's start) where the whole would pass the folder's limit on a name's length.
std::string TempPrefixOf(const std::filesystem::path& target)
{
    constexpr size_t kAdded = std::string_view(".").size() + std::string_view(".tmp-XXXXXX").size();
    const long limit = ::pathconf(folderOf(target).c_str(), _PC_NAME_MAX);
    const size_t maxName = limit > 0 ? size_t(limit) : size_t(NAME_MAX);
    std::string name = target.filename().string();
    if (name.size() + kAdded > maxName) {
        size_t keep = maxName > kAdded ? maxName - kAdded : 0;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        name.resize(keep);
    }
    return "." + name + ".tmp-";
}

} // namespace

IoResult ReadWholeFile(const std::filesystem::path& file, std::string& bytes, uint64_t maxBytes)
{
    bytes.clear();
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return failure(IoFailure::CannotRead, errno, "Cannot open", file);
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0)
        return failure(IoFailure::CannotRead, errno, "Cannot read", file);
    if (S_ISDIR(st.st_mode))
        return failure(IoFailure::CannotRead, EISDIR, "Cannot read", file);
    if (uint64_t(st.st_size) > maxBytes)
        return failure(IoFailure::TooLarge, EFBIG, "Too large to read:", file);
    bytes.reserve(size_t(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int e = errno;
            bytes.clear();
            return failure(IoFailure::CannotRead, e, "Cannot read", file);
        }
        if (n == 0)
            break;
        if (bytes.size() + size_t(n) > maxBytes) { // grew while we read
            bytes.clear();
            return failure(IoFailure::TooLarge, EFBIG, "Too large to read:", file);
        }
        bytes.append(chunk, size_t(n));
    }
    return success();
}

namespace {

// The file that target names, its links followed: writing there keeps every link a link.
IoResult resolveLinks(const std::filesystem::path& target, std::filesystem::path& file)
{
    // The system's own limit on links followed in one path.
    constexpr int kMaxLinks = 40;
    file = target;
    for (int followed = 0;; ++followed) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(file, ec))
            return success();
        if (followed == kMaxLinks)
            return failure(IoFailure::CannotWrite, ELOOP, "Cannot write", target);
        const std::filesystem::path next = std::filesystem::read_symlink(file, ec);
        if (ec)
            return failure(IoFailure::CannotWrite, ec.value(), "Cannot read the link", file);
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
}

bool inOurGroups(gid_t gid)
{
    if (gid == ::getegid())
        return true;
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(int(groups.size()), groups.data());
    return n > 0 && std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

// Whether the user may write the file where it stands; 0 when so, else why not. Root passes
// every check of the system, so root is judged from the owner and the mode bits as any other
// user would be: root must not replace a file made read-only any more than its owner could.
// Other users are asked of the system, which honours the file's access control list too.
int whyNotWritable(const std::filesystem::path& file, const struct stat& st)
{
    if (::geteuid() != 0)
        return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
    mode_t bit = S_IWOTH;
    if (st.st_uid == ::geteuid())
        bit = S_IWUSR;
    else if (inOurGroups(st.st_gid))
        bit = S_IWGRP;
    return st.st_mode & bit ? 0 : EACCES;
}

// A temporary file of a write carries this extended attribute while its writer may still
// need it: the proof that the file is a write's, whatever its name. Its value says what the
// file holds: the new content on its way to the target's name, or a copy of the old content
// kept while the target is written in place.
constexpr const char* kOursAttribute = "user.quindel-nemi.save";
enum class TempKind { NewContent, OldContent };

std::string_view markOf(TempKind kind)
{
    return kind == TempKind::NewContent ? "new" : "old";
}

// Waits for an exclusive lock on fd; false when the file system keeps no locks.
bool waitForLock(int fd)
{
    int locked = -1;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) { }
    return locked == 0;
}

// A temporary file that its writer holds locked (flock) from its making to its end: the
// system drops the lock when the writer dies, so a marked file that is unlocked is a killed
// write's. The mark follows the lock, so a file nobody has marked yet is never taken for a
// leftover. A file system without locks leaves the file unmarked: nobody can tell it unused.
int makeOwnTemp(
    const std::filesystem::path& folder, const std::string& prefix, TempKind kind, std::string& nameOut)
{
    const int fd = makeTemp(folder, prefix, nameOut);
    if (fd < 0)
        return -1;
    if (waitForLock(fd)) {
        const std::string_view mark = markOf(kind);
        ::fsetxattr(
            fd, kOursAttribute, mark.data(), mark.size(), 0); // a file system without them keeps the file
    }
    return fd;
}

// The names makeTemp gives: the prefix and the six letters or digits mkostemp puts in place of
// XXXXXX. A user's own ".a.ico.tmp-notes" only begins alike.
bool isTempNameOf(const std::string& prefix, const std::string& name)
{
    constexpr size_t kUnique = std::string_view("XXXXXX").size();
    return name.size() == prefix.size() + kUnique && name.compare(0, prefix.size(), prefix) == 0
        && std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporary files of kind that killed writes of the target left: named as a write
// names them, marked as the writer marks them, and locked by nobody.
void removeLeftoverTempFiles(const std::filesystem::path& folder, const std::string& prefix, TempKind kind)
{
    const std::string_view mark = markOf(kind);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isTempNameOf(prefix, it->path().filename().string()))
            continue;
        FileDescriptor fd(::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st
        {
        };
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Read under the lock: a writer drops its mark before it lets its file go.
        char value[8];
        const ssize_t n = ::fgetxattr(fd.get(), kOursAttribute, value, sizeof value);
        if (n < 0 || std::string_view(value, size_t(n)) != mark)
            continue;
        // The name may have moved on since it was opened.
        struct stat named
        {
        };
        if (::lstat(it->path().c_str(), &named) == 0 && named.st_dev == st.st_dev
            && named.st_ino == st.st_ino)
            ::unlink(it->path().c_str());
    }
}

// The rename must reach the disk too, or a crash could bring back the old file. A folder that
// the user may write but not read cannot be opened to be flushed: that is no fault of the disk,
// and the write stands as written.
IoResult flushFolder(const std::filesystem::path& folder)
{
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 && errno == EACCES)
        return success();
    if (dir.get() < 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot flush the new name to disk in", folder);
    // EINVAL: a file system with nothing to flush for a folder.
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        return failure(IoFailure::CannotWrite, errno, "Cannot flush the new name to disk in", folder);
    return success();
}

// size bytes at offset at; 0 or the failure's errno.
int writeAt(int fd, const char* data, size_t size, off_t at)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += size_t(n);
    }
    return 0;
}

// The whole of from into to from its start, and to cut to that length; 0 or the failure's
// errno, with readFailed telling which side failed.
int copyWhole(int from, int to, bool& readFailed)
{
    char chunk[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        readFailed = n < 0;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        if (int e = writeAt(to, chunk, size_t(n), at))
            return e;
        at += n;
    }
    return ::ftruncate(to, at) == 0 ? 0 : errno;
}

// What get gives, asked first for its size; no value when it fails (errno says why).
template <class Get> std::optional<std::string> readSized(Get get)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string bytes(size_t(size), '\0');
        const ssize_t got = get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(size_t(got));
            return bytes;
        }
        if (errno != ERANGE) // ERANGE: it grew meanwhile
            return std::nullopt;
    }
}

// The names of the extended attributes list gives: none on a file system without them, no
// value when they cannot be read.
template <class List> std::optional<std::vector<std::string>> attributeNames(List list)
{
    const std::optional<std::string> names = readSized(list);
    if (!names)
        return errno == ENOTSUP ? std::optional(std::vector<std::string>()) : std::nullopt;
    std::vector<std::string> split;
    for (size_t at = 0; at < names->size();) {
        const size_t ends = std::min(names->find('\0', at), names->size());
        split.push_back(names->substr(at, ends - at));
        at = ends + 1;
    }
    return split;
}

// The security module's labels are the system's to choose for a new file.
bool isSecurityLabel(const std::string& name)
{
    return name.rfind("security.", 0) == 0;
}

// Gives the new file fd the extended attributes of old, the access control list (kept as one)
// with them unless withAcl is false, and removes those it got that old has not (a list the
// folder hands every new file). False when that cannot be done.
bool copyAttributes(const std::filesystem::path& old, int fd, bool withAcl)
{
    constexpr const char* kAcl = "system.posix_acl_access";
    const auto oldNames
        = attributeNames([&](char* names, size_t size) { return ::llistxattr(old.c_str(), names, size); });
    const auto newNames
        = attributeNames([&](char* names, size_t size) { return ::flistxattr(fd, names, size); });
    if (!oldNames || !newNames)
        return false;
    const auto kept
        = [&](const std::string& name) { return name != kOursAttribute && (withAcl || name != kAcl); };
    for (const std::string& name : *oldNames) {
        if (!kept(name))
            continue;
        const std::optional<std::string> value = readSized(
            [&](char* bytes, size_t size) { return ::lgetxattr(old.c_str(), name.c_str(), bytes, size); });
        if (!value && errno == ENODATA) // gone meanwhile
            continue;
        const bool copied = value && ::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) == 0;
        if (!copied && !isSecurityLabel(name))
            return false;
    }
    for (const std::string& name : *newNames) {
        if (name == kOursAttribute || isSecurityLabel(name))
            continue;
        const bool oldHasIt
            = kept(name) && std::find(oldNames->begin(), oldNames->end(), name) != oldNames->end();
        if (!oldHasIt && ::fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA)
            return false;
    }
    return true;
}

// Writes data into a new temporary file made like the old one and renames it over file.
// No value when the new file cannot be made like it (its owner, its group, its extended
// attributes): then the file is to be written in place.
std::optional<IoResult> replaceByRename(const std::filesystem::path& target,
    const std::filesystem::path& file, const std::string& prefix, std::string_view data,
    const struct stat* old, mode_t finalMode, bool copyAcl)
{
    const std::filesystem::path folder = folderOf(file);
    std::string tempName;
    FileDescriptor fd(makeOwnTemp(folder, prefix, TempKind::NewContent, tempName));
    if (fd.get() < 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot create a temporary file in", folder);
    auto abandon = [&](int error, const char* what) {
        ::unlink(tempName.c_str());
        return failure(IoFailure::CannotWrite, error, what, target);
    };
    struct stat made
    {
    };
    if (::fstat(fd.get(), &made) != 0)
        return abandon(errno, "Cannot write");
    // Only root may give a file away, and only a member of a group may give it that group.
    if (old && (made.st_uid != old->st_uid || made.st_gid != old->st_gid)
        && ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
        ::unlink(tempName.c_str());
        return std::nullopt;
    }
    if (int e = writeAt(fd.get(), data.data(), data.size(), 0))
        return abandon(e, "Cannot write");
    // The mode first: an access control list set after it brings the mode bits it implies.
    if (::fchmod(fd.get(), finalMode) != 0)
        return abandon(errno, "Cannot set the permissions of");
    if (old && !copyAttributes(file, fd.get(), copyAcl)) {
        ::unlink(tempName.c_str());
        return std::nullopt;
    }
    if (::fsync(fd.get()) != 0)
        return abandon(errno, "Cannot write");
    ::fremovexattr(fd.get(), kOursAttribute);
    // Still open, and so still locked, when it is renamed.
    if (::rename(tempName.c_str(), file.c_str()) != 0)
        return abandon(errno, "Cannot replace");
    if (::close(fd.release()) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    return flushFolder(folder);
}

// Writes data into file itself, which keeps its owner, its group, its mode, its extended
// attributes and every other name it has. The old content is first copied beside it and
// flushed to disk, and removed only once the new content is on disk: a crash at any point
// leaves the old content, in the file or in the copy. A write that fails midway puts the old
// content back. Other writes of the file in place wait for this one.
IoResult writeInPlace(const std::filesystem::path& target, const std::filesystem::path& file,
    const std::string& prefix, std::string_view data, std::optional<mode_t> mode)
{
    const std::filesystem::path folder = folderOf(file);
    FileDescriptor fd(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    waitForLock(fd.get());
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    if (!S_ISREG(st.st_mode))
        return failure(IoFailure::CannotWrite, EINVAL, "Cannot write", target);
    if (mode && (st.st_mode & 07777) != *mode && ::fchmod(fd.get(), *mode) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot set the permissions of", target);

    std::string copyName;
    FileDescriptor copy(makeOwnTemp(folder, prefix, TempKind::OldContent, copyName));
    if (copy.get() < 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot create a temporary file in", folder);
    auto dropCopy = [&](IoResult result) {
        ::unlink(copyName.c_str());
        return result;
    };
    bool readFailed = false;
    if (int e = copyWhole(fd.get(), copy.get(), readFailed))
        return dropCopy(failure(readFailed ? IoFailure::CannotRead : IoFailure::CannotWrite, e,
            readFailed ? "Cannot read" : "Cannot write a copy of", target));
    if (::fsync(copy.get()) != 0)
        return dropCopy(failure(IoFailure::CannotWrite, errno, "Cannot write a copy of", target));
    if (IoResult flushed = flushFolder(folder); !flushed)
        return dropCopy(flushed);
    // Room for the new content before any of the old is overwritten (where the file system
    // can tell).
    if (data.size() > size_t(st.st_size) && ::fallocate(fd.get(), 0, 0, off_t(data.size())) != 0
        && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        return dropCopy(failure(IoFailure::CannotWrite, errno, "Cannot write", target));

    int e = writeAt(fd.get(), data.data(), data.size(), 0);
    if (e == 0 && ::ftruncate(fd.get(), off_t(data.size())) != 0)
        e = errno;
    if (e == 0 && ::fsync(fd.get()) != 0)
        e = errno;
    if (e != 0) {
        IoResult failed = failure(IoFailure::CannotWrite, e, "Cannot write", target);
        bool restoreReadFailed = false;
        if (copyWhole(copy.get(), fd.get(), restoreReadFailed) == 0 && ::fsync(fd.get()) == 0)
            return dropCopy(failed);
        failed.reason += "; its old content is kept in \"" + copyName + "\"";
        return failed;
    }
    ::unlink(copyName.c_str());
    if (::close(fd.release()) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    return success();
}

} // namespace

IoResult WriteFileAtomically(
    const std::filesystem::path& target, std::string_view data, std::optional<mode_t> mode)
{
    std::filesystem::path file;
    if (IoResult resolved = resolveLinks(target, file); !resolved)
        return resolved;
    const std::filesystem::path folder = folderOf(file);
    struct stat old
    {
    };
    const bool exists = ::stat(file.c_str(), &old) == 0;
    const bool regular = exists && S_ISREG(old.st_mode);
    // A rename over a file the user may not write would still replace it.
    if (regular) {
        if (int e = whyNotWritable(file, old))
            return failure(IoFailure::CannotWrite, e, "Cannot write", target);
    }
    const mode_t finalMode = mode ? *mode : exists ? old.st_mode & 07777 : 0666 & ~currentUmask();

    const std::string prefix = TempPrefixOf(file);
    removeLeftoverTempFiles(folder, prefix, TempKind::NewContent);
    // A rename would part a file from its other names.
    std::optional<IoResult> written;
    if (!regular || old.st_nlink == 1)
        written = replaceByRename(target, file, prefix, data, regular ? &old : nullptr, finalMode, !mode);
    if (!written)
        written = writeInPlace(target, file, prefix, data, mode);
    // The old content that killed writes in place kept is of no use once the new is in place.
    // A prefix cut short to fit the folder's limit may be another long name's too, whose kept
    // old content may be all that is left of it.
    const bool prefixIsOwn = prefix == "." + file.filename().string() + ".tmp-";
    if (*written && prefixIsOwn)
        removeLeftoverTempFiles(folder, prefix, TempKind::OldContent);
    return *written;
}

std::filesystem::path CreateTempFile(const std::filesystem::path& folder, const std::string& prefix)
{
    std::string name;
    int fd = makeTemp(folder.empty() ? std::filesystem::path(".") : folder, prefix, name);
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}
