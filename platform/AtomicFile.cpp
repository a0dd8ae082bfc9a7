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

// Whether the file's owner and mode let us write it where it stands, judged as for a user
// without privileges: root, who passes every check, must not replace a file made read-only
// any more than its owner could.
bool mayWriteInPlace(const struct stat& file)
{
    if (file.st_uid == ::geteuid())
        return file.st_mode & S_IWUSR;
    if (inOurGroups(file.st_gid))
        return file.st_mode & S_IWGRP;
    return file.st_mode & S_IWOTH;
}

// A temporary file that its writer holds locked (flock) from its making to its rename: the
// system drops the lock when the writer dies, so an unlocked one is a killed write's.
int makeLockedTemp(const std::filesystem::path& folder, const std::string& prefix, std::string& nameOut)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        FileDescriptor fd(makeTemp(folder, prefix, nameOut));
        if (fd.get() < 0)
            return -1;
        // A file system without locks keeps our file too: nobody can tell it is unused.
        if (::flock(fd.get(), LOCK_EX) != 0)
            return fd.release();
        // Another write may have taken it for a leftover before we held it.
        struct stat st
        {
        };
        if (::fstat(fd.get(), &st) == 0 && st.st_nlink > 0)
            return fd.release();
    }
    errno = EAGAIN;
    return -1;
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

void removeLeftoverTempFiles(const std::filesystem::path& folder, const std::string& prefix)
{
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
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
    }
}

// The rename must reach the disk too, or a crash could bring back the old file.
IoResult flushFolder(const std::filesystem::path& folder)
{
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot flush the new name to disk in", folder);
    // EINVAL: a file system with nothing to flush for a folder.
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        return failure(IoFailure::CannotWrite, errno, "Cannot flush the new name to disk in", folder);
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
    // A rename over a file the user may not write would still replace it, giving it a new
    // owner and parting it from its other names.
    if (exists && S_ISREG(old.st_mode) && !mayWriteInPlace(old))
        return failure(IoFailure::CannotWrite, EACCES, "Cannot write", target);
    const mode_t finalMode = mode ? *mode : exists ? old.st_mode & 07777 : 0666 & ~currentUmask();

    const std::string prefix = TempPrefixOf(file);
    removeLeftoverTempFiles(folder, prefix);
    std::string tempName;
    FileDescriptor fd(makeLockedTemp(folder, prefix, tempName));
    if (fd.get() < 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot create a temporary file in", folder);

    auto abandon = [&](int error, const char* what) {
        ::unlink(tempName.c_str());
        return failure(IoFailure::CannotWrite, error, what, target);
    };
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno, "Cannot write");
        }
        done += size_t(n);
    }
    if (::fchmod(fd.get(), finalMode) != 0)
        return abandon(errno, "Cannot set the permissions of");
    if (::fsync(fd.get()) != 0)
        return abandon(errno, "Cannot write");
    // Still open, and so still locked, when it is renamed.
    if (::rename(tempName.c_str(), file.c_str()) != 0)
        return abandon(errno, "Cannot replace");
    if (::close(fd.release()) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    return flushFolder(folder);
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
