#include "platform/InPlaceWrite.h"

#include "platform/FileLock.h"
#include "platform/RegularFile.h"
#include "platform/SaveFileParts.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <linux/openat2.h>
#include <string>
#include <sys/syscall.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace saving;

namespace {

// A file written in place carries kOursAttribute too while it is written: where its old content
// is kept and what its new content is, "in-place/<length>/<hash>/<the copy's path>". Whoever
// opens it next finds a file that the write did not finish, and puts the old content back.
constexpr std::string_view kInPlace = "in-place/";

struct PendingWrite
{
    uint64_t length = 0;
    uint64_t hash = 0;
    std::string copy;
};

// A hash of the new content, to tell it whole from a file that holds only some of it (FNV-1a).
class ContentHash
{
public:
    void Add(std::string_view bytes)
    {
        for (const char c : bytes)
            m_hash = (m_hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ULL;
};

std::string pendingMarkOf(const PendingWrite& pending)
{
    char hash[17] = {};
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pending.hash));
    return std::string(kInPlace) + std::to_string(pending.length) + "/" + hash + "/" + pending.copy;
}

std::optional<PendingWrite> pendingWriteOf(const std::string& mark)
{
    if (mark.compare(0, kInPlace.size(), kInPlace) != 0)
        return std::nullopt;
    const size_t lengthEnds = mark.find('/', kInPlace.size());
    const size_t hashEnds = lengthEnds == std::string::npos ? lengthEnds : mark.find('/', lengthEnds + 1);
    if (hashEnds == std::string::npos)
        return std::nullopt;
    const std::string length = mark.substr(kInPlace.size(), lengthEnds - kInPlace.size());
    const std::string hash = mark.substr(lengthEnds + 1, hashEnds - lengthEnds - 1);
    const auto digits = [](const std::string& text, int base) {
        return !text.empty() && text.size() <= 20 && std::all_of(text.begin(), text.end(), [base](char c) {
            return base == 10 ? std::isdigit(static_cast<unsigned char>(c)) != 0
                              : std::isxdigit(static_cast<unsigned char>(c)) != 0;
        });
    };
    if (!digits(length, 10) || !digits(hash, 16) || hash.size() > 16)
        return std::nullopt;
    PendingWrite pending;
    pending.length = std::strtoull(length.c_str(), nullptr, 10);
    pending.hash = std::strtoull(hash.c_str(), nullptr, 16);
    pending.copy = mark.substr(hashEnds + 1);
    if (pending.copy.empty() || pending.copy.front() != '/')
        return std::nullopt;
    return pending;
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

// The write in place that the file open as fd says is not finished, if any.
std::optional<PendingWrite> pendingWriteIn(int fd)
{
    const std::optional<std::string> mark
        = readSized([&](char* bytes, size_t size) { return ::fgetxattr(fd, kOursAttribute, bytes, size); });
    return mark ? pendingWriteOf(*mark) : std::nullopt;
}

// Whether the file open as fd holds length bytes whose hash is hash; readFailed tells when it
// could not be read.
bool holds(int fd, uint64_t length, uint64_t hash, bool& readFailed)
{
    struct stat st
    {
    };
    readFailed = ::fstat(fd, &st) != 0;
    if (readFailed || uint64_t(st.st_size) != length)
        return false;
    ContentHash read;
    char chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        readFailed = n < 0;
        if (n <= 0)
            return n == 0 && uint64_t(at) == length && read.Value() == hash;
        read.Add(std::string_view(chunk, size_t(n)));
        at += n;
    }
}

// The folder at path, opened without following a link on the way (a mark names its copy by a path
// that the write made of its folder's real one); -1 when it cannot be.
int openFolderWithoutLinks(const std::filesystem::path& path)
{
    struct open_how how = {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const int fd = int(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
        return fd;
    // A system without openat2: the folder opened is the one named only when no link led there.
    FileDescriptor folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    char real[PATH_MAX + 1] = {};
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(folder.get());
    const ssize_t n = folder.get() < 0 ? -1 : ::readlink(byDescriptor.c_str(), real, PATH_MAX);
    return n > 0 && std::string(real, size_t(n)) == path.string() ? folder.release() : -1;
}

// Whether the folder open as folder holds a name of the file of status st whose write names its
// temporary files ".<start>.tmp-...": the name itself, or a longer one cut to fit.
bool holdsANameOf(int folder, const std::string& start, const struct stat& st)
{
    const auto isTheFile = [&](const char* name) {
        struct stat named
        {
        };
        return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev
            && named.st_ino == st.st_ino;
    };
    if (start.empty() || isTheFile(start.c_str()))
        return !start.empty();
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::string_view(entry->d_name).starts_with(start) && isTheFile(entry->d_name)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// What a mark's copy of the old content is.
enum class CopyIs {
    Valid, // the copy that a write in place of this file made: all there may be of its old content
    Invalid, // gone, or not a copy that a write of this file made: the mark is of no use
    Unreadable, // the copy, which this user may not read
};

// The copy of the old content that pending names, opened to be read, when it is one that a write in
// place of the file of status st made: a regular file of one name, named as a write names its
// copies, in a folder that holds a name of the file and is reached through no link, and marked as
// this file's copy. Its name is looked at before it is opened: a mark from elsewhere (copied with
// the file, or set by anyone who may write it) neither opens a device or a named pipe nor reads
// another file into this one.
CopyIs openKeptCopy(const struct stat& st, const PendingWrite& pending, FileDescriptor& copy)
{
    const std::filesystem::path copyPath = pending.copy;
    const std::string name = copyPath.filename().string();
    const size_t prefixEnds = name.rfind(".tmp-");
    if (prefixEnds == std::string::npos || prefixEnds < 1 || name[0] != '.'
        || !isTempNameOf(name.substr(0, prefixEnds + 5), name))
        return CopyIs::Invalid;
    FileDescriptor folder(openFolderWithoutLinks(copyPath.parent_path()));
    if (folder.get() < 0 || !holdsANameOf(folder.get(), name.substr(1, prefixEnds - 1), st))
        return CopyIs::Invalid;
    struct stat named
    {
    };
    if (::fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)
        || named.st_nlink != 1)
        return CopyIs::Invalid;
    copy.reset(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (copy.get() < 0)
        return errno == EACCES ? CopyIs::Unreadable : CopyIs::Invalid;
    struct stat kept
    {
    };
    if (::fstat(copy.get(), &kept) != 0 || !S_ISREG(kept.st_mode) || kept.st_dev != named.st_dev
        || kept.st_ino != named.st_ino)
        return CopyIs::Invalid;
    const std::optional<std::string> copyMark = readSized(
        [&](char* bytes, size_t size) { return ::fgetxattr(copy.get(), kOursAttribute, bytes, size); });
    if (!copyMark || *copyMark != markOf(TempKind::OldContent, name) + identityOf(st))
        return CopyIs::Invalid;
    return CopyIs::Valid;
}

IoResult copyUnreadable(const std::filesystem::path& target, const std::string& copy)
{
    IoResult failed = failure(IoFailure::CannotRead, EACCES,
        "Cannot put back the old content of \"" + target.string() + "\" from", copy);
    failed.explanation = "A save of it was cut short, and the copy of its old content kept beside it ("
        + copy + ") cannot be read";
    return failed;
}

// Under the locks of a write in place, on the file open as fd (read and write) by the name
// target: finishes what a write in place of it that was killed midway left. The old content goes
// back from the copy kept beside it, unless the new content is whole; then the file loses its
// mark, and the copy goes. A mark whose copy is gone, or is not this file's, is dropped.
IoResult mendInPlace(int fd, const std::filesystem::path& target)
{
    const std::optional<PendingWrite> pending = pendingWriteIn(fd);
    if (!pending)
        return success();
    const auto forget = [&] {
        ::fremovexattr(fd, kOursAttribute);
        return success();
    };
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    FileDescriptor copy(-1);
    const CopyIs copyIs = openKeptCopy(st, *pending, copy);
    if (copyIs == CopyIs::Invalid)
        return forget();
    if (copyIs == CopyIs::Unreadable)
        return copyUnreadable(target, pending->copy);
    // Its writer still holds it, where the file system keeps no lock on the file itself.
    if (::flock(copy.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return IoResult::Fail(IoFailure::CannotWrite,
            "Cannot write \"" + target.string() + "\": another save of it is still at work", EWOULDBLOCK);
    bool readFailed = false;
    if (!holds(fd, pending->length, pending->hash, readFailed)) {
        int e = copyWhole(copy.get(), fd, readFailed);
        if (e != 0)
            return failure(readFailed ? IoFailure::CannotRead : IoFailure::CannotWrite, e,
                "Cannot put back the old content of \"" + target.string() + "\" from", pending->copy);
    }
    if (::fsync(fd) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    forget();
    struct stat kept
    {
    };
    struct stat named
    {
    };
    // In a folder where only a file's owner may remove it (a sticky one), another user's copy stays.
    const std::filesystem::path copyPath = pending->copy;
    if (::fstat(copy.get(), &kept) == 0 && ::lstat(copyPath.c_str(), &named) == 0
        && named.st_dev == kept.st_dev && named.st_ino == kept.st_ino)
        ::unlink(copyPath.c_str());
    return success();
}

// What a write in place says when it finds the file held by another.
IoResult lockFailure(const std::filesystem::path& target, WriteLock lock)
{
    const std::string why = lock == WriteLock::BusyOwn ? "another save of it has held it for "
            + std::to_string(kOwnWriteLockWait.count()) + " seconds without ending (it may be stopped)"
                                                       : "another program holds it locked";
    return IoResult::Fail(
        IoFailure::CannotWrite, "Cannot write \"" + target.string() + "\": " + why, EWOULDBLOCK);
}

// The copy of a file's old content may be read by whoever may read the file: any of them may be
// the one whose next open puts it back.
void shareWithReaders(int copyFd, const struct stat& file)
{
    const bool fileGroup = ::fchown(copyFd, uid_t(-1), file.st_gid) == 0;
    ::fchmod(copyFd, 0600 | (file.st_mode & S_IROTH) | (fileGroup ? file.st_mode & S_IRGRP : 0));
}

} // namespace

IoResult WriteInPlace(const std::filesystem::path& target, const std::filesystem::path& file,
    const std::string& prefix, std::string_view data, std::optional<mode_t> mode)
{
    const std::filesystem::path folder = folderOf(file);
    FileDescriptor fd(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    // Writing under another program's lock could hand its reader half of each content, or mix
    // with its own writing: the file is left as it is, and the user may save again.
    if (const WriteLock lock = LockForWritingInPlace(fd.get());
        lock == WriteLock::Busy || lock == WriteLock::BusyOwn)
        return lockFailure(target, lock);
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    if (!S_ISREG(st.st_mode))
        return refuseNotRegular(target, st.st_mode);
    if (IoResult mended = mendInPlace(fd.get(), target); !mended)
        return mended;
    // The mark of a write killed between its rename and the mark's removal.
    ::fremovexattr(fd.get(), kOursAttribute);
    if (mode && (st.st_mode & 07777) != *mode && ::fchmod(fd.get(), *mode) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot set the permissions of", target);

    TempFile copy(folder, prefix, TempKind::OldContent, identityOf(st));
    if (int e = copy.Create(0600))
        return folderFailure(e, folder, true);
    shareWithReaders(copy.Fd(), st);
    auto dropCopy = [&](IoResult result) {
        copy.Remove();
        return result;
    };
    bool readFailed = false;
    if (int e = copyWhole(fd.get(), copy.Fd(), readFailed))
        return dropCopy(failure(readFailed ? IoFailure::CannotRead : IoFailure::CannotWrite, e,
            readFailed ? "Cannot read" : "Cannot write a copy of", target));
    if (::fsync(copy.Fd()) != 0)
        return dropCopy(failure(IoFailure::CannotWrite, errno, "Cannot write a copy of", target));
    if (int e = copy.GiveName())
        return dropCopy(folderFailure(e, folder, true));
    if (IoResult flushed = flushFolder(folder); !flushed)
        return dropCopy(flushed);
    // On disk before any of the old content is overwritten. A file system without extended
    // attributes keeps no mark: a write killed there leaves the copy for the user to find.
    ContentHash hash;
    hash.Add(data);
    const std::string pending = pendingMarkOf({ data.size(), hash.Value(), realPathOf(copy.Path()) });
    const bool marked = ::fsetxattr(fd.get(), kOursAttribute, pending.data(), pending.size(), 0) == 0;
    const auto forget = [&] {
        if (marked)
            ::fremovexattr(fd.get(), kOursAttribute);
    };
    if (marked && ::fsync(fd.get()) != 0) {
        const int e = errno;
        forget();
        return dropCopy(failure(IoFailure::CannotWrite, e, "Cannot write", target));
    }
    // Room for the new content before any of the old is overwritten (where the file system
    // can tell).
    if (data.size() > size_t(st.st_size) && ::fallocate(fd.get(), 0, 0, off_t(data.size())) != 0
        && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        const int e = errno;
        forget();
        return dropCopy(failure(IoFailure::CannotWrite, e, "Cannot write", target));
    }

    int e = writeAt(fd.get(), data.data(), data.size(), 0);
    if (e == 0 && ::ftruncate(fd.get(), off_t(data.size())) != 0)
        e = errno;
    if (e == 0 && ::fsync(fd.get()) != 0)
        e = errno;
    if (e != 0) {
        IoResult failed = failure(IoFailure::CannotWrite, e, "Cannot write", target);
        bool restoreReadFailed = false;
        if (copyWhole(copy.Fd(), fd.get(), restoreReadFailed) == 0 && ::fsync(fd.get()) == 0) {
            forget();
            return dropCopy(failed);
        }
        failed.reason += "; its old content is kept in \"" + copy.Path() + "\"";
        return failed;
    }
    // The new content is whole: the mark goes first, the copy after it.
    forget();
    copy.Remove();
    if (::close(fd.release()) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    return success();
}

std::string InPlaceCopyOf(const std::filesystem::path& file)
{
    const std::optional<std::string> mark = readSized(
        [&](char* bytes, size_t size) { return ::getxattr(file.c_str(), kOursAttribute, bytes, size); });
    const std::optional<PendingWrite> pending = mark ? pendingWriteOf(*mark) : std::nullopt;
    return pending ? pending->copy : std::string();
}

IoResult RecoverInterruptedWrite(const std::filesystem::path& file)
{
    // One look, which opens nothing (a named pipe holds up no one), for every file but one that
    // a killed write left half-written.
    const std::optional<std::string> mark = readSized(
        [&](char* bytes, size_t size) { return ::getxattr(file.c_str(), kOursAttribute, bytes, size); });
    const std::optional<PendingWrite> pending = mark ? pendingWriteOf(*mark) : std::nullopt;
    if (!pending)
        return success();
    FileDescriptor fd(::open(file.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return failure(IoFailure::CannotWrite, errno,
            "Cannot put back the old content that a save cut short kept of", file);
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return success();
    // The mark is looked at before anything waits: one that names no copy of this file is no
    // save's, and is dropped under the locks of the write that follows (or goes with the file
    // that a rename replaces).
    FileDescriptor copy(-1);
    if (openKeptCopy(st, *pending, copy) == CopyIs::Invalid)
        return success();
    // A save of it still at work ends first.
    if (const WriteLock lock = LockForWritingInPlace(fd.get());
        lock == WriteLock::Busy || lock == WriteLock::BusyOwn)
        return lockFailure(file, lock);
    return mendInPlace(fd.get(), file);
}

namespace {

IoResult beingWritten(const std::filesystem::path& file, const char* why)
{
    IoResult failed = IoResult::Fail(IoFailure::CannotRead, "Cannot read \"" + file.string() + "\": " + why, EBUSY);
    failed.explanation = "It is being written: " + std::string(why);
    return failed;
}

} // namespace

IoResult OpenWholeFile(
    EFileReader reader, const std::filesystem::path& file, int& fd, struct stat& st, bool& guarded)
{
    fd = -1;
    guarded = false;
    for (bool mended = false;;) {
        int opened = -1;
        if (IoResult open = OpenRegularFile(reader, file.string(), opened, st); !open)
            return open;
        FileDescriptor held(opened);
        const ReadLock lock = LockForReading(held.get());
        if (lock == ReadLock::BusyOwn)
            return beingWritten(file,
                ("a save of it has held it for " + std::to_string(kOwnWriteLockWait.count())
                    + " seconds without ending (it may be stopped)")
                    .c_str());
        guarded = lock == ReadLock::Held;
        // What the file is now: a save waited for may have changed its length.
        if (::fstat(held.get(), &st) != 0)
            return failure(IoFailure::CannotRead, errno, "Cannot read", file);
        const std::optional<PendingWrite> pending = pendingWriteIn(held.get());
        if (!pending) {
            fd = held.release();
            return success();
        }
        // A mark: a save of this file cut short, or one from elsewhere. Only a file that the user
        // could save is changed: its mark dropped, or its old content put back.
        const bool mayWrite = whyNotWritable(file, st) == 0;
        FileDescriptor copy(-1);
        const CopyIs kept = openKeptCopy(st, *pending, copy);
        if (kept == CopyIs::Invalid) {
            // No save of this program can set a mark while the file is held.
            if (guarded && mayWrite)
                ::fremovexattr(held.get(), kOursAttribute);
            fd = held.release();
            return success();
        }
        if (kept == CopyIs::Unreadable)
            return copyUnreadable(file, pending->copy);
        if (mayWrite && !mended) {
            held.reset(-1); // the mend takes the file's locks
            mended = true;
            if (RecoverInterruptedWrite(file))
                continue;
            int reopened = -1;
            if (!OpenRegularFile(reader, file.string(), reopened, st))
                reopened = -1;
            held.reset(reopened);
            guarded = held.get() >= 0 && LockForReading(held.get()) == ReadLock::Held
                && ::fstat(held.get(), &st) == 0;
        }
        bool readFailed = false;
        if (held.get() >= 0 && holds(held.get(), pending->length, pending->hash, readFailed)) {
            fd = held.release();
            return success();
        }
        // The copy holds the whole old content, which nobody writes: what the file held before the
        // save that was cut short.
        if (::fstat(copy.get(), &st) != 0)
            return failure(IoFailure::CannotRead, errno, "Cannot read", pending->copy);
        guarded = true;
        fd = copy.release();
        return success();
    }
}

IoResult CheckReadWhole(int fd, const struct stat& opened, const std::filesystem::path& file)
{
    struct stat now
    {
    };
    const bool same = ::fstat(fd, &now) == 0 && now.st_size == opened.st_size
        && now.st_mtim.tv_sec == opened.st_mtim.tv_sec && now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec
        && now.st_ctim.tv_sec == opened.st_ctim.tv_sec && now.st_ctim.tv_nsec == opened.st_ctim.tv_nsec;
    if (same && !pendingWriteIn(fd))
        return success();
    return beingWritten(file, "it changed while it was read");
}
