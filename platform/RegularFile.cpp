#include "platform/RegularFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace {

std::atomic<size_t> g_opens[std::size(kFileReaders)];

IoResult CannotRead(const std::string& path, int error)
{
    return IoResult::Fail(IoFailure::CannotRead, path + ": " + std::strerror(error), error);
}

IoResult NotRegular(const std::string& path, mode_t mode)
{
    IoResult refused = IoResult::Fail(IoFailure::CannotRead,
        path + ": " + FileKindName(mode) + ", not a regular file", S_ISDIR(mode) ? EISDIR : ENOTSUP);
    refused.explanation = NotRegularKindText(mode);
    return refused;
}

} // namespace

const char* FileKindName(mode_t mode)
{
    if (S_ISREG(mode))
        return "a file";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a file";
}

std::string NotRegularKindText(mode_t mode)
{
    return std::string("It is ") + FileKindName(mode) + ", not a file";
}

std::string NotRegularFileText(const std::string& path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    return NotRegularKindText(status.st_mode) + ".";
}

IoResult OpenRegularFile(
    EFileReader reader, const std::string& path, int& fd, struct stat& status, int access, int folder)
{
    g_opens[size_t(reader)].fetch_add(1, std::memory_order_relaxed);
    fd = -1;
    // Most special files are known by their status alone: they are never opened, since opening
    // some devices acts (a tape rewinds, a modem line rises).
    if (::fstatat(folder, path.c_str(), &status, 0) != 0)
        return CannotRead(path, errno);
    if (!S_ISREG(status.st_mode))
        return NotRegular(path, status.st_mode);
    // The name may stand for something else by now: the open itself must neither wait for a
    // writer nor take a terminal, and the kind is checked again on what was opened.
    const int opened = ::openat(folder, path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0) {
        const int error = errno;
        // A socket cannot be opened at all (ENXIO): say what it is rather than "no such device".
        if (::fstatat(folder, path.c_str(), &status, 0) == 0 && !S_ISREG(status.st_mode))
            return NotRegular(path, status.st_mode);
        return CannotRead(path, error);
    }
    if (::fstat(opened, &status) != 0) {
        const int error = errno;
        ::close(opened);
        return CannotRead(path, error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(opened);
        return NotRegular(path, status.st_mode);
    }
    // Reads of a regular file never wait anyway; the flag goes so that a read is never cut short
    // for it.
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(opened);
        return CannotRead(path, error);
    }
    fd = opened;
    return IoResult::Success();
}

size_t RegularFileOpens(EFileReader reader)
{
    return g_opens[size_t(reader)].load(std::memory_order_relaxed);
}
