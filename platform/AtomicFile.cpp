#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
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

// A write's temporary file is hidden beside its target: ".<name>.tmp-XXXXXX".
std::string TempPrefixOf(const std::filesystem::path& target)
{
    return "." + target.filename().string() + ".tmp-";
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

IoResult WriteFileAtomically(
    const std::filesystem::path& target, std::string_view data, std::optional<mode_t> mode)
{
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    mode_t finalMode;
    struct stat old
    {
    };
    if (mode)
        finalMode = *mode;
    else if (::stat(target.c_str(), &old) == 0)
        finalMode = old.st_mode & 07777;
    else
        finalMode = 0666 & ~currentUmask();

    std::string tempName;
    FileDescriptor fd(makeTemp(folder, TempPrefixOf(target), tempName));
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
    if (::close(fd.release()) != 0)
        return abandon(errno, "Cannot write");
    if (::rename(tempName.c_str(), target.c_str()) != 0)
        return abandon(errno, "Cannot replace");
    // The rename itself must reach the disk too, or a crash could bring back the old file.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return success();
}

IoResult WriteFileThroughLinks(const std::filesystem::path& target, std::string_view data)
{
    // The system's own limit on links followed in one path.
    constexpr int kMaxLinks = 40;
    std::filesystem::path file = target;
    for (int followed = 0;; ++followed) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(file, ec))
            return WriteFileAtomically(file, data);
        if (followed == kMaxLinks)
            return failure(IoFailure::CannotWrite, ELOOP, "Cannot write", target);
        const std::filesystem::path next = std::filesystem::read_symlink(file, ec);
        if (ec)
            return failure(IoFailure::CannotWrite, ec.value(), "Cannot read the link", file);
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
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

void RemoveLeftoverTempFiles(const std::filesystem::path& target, std::chrono::seconds minAge)
{
    const std::string prefix = TempPrefixOf(target);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) != 0)
            continue;
        std::error_code statError;
        if (!std::filesystem::is_regular_file(it->symlink_status(statError)))
            continue;
        const auto modified = std::filesystem::last_write_time(it->path(), statError);
        if (!statError && now - modified >= minAge)
            std::filesystem::remove(it->path(), statError);
    }
}
