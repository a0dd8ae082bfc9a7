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

// A writer of this program says that it holds a file's locks by a third lock, on one byte far
// past any file's end that no other program locks alone. It is a record lock, which flock's
// locks never meet: another program's flock never hides it, nor it theirs.
constexpr off_t kOurWriteByte = std::numeric_limits<off_t>::max() - 1;
// The record lock of the file's bytes ends a byte short of the write byte: the system joins
// adjoining locks of one owner into one, which would hide the write byte.
constexpr off_t kFileBytesLocked = kOurWriteByte - 1;

struct flock recordLock(short type, off_t start, off_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

// Whether the holder of fd's lock is a write of this program.
bool heldByOurWrite(int fd)
{
    struct flock asked = recordLock(F_WRLCK, kOurWriteByte, 1);
    return ::fcntl(fd, F_OFD_GETLK, &asked) == 0 && asked.l_type != F_UNLCK && asked.l_start == kOurWriteByte
        && asked.l_len == 1;
}

enum class Taken { Yes, Busy, NotKept };

// An open file description's record lock, which another process's fcntl or lockf lock on any
// byte of the file keeps from it, and which keeps theirs from them; it stays until fd is closed,
// whatever else of the same file this process opens and closes meanwhile.
Taken takeRecordLock(int fd, off_t start, off_t length)
{
    struct flock lock = recordLock(F_WRLCK, start, length);
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return Taken::Yes;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EACCES ? Taken::Busy : Taken::NotKept;
    }
}

// flock's lock of the whole file.
Taken takeFileLock(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Taken::Yes;
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? Taken::Busy : Taken::NotKept;
    }
}

} // namespace

WriteLock LockForWritingInPlace(int fd)
{
    using Clock = std::chrono::steady_clock;
    // Neither kind of lock can be told to give up: they are asked for again after ever longer
    // pauses.
    constexpr std::chrono::milliseconds kLongestPause { 50 };
    std::chrono::milliseconds pause { 1 };
    const Clock::time_point started = Clock::now();
    Clock::time_point givesUp = started + kWriteLockWait;
    for (;;) {
        const Taken file = takeFileLock(fd);
        if (file != Taken::Busy) {
            const Taken bytes = takeRecordLock(fd, 0, kFileBytesLocked);
            if (bytes != Taken::Busy) {
                if (file == Taken::NotKept && bytes == Taken::NotKept)
                    return WriteLock::NotKept;
                // A file system without record locks leaves this write unannounced: the others
                // then wait for it as for another program.
                takeRecordLock(fd, kOurWriteByte, 1);
                return WriteLock::Held;
            }
            // Another program's flock need not wait while this one waits for its record lock.
            if (file == Taken::Yes)
                ::flock(fd, LOCK_UN);
        }
        const Clock::time_point now = Clock::now();
        const bool holderOurs = heldByOurWrite(fd);
        if (holderOurs)
            givesUp = std::min(now + kWriteLockWait, started + kOwnWriteLockWait);
        if (now >= givesUp)
            return holderOurs ? WriteLock::BusyOwn : WriteLock::Busy;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}
