#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

FileLock::FileLock(const std::filesystem::path& lockFile)
{
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    int locked = -1;
    while ((locked = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) { }
    m_held = locked == 0;
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

namespace {

// A writer of this program says that it holds a file's lock by a second lock, on one byte far
// past any file's end that no other program locks alone. It is a record lock, which flock's
// locks never meet: another program's flock never hides it, nor it theirs.
constexpr off_t kOurWriteByte = std::numeric_limits<off_t>::max() - 1;

struct flock ourWriteByte(short type)
{
    struct flock byte = {};
    byte.l_type = type;
    byte.l_whence = SEEK_SET;
    byte.l_start = kOurWriteByte;
    byte.l_len = 1;
    return byte;
}

// Whether the holder of fd's lock is a write of this program.
bool heldByOurWrite(int fd)
{
    struct flock asked = ourWriteByte(F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &asked) == 0 && asked.l_type != F_UNLCK && asked.l_start == kOurWriteByte
        && asked.l_len == 1;
}

} // namespace

WriteLock LockForWritingInPlace(int fd)
{
    using Clock = std::chrono::steady_clock;
    // flock cannot be told to give up: the lock is asked for again after ever longer pauses.
    constexpr std::chrono::milliseconds kLongestPause { 50 };
    std::chrono::milliseconds pause { 1 };
    Clock::time_point givesUp = Clock::now() + kWriteLockWait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A file system without record locks leaves this write unannounced: the others then
            // wait for it as for another program.
            struct flock mine = ourWriteByte(F_WRLCK);
            ::fcntl(fd, F_OFD_SETLK, &mine);
            return WriteLock::Held;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return WriteLock::NotKept;
        if (heldByOurWrite(fd))
            givesUp = Clock::now() + kWriteLockWait;
        else if (Clock::now() >= givesUp)
            return WriteLock::Busy;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}
