#include "platform/AtomicFile.h"

#include "platform/FileLock.h"
#include "platform/RegularFile.h"
#include "platform/SaveFileParts.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace saving;

namespace {

// Six letters or digits that no other file is likely to have chosen.
std::string uniqueLetters()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        std::random_device device;
        for (unsigned char& r : random)
            r = static_cast<unsigned char>(device());
    }
    std::string letters;
    for (const unsigned char r : random)
        letters += kLetters[r % (sizeof kLetters - 1)];
    return letters;
}

// Creates a new file in folder named prefix and six letters or digits, exclusively so that no
// other file is ever reused, with mode less the umask (or as the folder's default access
// control list says).
int makeTemp(
    const std::filesystem::path& folder, const std::string& prefix, mode_t mode, std::string& nameOut)
{
    constexpr int kTries = 100;
    for (int tried = 0; tried < kTries; ++tried) {
        const std::string name = (folder / (prefix + uniqueLetters())).string();
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            nameOut = name;
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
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

std::string_view kindOf(TempKind kind)
{
    return kind == TempKind::NewContent ? "new" : "old";
}

// How open says that a file system has no unnamed files.
bool noUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

namespace saving {

IoResult failure(IoFailure kind, int error, const std::string& what, const std::filesystem::path& file)
{
    return IoResult::Fail(kind, what + " \"" + file.string() + "\": " + std::strerror(error), error);
}

// Names the limit, so that the user learns what the file passed and by how much.
IoResult tooLargeToRead(const std::filesystem::path& file, uint64_t size, uint64_t maxBytes)
{
    return IoResult::Fail(IoFailure::TooLarge,
        "Too large to read \"" + file.string() + "\": it holds " + std::to_string(size)
            + " bytes, more than the limit of " + std::to_string(maxBytes) + " bytes for such a file.",
        EFBIG);
}

IoResult success()
{
    return IoResult::Success();
}

std::filesystem::path folderOf(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

std::string markOf(TempKind kind, const std::string& name)
{
    return std::string(kindOf(kind)) + "/" + name;
}

std::string identityOf(const struct stat& st)
{
    return "/" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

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

int TempFile::Create(mode_t mode)
{
    m_fd.reset(::open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (m_fd.get() >= 0) {
        lock();
        return 0;
    }
    if (!noUnnamedFiles(errno))
        return errno;
    // Marked before it is locked, to leave the least time that it stands unmarked: a write
    // that cleared away killed writes' files may take it for one before it is locked, and
    // then it is made again.
    constexpr int kTries = 100;
    for (int tried = 0; tried < kTries; ++tried) {
        m_fd.reset(makeTemp(m_folder, m_prefix, mode, m_path));
        if (m_fd.get() < 0)
            return errno;
        const bool marked = mark(m_path);
        lock();
        struct stat made
        {
        };
        struct stat named
        {
        };
        if (::fstat(m_fd.get(), &made) == 0 && ::lstat(m_path.c_str(), &named) == 0
            && made.st_dev == named.st_dev && made.st_ino == named.st_ino) {
            if (marked && !m_locked)
                ::fremovexattr(m_fd.get(), kOursAttribute);
            return 0;
        }
        m_path.clear();
    }
    return EEXIST;
}

int TempFile::GiveName()
{
    if (!m_path.empty())
        return 0;
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(m_fd.get());
    constexpr int kTries = 100;
    for (int tried = 0; tried < kTries; ++tried) {
        const std::string name = (m_folder / (m_prefix + uniqueLetters())).string();
        if (m_locked)
            mark(name);
        int linked = ::linkat(AT_FDCWD, byDescriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        // Without /proc only a privileged user may link a file by its descriptor.
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(m_fd.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            m_path = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int TempFile::RenameTo(const std::filesystem::path& file)
{
    if (::rename(m_path.c_str(), file.c_str()) != 0)
        return errno;
    m_path.clear();
    ::fremovexattr(m_fd.get(), kOursAttribute);
    return 0;
}

void TempFile::Remove()
{
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
}

void TempFile::lock()
{
    // Only another copy's clear-away of killed writes' files may hold a file just made, for a
    // moment; one stopped there is not waited for, and the file then goes unlocked.
    m_locked = LockWholeFile(m_fd.get(), LOCK_EX, kWriteLockWait) == WholeFileLock::Held;
}

bool TempFile::mark(const std::string& path)
{
    const std::string text = markOf(m_kind, std::filesystem::path(path).filename().string()) + m_detail;
    return ::fsetxattr(m_fd.get(), kOursAttribute, text.data(), text.size(), 0) == 0;
}

bool isTempNameOf(const std::string& prefix, const std::string& name)
{
    constexpr size_t kUnique = std::string_view("XXXXXX").size();
    return name.size() == prefix.size() + kUnique && name.compare(0, prefix.size(), prefix) == 0
        && std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

static bool inOurGroups(gid_t gid)
{
    if (gid == ::getegid())
        return true;
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(int(groups.size()), groups.data());
    return n > 0 && std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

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

IoResult refuseNotRegular(const std::filesystem::path& target, mode_t mode)
{
    IoResult refused = IoResult::Fail(IoFailure::CannotWrite,
        "Cannot write \"" + target.string() + "\": it is " + FileKindName(mode) + ", not a regular file",
        S_ISDIR(mode) ? EISDIR : ENOTSUP);
    refused.explanation = NotRegularKindText(mode);
    return refused;
}

IoResult folderFailure(int error, const std::filesystem::path& folder, FolderUse use)
{
    IoResult failed = failure(IoFailure::CannotWrite, error, "Cannot create a temporary file in", folder);
    if (error != EACCES && error != EPERM && error != EROFS)
        return failed;
    failed.explanation = "The folder \"" + folder.string() + "\" cannot be written ("
        + std::strerror(error) + ")"
        + (use == FolderUse::InPlace ? ": the file keeps its owner and its other names only when it is written in "
                                       "place, behind a copy of its old content that is kept in its folder while it is written"
                : use == FolderUse::Replacement ? ": the new file is made there before it takes the old one's place"
                                                : ": the file cannot be made there");
    return failed;
}

} // namespace saving

IoResult ReadWholeFile(const std::filesystem::path& file, std::string& bytes, uint64_t maxBytes)
{
    bytes.clear();
    struct stat st
    {
    };
    int opened = -1;
    bool guarded = false;
    if (IoResult open = OpenWholeFile(EFileReader::WholeFile, file, opened, st, guarded); !open)
        return open;
    FileDescriptor fd(opened);
    if (uint64_t(st.st_size) > maxBytes)
        return tooLargeToRead(file, uint64_t(st.st_size), maxBytes);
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
            const uint64_t size = bytes.size() + size_t(n);
            bytes.clear();
            return tooLargeToRead(file, size, maxBytes);
        }
        bytes.append(chunk, size_t(n));
    }
    if (!guarded) {
        if (IoResult whole = CheckReadWhole(fd.get(), st, file); !whole) {
            bytes.clear();
            return whole;
        }
    }
    return success();
}

namespace {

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

// Removes the temporary files of kind that killed writes of the target left: named as a write
// names them, marked as the writer marks them (with one of details after the mark; new content
// also as earlier versions of the program marked it, with the kind alone), and locked by nobody;
// but for the copy that the target's own mark says holds its old content (keptCopy), which is
// all there is of it.
void removeLeftoverTempFiles(const std::filesystem::path& folder, const std::string& prefix, TempKind kind,
    const std::vector<std::string>& details = { "" }, const std::string& keptCopy = {})
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isTempNameOf(prefix, name))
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
        const std::optional<std::string> mark = readSized(
            [&](char* bytes, size_t size) { return ::fgetxattr(fd.get(), kOursAttribute, bytes, size); });
        const bool ours
            = mark && (std::any_of(details.begin(), details.end(), [&](const std::string& detail) {
                  return *mark == markOf(kind, name) + detail;
              }) || (kind == TempKind::NewContent && *mark == kindOf(kind)));
        if (!ours || (!keptCopy.empty() && name == keptCopy))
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

// Writes data into a new temporary file made like the old one and renames it over file.
// No value when the new file cannot be made like it (its owner, its group, its extended
// attributes): then the file is to be written in place.
std::optional<IoResult> replaceByRename(const std::filesystem::path& target,
    const std::filesystem::path& file, const std::string& prefix, std::string_view data,
    const struct stat* old, std::optional<mode_t> mode)
{
    const std::filesystem::path folder = folderOf(file);
    // A new file without a mode given gets what the system gives any new file: 0666 less the
    // umask, or what the folder's default access control list says. A mode set after would cut
    // the list's mask, and a group that the folder lets write could not write it.
    const bool modeSet = mode || old;
    const mode_t finalMode = mode ? *mode : old ? old->st_mode & 07777 : 0;
    TempFile temp(folder, prefix, TempKind::NewContent);
    const FolderUse use = old ? FolderUse::Replacement : FolderUse::NewFile;
    if (int e = temp.Create(modeSet ? 0600 : 0666))
        return folderFailure(e, folder, use);
    auto abandon = [&](int error, const char* what, const std::filesystem::path& about) {
        temp.Remove();
        return failure(IoFailure::CannotWrite, error, what, about);
    };
    struct stat made
    {
    };
    if (::fstat(temp.Fd(), &made) != 0)
        return abandon(errno, "Cannot write", target);
    // Only root may give a file away, and only a member of a group may give it that group.
    if (old && (made.st_uid != old->st_uid || made.st_gid != old->st_gid)
        && ::fchown(temp.Fd(), old->st_uid, old->st_gid) != 0) {
        temp.Remove();
        return std::nullopt;
    }
    if (int e = writeAt(temp.Fd(), data.data(), data.size(), 0))
        return abandon(e, "Cannot write", target);
    // The mode first: an access control list set after it brings the mode bits it implies.
    if (modeSet && ::fchmod(temp.Fd(), finalMode) != 0)
        return abandon(errno, "Cannot set the permissions of", target);
    if (old && !copyAttributes(file, temp.Fd(), !mode)) {
        temp.Remove();
        return std::nullopt;
    }
    if (::fsync(temp.Fd()) != 0)
        return abandon(errno, "Cannot write", target);
    if (int e = temp.GiveName()) {
        temp.Remove();
        return folderFailure(e, folder, use);
    }
    // Still open, and so still locked, when it is renamed.
    if (int e = temp.RenameTo(file))
        return abandon(e, "Cannot replace", target);
    if (int e = temp.Close())
        return failure(IoFailure::CannotWrite, e, "Cannot write", target);
    return flushFolder(folder);
}

} // namespace

IoResult WriteFileAtomically(
    const std::filesystem::path& target, std::string_view data, std::optional<mode_t> mode)
{
    std::filesystem::path file;
    if (IoResult resolved = ResolveLinksToWrite(target, file); !resolved)
        return resolved;
    const std::filesystem::path folder = folderOf(file);
    struct stat old
    {
    };
    // stat opens nothing: a named pipe without a writer does not hold it up.
    const bool exists = ::stat(file.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return refuseNotRegular(target, old.st_mode);
    // A rename over a file the user may not write would still replace it.
    if (exists) {
        if (int e = whyNotWritable(file, old))
            return failure(IoFailure::CannotWrite, e, "Cannot write", target);
    }

    // What a killed write in place left half-written is mended before anything else.
    if (IoResult mended = RecoverInterruptedWrite(file); !mended)
        return mended;
    const std::string prefix = TempPrefixOf(file);
    removeLeftoverTempFiles(folder, prefix, TempKind::NewContent);
    // A rename would part a file from its other names.
    std::optional<IoResult> written;
    if (!exists || old.st_nlink == 1)
        written = replaceByRename(target, file, prefix, data, exists ? &old : nullptr, mode);
    if (!written)
        written = WriteInPlace(target, file, prefix, data, mode);
    // The old content that killed writes in place kept of this file (the one it was, or the one
    // it is) is of no use once the new is in place; but for what a mark on it still names, and
    // for the kept content of another file (of the same name before, or of another long name
    // that shares a prefix cut short to fit the folder's limit), which may be all that is left
    // of it.
    struct stat now
    {
    };
    if (*written && ::stat(file.c_str(), &now) == 0) {
        std::vector<std::string> details { identityOf(now) };
        if (exists)
            details.push_back(identityOf(old));
        removeLeftoverTempFiles(folder, prefix, TempKind::OldContent, details, InPlaceCopyOf(file));
    }
    return *written;
}

std::filesystem::path CreateTempFile(const std::filesystem::path& folder, const std::string& prefix)
{
    std::string name;
    int fd = makeTemp(folder.empty() ? std::filesystem::path(".") : folder, prefix, 0600, name);
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}
